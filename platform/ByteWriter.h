// File 2: an output file written through a buffer. Every close, the quiet one
// included, first flushes what was buffered, so the file holds exactly the
// bytes written before it.
#pragma once

#include <string>
#include <vector>

#include "platform/RawFile.h"

namespace mervola {

class ByteWriter {
public:
    ByteWriter();

    // Creates the file empty (Failure 52 for a name the file system refuses).
    void Create(const std::string& path);
    void Put(unsigned char byte) {
        if (used_ == buffer_.size()) Flush();
        buffer_[used_++] = static_cast<char>(byte);
    }
    void Flush();
    // Flushes and closes; throws Failure.
    void Close();
    // Flushes and closes, ignoring failures (a failure is being handled).
    void CloseQuietly() noexcept;
    bool IsOpen() const { return file_.IsOpen(); }

private:
    OutputFile file_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace mervola
