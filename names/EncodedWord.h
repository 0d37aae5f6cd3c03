// Attachment names written as "=?iso-8859-1?q?" and "=?iso-2022-jp?b?" words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codec/B64Table.h"

namespace mervola {

std::string DecodeQWord(const std::string& text);
std::string UnescapeHex(const std::string& text);
std::string DecodeBWord(const std::string& text, const B64Table& table);
std::string DecodeBase64Jis(const std::string& text, const B64Table& table);

// The pieces that every encoded word shares.
// The bytes of base64 text: each digit after the first of a group gives its
// byte at once, reading stops at the first "=", no padding is needed; nothing
// when a character outside the alphabet comes first. The alphabet is always
// the standard one (kB64Table), whatever table is given.
std::optional<std::string> Base64Bytes(std::string_view text, const B64Table& table);

}  // namespace mervola
