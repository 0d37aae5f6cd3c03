// Bytes gathered for an output file and written in blocks.
#pragma once

#include <cstddef>
#include <string_view>

#include "mail/OutputFolder.h"

namespace mervola {

class OutputBuffer {
public:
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
    char buf_[8192];
    std::size_t n_ = 0;
};

}  // namespace mervola
