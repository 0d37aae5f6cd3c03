// Names written as raw 8-bit bytes, without any encoding: today's mailers
// write UTF-8, older Japanese ones CP932.
#pragma once

#include <string>
#include <string_view>

namespace mervola {

// Whether bytes are well-formed UTF-8 holding at least one multi-byte
// character (pure ASCII is not taken for UTF-8: it reads alike either way).
bool IsMultiByteUtf8(std::string_view bytes);

// bytes without a UTF-8 sequence begun at their end and cut short there (as
// they are when none is).
std::string_view WithoutCutCharacter(std::string_view bytes);

// The text of raw name bytes: UTF-8 when IsMultiByteUtf8, also once a
// character cut short at the end is dropped; otherwise CP932 as the mail
// lines are read.
std::string ReadRawName(std::string_view bytes);

}  // namespace mervola
