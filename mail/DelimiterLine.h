// Whether a line is a delimiter or an end mark of a boundary.
#pragma once

#include <string_view>

#include "mail/HeaderValue.h"

namespace mervola {

// line == "--" + boundary (+ "--" when closing), compared exactly; with
// padding, blanks and tabs may follow (the transport padding of RFC 2046).
inline bool IsDelimiterLine(std::string_view line, std::string_view boundary, bool closing,
                            bool padding) {
    if (padding)
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    const std::size_t tail = closing ? 2 : 0;
    return line.size() == boundary.size() + 2 + tail && line.starts_with("--") &&
           line.substr(2, boundary.size()) == boundary && (!closing || line.ends_with("--"));
}

}  // namespace mervola
