// The sets that need no OS service: UTF-8 and ASCII are checked, ISO-8859-1
// is the first 256 code points, CP932 goes through the mail lines' own
// conversion, and the ISO-8859 parts that Windows has no code page for are
// tables here, so that both platforms read them alike.
#include "platform/Charset.h"

#include <array>
#include <cstdint>

#include "platform/CharsetOs.h"
#include "platform/Codepage.h"
#include "text/Utf8.h"

namespace mervola::charset {

namespace {

using UpperHalf = std::array<std::uint16_t, 96>;  // code points of bytes 0xA0-0xFF

// Byte b is entry b - 0xA0, so 0xBD is entry 29, U+2015. All 96 entries must be written out: a
// shorter list still compiles, and its missing tail would read as U+0000 instead of failing.
constexpr UpperHalf kIso8859_10 = {
    0x00A0, 0x0104, 0x0112, 0x0122, 0x012A, 0x0128, 0x0136, 0x00A7,
    0x013B, 0x0110, 0x0160, 0x0166, 0x017D, 0x00AD, 0x016A, 0x014A,
    0x00B0, 0x0105, 0x0113, 0x0123, 0x012B, 0x0129, 0x0137, 0x00B7,
    0x013C, 0x0111, 0x0161, 0x0167, 0x017E, 0x2015, 0x016B, 0x014B,
    0x0100, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x012E,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x0116, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x0145, 0x014C, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x0168,
    0x00D8, 0x0172, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x0101, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x012F,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x0117, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x0146, 0x014D, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x0169,
    0x00F8, 0x0173, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x0138,
};

// There is an entry for every byte, so a conversion through this table cannot fail. Entries from
// U+0800 on, such as U+1E02 for 0xA1, take three bytes in UTF-8.
constexpr UpperHalf kIso8859_14 = {
    0x00A0, 0x1E02, 0x1E03, 0x00A3, 0x010A, 0x010B, 0x1E0A, 0x00A7,
    0x1E80, 0x00A9, 0x1E82, 0x1E0B, 0x1EF2, 0x00AD, 0x00AE, 0x0178,
    0x1E1E, 0x1E1F, 0x0120, 0x0121, 0x1E40, 0x1E41, 0x00B6, 0x1E56,
    0x1E81, 0x1E57, 0x1E83, 0x1E60, 0x1EF3, 0x1E84, 0x1E85, 0x1E61,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0174, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x1E6A,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x0176, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x0175, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x1E6B,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x0177, 0x00FF,
};

// Where an entry equals its byte's own value the set agrees with ISO-8859-1; 0xA4 is one that does
// not, giving U+20AC instead of U+00A4.
constexpr UpperHalf kIso8859_16 = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7,
    0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD, 0x017A, 0x017B,
    0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C,
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,
    0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x0111, 0x0144, 0x00F2, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x015B,
    0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

std::optional<std::string> CheckedUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = utf8::SequenceLength(bytes, i);
        // Length 1 belongs to ASCII, so at a byte of 0x80 or more it marks one that begins no
        // well-formed sequence, and the whole text is refused.
        if (len == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) return std::nullopt;
        i += len;
    }
    return std::string(bytes);
}

std::optional<std::string> Ascii(std::string_view bytes) {
    // Control characters pass, zero included; DecodeNameParam tests for a zero character itself.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return std::string(bytes);
}

// Bytes below 0xA0 are the code points of the same value in every ISO-8859 part.
template <typename Upper>
std::string SingleByte(std::string_view bytes, Upper upper) {
    std::string out;
    // Two bytes each is enough up to U+07FF; Thai and other higher code points need three, and
    // then the string grows by itself.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, 0xE9 would be negative and pass for a byte below 0xA0, so the
        // comparison needs the unsigned value.
        const auto b = static_cast<unsigned char>(c);
        // upper is called for 0xA0 and above only, which keeps the table index b - 0xA0 within 0
        // to 95. Bytes 0x80-0x9F become the control characters U+0080-U+009F.
        utf8::Append(out, b < 0xA0 ? char32_t{b} : upper(b));
    }
    return out;
}

std::optional<std::string> FromTable(std::string_view bytes, const UpperHalf& table) {
    return SingleByte(bytes, [&](unsigned char b) { return char32_t{table[b - 0xA0]}; });
}

// Thai: 0xA1-0xDA and 0xDF-0xFB are U+0E01 on in order; 0xDB-0xDE and 0xFC-0xFF are unassigned.
std::optional<std::string> Iso8859_11(std::string_view bytes) {
    // The unassigned bytes are refused before converting, because SingleByte has no way to fail:
    // 0xDB would come out as U+0E3B.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 0xDB && b <= 0xDE) || b >= 0xFC) return std::nullopt;
    }
    return SingleByte(bytes, [](unsigned char b) {
        // 0xA1 gives U+0E01, 0xDF gives U+0E3F and 0xFB gives U+0E5B; the gap at 0xDB-0xDE is kept
        // in the numbering. 0xA0 lies before the run and stays a no-break space.
        return b == 0xA0 ? char32_t{0xA0} : char32_t{0x0E01u + (b - 0xA1u)};
    });
}

// CP932 as the mail lines read it; the conversion marks every broken or
// unassigned character with U+FFFD, which no CP932 character gives.
std::optional<std::string> Cp932(std::string_view bytes) {
    std::string text = cp932::ToUtf8(bytes);
    // The search cannot match across two characters, as 0xEF only ever begins a sequence in UTF-8.
    if (text.find(kReplacementUtf8) != std::string::npos) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> ToUtf8(Charset id, std::string_view bytes) {
    switch (id) {
        case Charset::Utf8:
            return CheckedUtf8(bytes);
        case Charset::UsAscii:
            return Ascii(bytes);
        case Charset::Iso8859_1:
            // Each byte is its own code point, so this never fails: 0xE9 is U+00E9, the bytes C3
            // A9.
            return SingleByte(bytes, [](unsigned char b) { return char32_t{b}; });
        case Charset::Iso8859_10:
            return FromTable(bytes, kIso8859_10);
        case Charset::Iso8859_11:
            return Iso8859_11(bytes);
        case Charset::Iso8859_14:
            return FromTable(bytes, kIso8859_14);
        case Charset::Iso8859_16:
            return FromTable(bytes, kIso8859_16);
        case Charset::Cp932:
            return Cp932(bytes);
        default:
            // Empty input succeeds without asking the OS, even for a set the platform cannot
            // convert; a result for no bytes therefore says nothing about support.
            if (bytes.empty()) return std::string();
            return os::ToUtf8(id, bytes);
    }
}

// Must name the same sets as the cases of ToUtf8. One converted there but left out here would be
// asked of the OS, and the default label keeps the compiler from pointing out the gap.
bool Supported(Charset id) {
    switch (id) {
        case Charset::Utf8:
        case Charset::UsAscii:
        case Charset::Iso8859_1:
        case Charset::Iso8859_10:
        case Charset::Iso8859_11:
        case Charset::Iso8859_14:
        case Charset::Iso8859_16:
        case Charset::Cp932:
            return true;
        default:
            return os::Supported(id);
    }
}

}  // namespace mervola::charset
