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
    std::size_t Convert(std::string_view in, std::string& out, std::size_t growth_per_byte) {
        if (cd_ == kNone) return 0;
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in_ptr = const_cast<char*>(in.data());
        std::size_t in_left = in.size();
        while (in_left > 0) {
            const std::size_t used = out.size();
            out.resize(used + in_left * growth_per_byte + 16);
            char* out_ptr = out.data() + used;
            std::size_t out_left = out.size() - used;
            const std::size_t rc = ::iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
            const int err = errno;
            out.resize(static_cast<std::size_t>(out_ptr - out.data()));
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
        pos += Decoder().Convert(run.substr(pos), out, 3);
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
    if (Encoder().Convert(utf8_char, bytes, 2) != utf8_char.size()) return std::nullopt;
    if (cp932::ToUtf8(bytes) != utf8_char) return std::nullopt;
    return bytes;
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
        const std::size_t used = out.size();
        const std::size_t taken = Encoder().Convert(utf8.substr(pos), out, 1);
        const std::string_view done = utf8.substr(pos, taken);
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
        if (pos >= utf8.size()) break;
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
