// Header keywords and values: the text after a keyword's colon without the blanks (spaces,
// tabs) around it, so that "Content-Transfer-Encoding:base64" and "base64 "
// both read base64.
#pragma once

#include <string>
#include <string_view>

namespace mervola {

// The header keywords, searched for in lower case anywhere in a line.
inline constexpr std::string_view kContentType = "content-type:";
inline constexpr std::string_view kTransferEncoding = "content-transfer-encoding:";
inline constexpr std::string_view kBoundary = "boundary=";
inline constexpr std::string_view kName = "name=";

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line that continues the header field before it.
inline bool BeginsWithBlank(std::string_view line) { return !line.empty() && IsBlank(line.front()); }

inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value of a header keyword found at pos in line (keyword of length len,
// ending in its colon): the rest of the line, blanks trimmed.
inline std::string ValueAfterKeyword(std::string_view line, std::size_t pos, std::size_t len) {
    return std::string(TrimBlanks(line.substr(pos + len)));
}

// The type after "content-type:" at p: blanks trimmed, ending before the first
// ";" after the value's first character, so that a type may begin with ";".
inline std::string CutType(std::string_view line, std::size_t p) {
    std::string_view value = TrimBlanks(line.substr(p + kContentType.size()));
    const std::size_t semi = value.find(';', 1);
    if (semi != std::string_view::npos) value = TrimBlanks(value.substr(0, semi));
    return std::string(value);
}

}  // namespace mervola
