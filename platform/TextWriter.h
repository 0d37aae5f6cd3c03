// The log and the settings file: one line per write, CR LF added, in the
// platform's text encoding (CP932 on Windows, UTF-8 on Linux).
#pragma once

#include <string>

#include "platform/RawFile.h"

namespace mervola {

class TextWriter {
public:
    // Creates the file (see CreateMode). Throws Failure.
    void Create(const std::string& path, CreateMode mode = CreateMode::kReplace);
    // Writes text + CR LF to the file at once. Throws Failure.
    void WriteLine(const std::string& text);
    // Throws Failure when the OS reports a failed close.
    void Close();
    void CloseQuietly() noexcept { file_.CloseQuietly(); }
    bool IsOpen() const { return file_.IsOpen(); }

private:
    OutputFile file_;
    std::string line_;
};

}  // namespace mervola
