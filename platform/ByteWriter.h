// An output file written through a buffer. Every close, the quiet one
// included, first flushes what was buffered, so the file holds exactly the
// bytes written before it.
#pragma once

#include <cstdint>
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
        buffer_[used_++] = static_cast<char>(byte);
        if (used_ == kBufferSize) FlushFull();
    }
    // Appends size bytes (one copy into the buffer, or what is past a full
    // buffer straight to the file when it would fill another).
    void Write(const char* data, std::size_t size);
    // The most Room may be asked for.
    static constexpr std::size_t kMaxRoom = 8192;
    // Room for size bytes (at most kMaxRoom) at the end of the buffer; Filled
    // takes n of them. The room may reach past the buffer's end, into a spare
    // tail: so the file is only ever written whole buffers at a time.
    char* Room(std::size_t) { return buffer_.get() + used_; }
    void Filled(std::size_t n) {
        used_ += n;
        if (used_ >= kBufferSize) FlushFull();
    }
    // Writes what is buffered, full or not.
    void Flush();
    // Flushes and closes; throws Failure.
    void Close();
    // Flushes and closes, ignoring failures (a failure is being handled).
    void CloseQuietly() noexcept;
    bool IsOpen() const { return file_.IsOpen(); }
    // The bytes the file took since it was created (what was written and
    // flushed, so its length once closed); -1 once a write failed, after
    // which the file may hold part of what was given.
    std::int64_t Written() const { return written_; }

private:
    void HoldBuffer();
    // Hands size bytes to the file, counting them.
    void WriteOut(const char* data, std::size_t size);
    // Writes the full buffer and moves what filled the spare tail to the front.
    void FlushFull();

    OutputFile file_;
    // As large as the blocks the mails are read in: a file of n bytes takes
    // about n / 128 KiB writes.
    static constexpr std::size_t kBufferSize = 128 * 1024;
    // Left uninitialised; held only while a file is open, so that a closed
    // writer waiting to be named costs no buffer.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::int64_t written_ = 0;
};

}  // namespace mervola
