// The pieces of the encoded words of attachment names (see NameWords.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervola {

// The text of a strict "=?iso-8859-1?q?" word: each "=" and two hex digits
// that make a character of its own in CP932 become it, everything else stays
// as written.
std::string UnescapeHex(const std::string& text);

// The bytes of base64 text in the standard alphabet: each digit after the
// first of a group gives its byte at once, reading stops at the first "=", no
// padding is needed; nothing when a character outside the alphabet comes
// before it.
std::optional<std::string> Base64Bytes(std::string_view text);

}  // namespace mervola
