// The text of a name parameter in the extended mode.
#pragma once

#include <optional>
#include <string>

#include "names/NameParam.h"

namespace mervola {

// An RFC 2231 value in its charset (a set outside the table, or bytes invalid
// in it, give nothing); without a charset, and a plain value, read as a raw
// name, then its encoded words decoded by the extended rules. Nothing when the
// name cannot be decoded.
std::optional<std::string> DecodeNameParam(const NameParam& param);

}  // namespace mervola
