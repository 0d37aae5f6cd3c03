// The OS's own file calls, behind two small classes; everything above them
// (line splitting, buffering, code pages) is portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mervola {

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { Close(); }

    // Throws Failure with the OS's number.
    void Open(const std::string& path);
    // Up to size bytes; 0 at the end of the file. Throws Failure.
    std::size_t Read(char* buffer, std::size_t size);
    void Close() noexcept;
    bool IsOpen() const { return handle_ != kNone; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { CloseQuietly(); }

    // Creates the file empty, replacing an existing one. A name the file
    // system cannot take is Failure 52; anything else the OS's number.
    void Create(const std::string& path);
    // Writes all bytes or throws Failure.
    void Write(const char* data, std::size_t size);
    // Throws Failure when the OS reports a failed close.
    void Close();
    void CloseQuietly() noexcept;
    bool IsOpen() const { return handle_ != kNone; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

// Renames the file from to the name to (in the same folder), replacing a file
// of that name (a link there is itself replaced). A name the file system
// cannot take is Failure 52; anything else the OS's number.
void RenameReplacing(const std::string& from, const std::string& to);
// Removes a file; failures are ignored (it is left behind at worst).
void RemoveQuietly(const std::string& path) noexcept;

}  // namespace mervola
