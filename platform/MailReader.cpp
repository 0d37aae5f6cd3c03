/*
 * Splits a file read in large blocks into lines ended by CR, LF or CR LF, and gives each as UTF-8.
 * ReadLine first asks AtEnd, which refills the buffer through Fill once pos_ reaches len_, then
 * gathers bytes in raw_ across as many blocks as the line needs. Pure ASCII lines are copied as
 * they are; others go through the CP932 conversion.
 */
#include "platform/MailReader.h"

#include <cstring>

#include "platform/Codepage.h"

namespace mervola {

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}

MailReader::MailReader() : buffer_(kBlockSize) {}

void MailReader::Open(const std::string& path) {
    Close();
    file_.Open(path);
}

void MailReader::Close() noexcept {
    file_.Close();
    pos_ = len_ = 0;
    eof_ = false;
    skip_lf_ = false;
    raw_.clear();
    ascii_ = true;
}

bool MailReader::Fill() {
    if (eof_) return false;
    len_ = file_.Read(buffer_.data(), buffer_.size());
    pos_ = 0;
    if (len_ == 0) eof_ = true;
    return len_ > 0;
}

bool MailReader::AtEnd() {
    if (!file_.IsOpen()) return true;
    if (pos_ == len_ && !Fill()) return true;
    if (skip_lf_ && buffer_[pos_] == '\n') {
        // the LF of a CR LF pair that straddled two blocks
        skip_lf_ = false;
        ++pos_;
        // That LF may have been the last byte of the block or the file, so the end is tested
        // again.
        return AtEnd();
    }
    return false;
}

bool MailReader::ReadLine(std::string& text) {
    if (AtEnd()) return false;
    raw_.clear();
    // Still set here, the flag means that no LF followed the CR; left on, it would swallow a later
    // LF and lose an empty line.
    skip_lf_ = false;
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const std::size_t avail = len_ - pos_;
        std::size_t i = 0;
        while (i < avail && start[i] != '\r' && start[i] != '\n') ++i;
        raw_.append(start, i);
        pos_ += i;
        if (i < avail) {
            const char end = buffer_[pos_++];
            if (end == '\r') {
                if (pos_ < len_) {
                    if (buffer_[pos_] == '\n') ++pos_;
                } else {
                    skip_lf_ = true;  // decided by the next block
                }
            }
            break;
        }
        if (!Fill()) break;  // last line without a line end
    }
    ascii_ = true;
    for (const char c : raw_) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii_ = false;
            break;
        }
    }
    if (ascii_) {
        text.assign(raw_);
    } else {
        text = cp932::ToUtf8(raw_);
    }
    return true;
}

}  // namespace mervola
