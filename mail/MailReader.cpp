#include "mail/MailReader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MERVOLA_SSE2 1
#endif

#include "platform/Codepage.h"
#include "platform/Failure.h"

namespace mervola {

namespace {

constexpr std::size_t kBlockSize = 1 << 17;  // small enough to stay in cache while it is scanned
// A line within one block is handed out without a copy and so never cut.
static_assert(kBlockSize < MailReader::kMaxLine);

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Whether a byte of w is zero.
inline std::uint64_t HasZeroByte(std::uint64_t w) { return (w - kOnes) & ~w & kHighBits; }

// Index of the first CR or LF in p[0, n) (n when there is none); sets high
// when a byte before it is 0x80 or above. Sixteen or eight bytes per step.
std::size_t FindLineEnd(const char* p, std::size_t n, bool& high) {
    std::size_t i = 0;
    std::uint64_t seen = 0;
#ifdef MERVOLA_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i seen16 = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (ends != 0) {
            const int k = std::countr_zero(ends);
            const unsigned before = static_cast<unsigned>(_mm_movemask_epi8(v)) & ((1u << k) - 1);
            high = before != 0 || _mm_movemask_epi8(seen16) != 0;
            return i + static_cast<std::size_t>(k);
        }
        seen16 = _mm_or_si128(seen16, v);
    }
    if (_mm_movemask_epi8(seen16) != 0) seen = kHighBits;
#endif
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (HasZeroByte(w ^ (kOnes * '\r')) | HasZeroByte(w ^ (kOnes * '\n'))) break;
        seen |= w;
    }
    unsigned tail = 0;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c == '\r' || c == '\n') break;
        tail |= static_cast<unsigned char>(c);
    }
    high = (seen & kHighBits) != 0 || (tail & 0x80) != 0;
    return i;
}

}  // namespace

MailReader::MailReader() : buffer_(kBlockSize) {}

void MailReader::Open(MailSource& source) {
    Close();
    source_ = &source;
}

void MailReader::Close() noexcept {
    source_ = nullptr;
    pos_ = len_ = 0;
    eof_ = false;
    skip_lf_ = false;
    raw_.clear();
    raw_view_ = {};
    ascii_ = true;
    cut_ = false;
    in_line_ = false;
    unwatched_ = 0;
}

bool MailReader::Fill() {
    if (eof_) return false;
    if (watch_ != nullptr && unwatched_ >= ReadWatch::kEvery) {
        unwatched_ = 0;
        watch_->Watch();
    }
    len_ = source_->Read(buffer_.data(), buffer_.size());
    unwatched_ += len_;
    pos_ = 0;
    if (len_ == 0) eof_ = true;
    return len_ > 0;
}

bool MailReader::AtEnd() {
    if (source_ == nullptr) return true;
    if (cut_) SkipRest();
    if (pos_ == len_ && !Fill()) return true;
    if (skip_lf_ && buffer_[pos_] == '\n') {
        // the LF of a CR LF pair that straddled two blocks
        skip_lf_ = false;
        ++pos_;
        return AtEnd();
    }
    return false;
}

// Moves past the line end at pos_.
void MailReader::TakeLineEnd() {
    const char end = buffer_[pos_++];
    if (end == '\r') {
        if (pos_ < len_) {
            if (buffer_[pos_] == '\n') ++pos_;
        } else {
            skip_lf_ = true;  // decided by the next block
        }
    }
}

void MailReader::SkipRest() {
    std::string_view piece;
    bool ascii = true;
    while (NextPiece(piece, ascii)) {
    }
}

void MailReader::TakeAsciiLines(std::size_t before, std::size_t n) {
    skip_lf_ = false;
    in_line_ = false;
    pos_ += before;
    raw_view_ = std::string_view(buffer_.data() + pos_, n);
    ascii_ = true;
    pos_ += n;
    TakeLineEnd();
}

bool MailReader::NextLine() { return ReadLineBytes(false); }

bool MailReader::NextLineOrHead() { return ReadLineBytes(true); }

bool MailReader::ReadLineBytes(bool may_cut) {
    if (AtEnd()) return false;
    skip_lf_ = false;
    in_line_ = false;
    bool high = false;
    bool spans = false;  // the line began in an earlier block: it is in raw_
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const std::size_t avail = len_ - pos_;
        bool h = false;
        const std::size_t i = FindLineEnd(start, avail, h);
        if (!spans && i < avail) {
            raw_view_ = std::string_view(start, i);  // the common case: no copy
        } else {
            if (!spans) raw_.clear();
            spans = true;
            if (raw_.size() + i > kMaxLine) {
                // Checked before the bytes are taken, so no more is ever held.
                if (!may_cut) throw Failure(kFailValueRange, "line too long");
                const std::size_t head = kMaxLine - raw_.size();
                FindLineEnd(start, head, h);  // whether the head's own bytes are ASCII
                high = high || h;
                raw_.append(start, head);
                pos_ += head;
                cut_ = true;
                break;
            }
            raw_.append(start, i);
        }
        high = high || h;
        pos_ += i;
        if (i < avail) {
            TakeLineEnd();
            break;
        }
        if (!Fill()) break;  // last line without a line end
    }
    if (spans) raw_view_ = raw_;
    ascii_ = !high;
    return true;
}

bool MailReader::NextPiece(std::string_view& piece, bool& ascii) {
    if (!cut_) return false;
    if (pos_ == len_ && !Fill()) {
        cut_ = false;  // the line ended with the file
        return false;
    }
    const char* start = buffer_.data() + pos_;
    const std::size_t avail = len_ - pos_;
    bool high = false;
    const std::size_t i = FindLineEnd(start, avail, high);
    pos_ += i;
    if (i < avail) {
        TakeLineEnd();
        cut_ = false;
        if (i == 0) return false;
    }
    piece = std::string_view(start, i);
    ascii = !high;
    return true;
}

bool MailReader::NextLinePiece(LinePiece& piece) {
    if (AtEnd()) return false;
    skip_lf_ = false;
    const char* start = buffer_.data() + pos_;
    const std::size_t avail = len_ - pos_;
    bool high = false;
    const std::size_t i = FindLineEnd(start, avail, high);
    raw_view_ = std::string_view(start, i);
    ascii_ = !high;
    piece.first = !in_line_;
    pos_ += i;
    if (i == avail) {
        // The block ends inside the line; the next piece goes on with it.
        in_line_ = true;
        piece.bytes = raw_view_;
        piece.last = false;
        piece.line_end = {};
        return true;
    }
    in_line_ = false;
    piece.last = true;
    const char end = buffer_[pos_++];
    if (end == '\n') {
        piece.line_end = "\n";
    } else if (pos_ < len_) {
        piece.line_end = buffer_[pos_] == '\n' ? (++pos_, "\r\n") : "\r";
    } else {
        // A CR that ends the block: the next block says whether a LF follows,
        // and reading it overwrites the block, so the piece is kept aside.
        raw_.assign(start, i);
        raw_view_ = raw_;
        const bool lf = Fill() && buffer_[0] == '\n';
        if (lf) pos_ = 1;
        piece.line_end = lf ? "\r\n" : "\r";
    }
    piece.bytes = raw_view_;
    return true;
}

void MailReader::LineText(std::string& text) const {
    if (ascii_) {
        text.assign(raw_view_);
    } else {
        text = cp932::ToUtf8(raw_view_);
    }
}

}  // namespace mervola
