// The part of charset::ToUtf8 that each OS does with its own conversion
// (posix/Charset_posix.cpp, win32/Charset_win.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Charset.h"

namespace mervola::charset::os {

std::optional<std::string> ToUtf8(Charset id, std::string_view bytes);
bool Supported(Charset id);

}  // namespace mervola::charset::os
