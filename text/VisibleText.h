// Text bound for a terminal, with the bytes a terminal would act on shown
// instead: a mail can carry ESC and BEL into a header value, and a terminal
// would take them as commands (title, screen clear, clipboard).
#pragma once

#include <string>
#include <string_view>

namespace mervola {

// Every C0 control (0x00-0x1F, TAB included) and DEL (0x7F) in caret form,
// as terminals echo them: 0x01 "^A", 0x09 "^I", 0x1B "^[", 0x00 "^@",
// 0x7F "^?". Every other byte is kept as it is, so UTF-8 (and "^" itself)
// passes unchanged.
std::string VisibleControls(std::string_view text);

}  // namespace mervola
