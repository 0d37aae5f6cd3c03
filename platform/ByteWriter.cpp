#include "platform/ByteWriter.h"

namespace mervola {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

ByteWriter::ByteWriter() : buffer_(kBufferSize) {}

void ByteWriter::Create(const std::string& path) {
    CloseQuietly();
    file_.Create(path);
}

void ByteWriter::Flush() {
    const std::size_t n = used_;
    used_ = 0;
    if (n > 0) file_.Write(buffer_.data(), n);
}

void ByteWriter::Close() {
    if (!file_.IsOpen()) return;
    try {
        Flush();
    } catch (...) {
        file_.CloseQuietly();
        throw;
    }
    file_.Close();
}

void ByteWriter::CloseQuietly() noexcept {
    if (!file_.IsOpen()) {
        used_ = 0;
        return;
    }
    try {
        Flush();
    } catch (...) {
    }
    file_.CloseQuietly();
}

}  // namespace mervola
