// An output file written through a buffer. Every close, the quiet one
// included, first flushes what was buffered, so the file holds exactly the
// bytes written before it.
#pragma once

#include <memory>
#include <string>

#include "platform/RawFile.h"

namespace mervola {

class ByteWriter {
public:
    ByteWriter();

    // Creates the file empty (Failure 52 for a name the file system refuses).
    void Create(const std::string& path, CreateMode mode = CreateMode::kReplace);
    void Create(const HeldFolder& folder, const std::string& name,
                CreateMode mode = CreateMode::kReplace);
    // A file without a name (see OutputFile::CreateUnnamed); false where
    // there are none.
    bool CreateUnnamed(const HeldFolder& folder);
    // Flushes and lets the buffer go, keeping the file open: an unnamed file
    // lives only while it is open. Throws Failure.
    void Finish();
    // See OutputFile::LinkTo.
    void LinkTo(const HeldFolder& folder, const std::string& name) { file_.LinkTo(folder, name); }
    void Put(unsigned char byte) {
        if (used_ == kBufferSize) Flush();
        buffer_[used_++] = static_cast<char>(byte);
    }
    // Appends size bytes (one copy into the buffer, or straight to the file
    // when they would fill it).
    void Write(const char* data, std::size_t size);
    // Room for size bytes (at most the buffer's size) at the end of the
    // buffer, flushing it first if it has less; Filled takes n of them.
    char* Room(std::size_t size) {
        if (size > kBufferSize - used_) Flush();
        return buffer_.get() + used_;
    }
    void Filled(std::size_t n) { used_ += n; }
    void Flush();
    // Flushes and closes; throws Failure.
    void Close();
    // Flushes and closes, ignoring failures (a failure is being handled).
    void CloseQuietly() noexcept;
    bool IsOpen() const { return file_.IsOpen(); }

private:
    void HoldBuffer();

    OutputFile file_;
    static constexpr std::size_t kBufferSize = 1 << 16;
    // Left uninitialised; held only while a file is open, so that a closed
    // writer waiting to be named costs no buffer.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace mervola
