// Bytes gathered for an output file and written in blocks.
#pragma once

#include <cstddef>
#include <string_view>

#include "mail/OutputFolder.h"

namespace mervola {

class OutputBuffer {
public:
    static constexpr std::size_t kSize = 8192;

    explicit OutputBuffer(PartFile& out) : out_(out) {}

    void Put(char c) {
        if (n_ == sizeof(buf_)) Flush();
        buf_[n_++] = c;
    }
    void Put(std::string_view bytes) {
        if (bytes.size() > sizeof(buf_) - n_) {
            Flush();
            if (bytes.size() >= sizeof(buf_)) {
                out_.Write(bytes.data(), bytes.size());
                return;
            }
        }
        for (const char c : bytes) buf_[n_++] = c;
    }
    // Room for size bytes (at most kSize) at the end of the buffer, for a
    // decoder to write into; Filled takes n of them.
    char* Room(std::size_t size) {
        if (size > kSize - n_) Flush();
        return buf_ + n_;
    }
    void Filled(std::size_t n) { n_ += n; }
    void Flush() {
        if (n_ > 0) out_.Write(buf_, n_);
        n_ = 0;
    }
    void Close() {
        Flush();
        out_.Close();
    }

private:
    PartFile& out_;
    char buf_[kSize];
    std::size_t n_ = 0;
};

}  // namespace mervola
