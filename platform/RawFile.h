// The OS's own file calls, behind two small classes; everything above them
// (line splitting, buffering, code pages) is portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mervola {

class HeldFolder;

// Tells the OS that the file at path will soon be read from start to end, so
// that it reads it in ahead of the open. A hint: nothing is reported.
void ReadAheadFile(const std::string& path) noexcept;

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { Close(); }

    // Opens a regular file for reading, following links. The open never waits
    // (a FIFO without a writer, a device), and anything but a regular file is
    // refused: a folder with EISDIR (Windows: the OS's own ERROR_ACCESS_DENIED),
    // a FIFO, socket or device with ENOTSUP (Windows: ERROR_NOT_SUPPORTED).
    // Every other failure is the OS's number.
    void Open(const std::string& path);
    // Up to size bytes; 0 at the end of the file. Throws Failure.
    std::size_t Read(char* buffer, std::size_t size);
    void Close() noexcept;
    bool IsOpen() const { return handle_ != kNone; }
    // The file's length when it was last opened (from the status the open
    // reads anyway); -1 when the OS gave none.
    std::int64_t Length() const { return length_; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
    std::int64_t length_ = -1;
};

// How OutputFile::Create treats a name that exists. Neither follows a
// symbolic link (Windows: a reparse point) at the last component.
enum class CreateMode {
    // An existing file is emptied and written over. A link at the name (or a
    // file with a second hard link), a FIFO or a device is refused as a bad
    // name (Failure 52) and left as it was.
    kReplace,
    // The name must be free: an existing name, link or not, is a Failure with
    // the OS's number (EEXIST, ERROR_FILE_EXISTS).
    kNew,
};

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { CloseQuietly(); }

    // Creates the file empty (see CreateMode). A name the file system cannot
    // take is Failure 52; anything else the OS's number.
    void Create(const std::string& path, CreateMode mode = CreateMode::kReplace);
    // The same for the file name of a held folder.
    void Create(const HeldFolder& folder, const std::string& name,
                CreateMode mode = CreateMode::kReplace);
    // Creates a file without a name in folder, which LinkTo names later; it
    // is gone when closed unnamed, or when the process ends. False, with
    // nothing made, where the OS or the file system has no such files
    // (Windows, some file systems) or the folder refuses one.
    bool CreateUnnamed(const HeldFolder& folder);
    // Gives a file made by CreateUnnamed the name name in folder. A name that
    // is taken is a Failure with the OS's number (EEXIST), a name the file
    // system cannot take Failure 52, anything else the OS's number.
    void LinkTo(const HeldFolder& folder, const std::string& name);
    // Writes all bytes or throws Failure.
    void Write(const char* data, std::size_t size);
    // Throws Failure when the OS reports a failed close.
    void Close();
    void CloseQuietly() noexcept;
    bool IsOpen() const { return handle_ != kNone; }

private:
    // Linux: the create relative to a folder's descriptor; shown names the
    // path in failures.
    void CreateAt(std::intptr_t dir, const std::string& name, const std::string& shown,
                  CreateMode mode);

    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

// The closes of a writer that holds bytes for file: flush writes them first.
// A failure of either throws, the file closed all the same.
template <class Flush>
void FlushAndClose(OutputFile& file, Flush&& flush) {
    try {
        flush();
    } catch (...) {
        file.CloseQuietly();
        throw;
    }
    file.Close();
}
// The same, ignoring failures (a failure is being handled).
template <class Flush>
void FlushAndCloseQuietly(OutputFile& file, Flush&& flush) noexcept {
    try {
        flush();
    } catch (...) {
    }
    file.CloseQuietly();
}

}  // namespace mervola
