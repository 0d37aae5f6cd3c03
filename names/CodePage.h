// The text of a name stored by Windows: bytes in a numbered code page (as a
// TNEF stream's attOemCodepage gives it), or UTF-16LE, read strictly through
// the one table of character sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervola {

// Code page 0 (none given) reads as CP932, as the mails themselves are read.
// Nothing for a code page outside the table or bytes invalid in it.
std::optional<std::string> ReadCodePage(std::uint32_t code_page, std::string_view bytes);

// UTF-8 of UTF-16LE; nothing for an odd length or an unpaired surrogate.
std::optional<std::string> ReadUtf16Le(std::string_view bytes);

}  // namespace mervola
