// A mail source that gives the first `good` bytes of a text, then fails as a
// disk that cannot be read does.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "mail/MailSource.h"
#include "platform/Failure.h"

namespace mervola::test {

class FailingSource final : public MailSource {
public:
    static constexpr int kNumber = 5;  // EIO on Linux; any OS number will do

    FailingSource(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        if (pos_ >= good_) throw Failure(kNumber, "read failed");
        const std::size_t n = std::min(size, good_ - pos_);
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    std::string bytes_;
    std::size_t good_;
    std::size_t pos_ = 0;
};

}  // namespace mervola::test
