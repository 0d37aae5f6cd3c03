// UTF-8 pieces shared by the platform layer: one code point out, one in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mervola::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Length in bytes of the code point starting at text[pos] (pos < size); a byte
// that starts no well-formed sequence counts as one character of its own.
inline std::size_t SequenceLength(std::string_view text, std::size_t pos, char32_t* cp = nullptr) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = at(pos);
    std::size_t len;
    char32_t value;
    char32_t min;
    if (b < 0x80) {
        if (cp) *cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2, value = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, value = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, value = b & 0x07, min = 0x10000;
    } else {
        len = 0, value = 0, min = 0;
    }
    if (len == 0 || pos + len > text.size()) {
        if (cp) *cp = kReplacement;
        return 1;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char c = at(pos + i);
        if ((c & 0xC0) != 0x80) {
            if (cp) *cp = kReplacement;
            return 1;
        }
        value = (value << 6) | (c & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        if (cp) *cp = kReplacement;
        return 1;
    }
    if (cp) *cp = value;
    return len;
}

inline void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace mervola::utf8
