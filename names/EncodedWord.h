// Attachment names written as "=?iso-8859-1?q?" and "=?iso-2022-jp?b?" words.
#pragma once

#include <string>

#include "mail/B64Table.h"

namespace mervola {

std::string DecodeQWord(const std::string& text);
std::string UnescapeHex(const std::string& text);
std::string DecodeBWord(const std::string& text, const B64Table& table);
std::string DecodeBase64Jis(const std::string& text, const B64Table& table);

}  // namespace mervola
