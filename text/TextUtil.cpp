/*
 * Searches and compares text without regard to ASCII case by lowering only the text side, byte by
 * byte, so the other argument must arrive in lower case; also zero-pads numbers.
 */
#include "text/TextUtil.h"

#include <algorithm>

namespace mervola {

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::size_t FindNoCase(std::string_view text, std::string_view lower_needle, std::size_t from) {
    if (lower_needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    // Keeps the unsigned subtraction for last from wrapping; a from beyond last just skips the
    // loop and gives npos.
    if (text.size() < lower_needle.size()) return std::string_view::npos;
    const char first = lower_needle.front();
    const std::size_t last = text.size() - lower_needle.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (AsciiLower(text[i]) != first) continue;
        std::size_t k = 1;
        while (k < lower_needle.size() && AsciiLower(text[i + k]) == lower_needle[k]) ++k;
        if (k == lower_needle.size()) return i;
    }
    return std::string_view::npos;
}

bool EqualsNoCase(std::string_view text, std::string_view lower_other) {
    // Equal sizes leave 0 as the one start to try; two empty texts match through the empty-needle
    // branch.
    return text.size() == lower_other.size() && FindNoCase(text, lower_other) == 0;
}

std::string Pad7(std::int64_t n) {
    std::string digits = std::to_string(n);
    // 42 becomes 0000042.
    if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
    return digits;
}

}  // namespace mervola
