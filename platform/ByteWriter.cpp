/*
 * Gathers output in a buffer and hands it to the file when the buffer fills, or earlier at a flush
 * or close. A create first closes a file still open, then takes a buffer, which the writes need.
 * Between calls used_ stays below kBufferSize, and file output goes through WriteOut, which keeps
 * the count.
 */
#include "platform/ByteWriter.h"

#include <cstring>

namespace mervola {

ByteWriter::ByteWriter() = default;

namespace {

// The buffer and the spare tail that a room past its end reaches into.
std::unique_ptr<char[]> NewBuffer(std::size_t size) {
    return std::make_unique_for_overwrite<char[]>(size + ByteWriter::kMaxRoom);
}

}  // namespace

void ByteWriter::Create(const std::string& path, CreateMode mode) {
    CloseQuietly();
    file_.Create(path, mode);
    HoldBuffer();
}

void ByteWriter::Create(const HeldFolder& folder, const std::string& name, CreateMode mode) {
    CloseQuietly();
    file_.Create(folder, name, mode);
    HoldBuffer();
}

bool ByteWriter::CreateUnnamed(const HeldFolder& folder) {
    CloseQuietly();
    if (!file_.CreateUnnamed(folder)) return false;
    HoldBuffer();
    return true;
}

// Every create begins an empty file.
void ByteWriter::HoldBuffer() {
    if (!buffer_) buffer_ = NewBuffer(kBufferSize);
    written_ = 0;
}

void ByteWriter::WriteOut(const char* data, std::size_t size) {
    const std::int64_t before = written_;
    written_ = -1;  // a write that throws may have written part
    file_.Write(data, size);
    // Once -1, the count stays so until the next create, even if later writes succeed.
    if (before >= 0) written_ = before + static_cast<std::int64_t>(size);
}

void ByteWriter::Finish() {
    Flush();
    buffer_.reset();
}

void ByteWriter::Write(const char* data, std::size_t size) {
    // Equality counts as full, so used_ never rests at kBufferSize. With 72 bytes free, a write of
    // 100 fills those, flushes, and puts 28 at the front.
    if (size >= kBufferSize - used_) {
        const std::size_t fill = kBufferSize - used_;
        std::memcpy(buffer_.get() + used_, data, fill);
        used_ = kBufferSize;
        FlushFull();
        data += fill;
        size -= fill;
        if (size >= kBufferSize) {
            WriteOut(data, size);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
}

void ByteWriter::FlushFull() {
    const std::size_t over = used_ - kBufferSize;
    // Cleared before the write, so that a write that throws does not leave the same bytes to be
    // sent again by the closing flush.
    used_ = 0;
    WriteOut(buffer_.get(), kBufferSize);
    if (over > 0) std::memmove(buffer_.get(), buffer_.get() + kBufferSize, over);
    used_ = over;
}

void ByteWriter::Flush() {
    const std::size_t n = used_;
    used_ = 0;
    if (n > 0) WriteOut(buffer_.get(), n);
}

void ByteWriter::Close() {
    if (!file_.IsOpen()) return;
    FlushAndClose(file_, [&] { Flush(); });
    buffer_.reset();
}

void ByteWriter::CloseQuietly() noexcept {
    if (!file_.IsOpen()) {
        used_ = 0;
        return;
    }
    FlushAndCloseQuietly(file_, [&] { Flush(); });
    buffer_.reset();
}

}  // namespace mervola
