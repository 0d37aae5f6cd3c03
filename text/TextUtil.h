// Text helpers of the mail and name rules. Lower-casing is ASCII only, so
// positions found in a lower-cased copy hold for the text as read; texts are
// UTF-8, whose multi-byte sequences never contain an ASCII byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mervola {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string AsciiLower(std::string_view text);

// Position of the first occurrence of lower_needle (already lower case) in
// text compared case-insensitively, at or after from; npos when none.
std::size_t FindNoCase(std::string_view text, std::string_view lower_needle,
                       std::size_t from = 0);

bool EqualsNoCase(std::string_view text, std::string_view lower_other);

// n in decimal, zero-padded to seven digits (more when needed).
std::string Pad7(std::int64_t n);

}  // namespace mervola
