// The log and the settings file: CR LF added to each line, in the
// platform's text encoding (CP932 on Windows, UTF-8 on Linux).
#pragma once

#include <cstddef>
#include <string>

#include "platform/RawFile.h"

namespace mervola {

class TextWriter {
public:
    TextWriter() = default;
    ~TextWriter() { CloseQuietly(); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Creates the file (see CreateMode). Throws Failure.
    void Create(const std::string& path, CreateMode mode = CreateMode::kReplace);
    // Writes text + CR LF, and the lines kept before it, to the file at once.
    // Throws Failure.
    void WriteLine(const std::string& text);
    // Keeps text + CR LF for the next write, so that lines written together
    // cost one call; what is kept is written once it reaches kMostKept bytes.
    // Throws Failure.
    void KeepLine(const std::string& text);
    // Writes the lines kept. Throws Failure.
    void Flush();
    // Writes the lines kept and closes; throws Failure when either fails.
    void Close();
    // Writes the lines kept and closes, ignoring failures (a failure is being handled).
    void CloseQuietly() noexcept;
    bool IsOpen() const { return file_.IsOpen(); }

    static constexpr std::size_t kMostKept = 64 * 1024;

private:
    OutputFile file_;
    std::string kept_;
};

}  // namespace mervola
