// Bytes gathered for an output file, written in place into the room the file
// lends (PartFile::Room) and handed over a room at a time, at Flush, or when
// the buffer goes (a failure is being handled).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "mail/OutputFolder.h"

namespace mervola {

class OutputBuffer {
public:
    static constexpr std::size_t kSize = PartFile::kMaxRoom;

    explicit OutputBuffer(PartFile& out) : out_(out) {}
    // A failure left bytes gathered: they reach the file, which keeps what
    // was decoded before the failure.
    ~OutputBuffer() {
        try {
            Flush();
        } catch (...) {
            // The failure being handled is the one that counts.
        }
    }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Put(char c) {
        if (n_ == kSize || room_ == nullptr) Take();
        room_[n_++] = c;
    }
    void Put(std::string_view bytes) {
        if (bytes.size() >= kSize) {
            Flush();
            out_.Write(bytes.data(), bytes.size());
            return;
        }
        if (room_ == nullptr || bytes.size() > kSize - n_) Take();
        std::memcpy(room_ + n_, bytes.data(), bytes.size());
        n_ += bytes.size();
    }
    // Room for size bytes (at most kSize), for a decoder to write into;
    // Filled takes n of them.
    char* Room(std::size_t size) {
        if (room_ == nullptr || size > kSize - n_) Take();
        return room_ + n_;
    }
    void Filled(std::size_t n) { n_ += n; }
    // What Room gives without handing the gathered bytes over first.
    std::size_t Spare() const { return room_ == nullptr ? 0 : kSize - n_; }
    // Hands what is gathered to the file.
    void Flush() {
        if (room_ == nullptr) return;
        room_ = nullptr;
        out_.Filled(n_);
        n_ = 0;
    }
    void Close() {
        Flush();
        out_.Close();
    }

private:
    void Take() {
        Flush();
        room_ = out_.Room(kSize);
    }

    PartFile& out_;
    char* room_ = nullptr;  // lent by out_ until Flush
    std::size_t n_ = 0;
};

}  // namespace mervola
