// CP932 through glibc's iconv. glibc's table agrees with Windows on every
// double-byte character; the single bytes it refuses (0x80, 0xA0, 0xFD-0xFF),
// the unassigned pairs, the lone lead bytes and the characters it encodes
// one way only (U+00A5 to 0x5C and the like) are handled here.
#include "platform/Codepage.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

#include "text/Cp932Bytes.h"
#include "text/Utf8.h"

namespace mervola {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One iconv descriptor per direction and thread, opened at first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != kNone) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of in as iconv takes and appends it to out; returns the
    // number of bytes taken (less than in.size() at the first byte refused).
    // The output goes through a buffer of fixed size, so that a call costs what
    // it converts: a line of refused characters makes one call per character.
    std::size_t Convert(std::string_view in, std::string& out) {
        if (cd_ == kNone) return 0;
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in_ptr = const_cast<char*>(in.data());
        std::size_t in_left = in.size();
        char buffer[4096];
        while (in_left > 0) {
            char* out_ptr = buffer;
            std::size_t out_left = sizeof buffer;
            const std::size_t rc = ::iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
            const int err = errno;
            out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
            if (rc != static_cast<std::size_t>(-1)) break;
            if (err != E2BIG) break;  // EILSEQ or EINVAL: the caller handles that byte
        }
        return in.size() - in_left;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
    iconv_t cd_;
};

Converter& Decoder() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& Encoder() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

// Decodes a run of single bytes and complete lead+trail pairs.
void DecodeRun(std::string_view run, std::string& out) {
    std::size_t pos = 0;
    while (pos < run.size()) {
        pos += Decoder().Convert(run.substr(pos), out);
        if (pos >= run.size()) break;
        const auto byte = static_cast<unsigned char>(run[pos]);
        if (cp932::IsLeadByte(byte)) {
            out += kReplacementUtf8;  // a pair CP932 leaves unassigned: both bytes go
            pos += 2;
        } else {
            out += cp932::CharOfByte(byte).value_or(std::string(kReplacementUtf8));
            pos += 1;
        }
    }
}

// The CP932 bytes of one code point, or nothing when CP932 lacks it or has it
// only as a one-way replacement.
std::optional<std::string> EncodeChar(std::string_view utf8_char, char32_t cp) {
    if (const auto single = cp932::SingleByteOf(cp)) return std::string(1, static_cast<char>(*single));
    std::string bytes;
    if (Encoder().Convert(utf8_char, bytes) != utf8_char.size()) return std::nullopt;
    if (cp932::ToUtf8(bytes) != utf8_char) return std::nullopt;
    return bytes;
}

// glibc's iconv takes UTF-8 to CP932 in two steps and decodes a whole
// stretch of the input before the second step refuses a character, so the
// encoder gets pieces of bounded length: a refused character costs what its
// piece costs, not what is left of the line. Pieces end between characters.
std::size_t PieceLength(std::string_view utf8, std::size_t pos) {
    constexpr std::size_t kPiece = 256;
    if (utf8.size() - pos <= kPiece) return utf8.size() - pos;
    std::size_t end = pos + kPiece;
    while (end > pos + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return end - pos;
}

}  // namespace

std::string cp932::ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 8);
    std::size_t run_start = 0;
    std::size_t pos = 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    while (pos < bytes.size()) {
        const unsigned char byte = at(pos);
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
            ++pos;
            continue;
        }
        if (IsLeadByte(byte) && pos + 1 < bytes.size() && IsTrailByte(at(pos + 1))) {
            pos += 2;
            continue;
        }
        DecodeRun(bytes.substr(run_start, pos - run_start), out);
        // a lone lead byte, or one of the single bytes iconv refuses
        out += CharOfByte(byte).value_or(std::string(kReplacementUtf8));
        run_start = ++pos;
    }
    DecodeRun(bytes.substr(run_start), out);
    return out;
}

std::string cp932::FromUtf8(std::string_view utf8, bool* exact) {
    std::string out;
    out.reserve(utf8.size());
    bool all_exact = true;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::string_view piece = utf8.substr(pos, PieceLength(utf8, pos));
        const std::size_t used = out.size();
        const std::size_t taken = Encoder().Convert(piece, out);
        const std::string_view done = piece.substr(0, taken);
        if (ToUtf8(std::string_view(out).substr(used)) != done) {
            // some character went one way only: redo the run one character at a time
            out.resize(used);
            for (std::size_t i = 0; i < done.size();) {
                char32_t cp;
                const std::size_t len = utf8::SequenceLength(done, i, &cp);
                if (const auto bytes = EncodeChar(done.substr(i, len), cp)) {
                    out += *bytes;
                } else {
                    out += '?';
                    all_exact = false;
                }
                i += len;
            }
        }
        pos += taken;
        if (taken == piece.size()) continue;
        char32_t cp;
        const std::size_t len = utf8::SequenceLength(utf8, pos, &cp);
        if (const auto bytes = EncodeChar(utf8.substr(pos, len), cp)) {
            out += *bytes;  // one of the five extra single bytes, or iconv is unavailable
        } else {
            out += '?';
            all_exact = false;
        }
        pos += len;
    }
    if (exact && !all_exact) *exact = false;
    return out;
}

std::string local_text::Encode(std::string_view utf8) { return std::string(utf8); }

std::string local_text::Decode(std::string_view bytes) { return std::string(bytes); }

}  // namespace mervola
