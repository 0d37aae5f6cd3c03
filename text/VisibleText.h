// Text bound for a terminal, with the bytes a terminal would act on shown
// instead: a mail can carry ESC and BEL into a header value, and a terminal
// would take them as commands (title, screen clear, clipboard).
#pragma once

#include <string>
#include <string_view>

namespace mervola {

// Every C0 control (0x00-0x1F, TAB included) and DEL (0x7F) in caret form,
// as terminals echo them: 0x01 "^A", 0x09 "^I", 0x1B "^[", 0x00 "^@",
// 0x7F "^?"; every C1 control (U+0080-U+009F in UTF-8) as such a terminal
// shows the byte with its high bit set: U+009B "M-^[", U+0080 "M-^@".
// Everything else is kept as it is, so UTF-8 (and "^" itself) and broken
// UTF-8 pass unchanged.
std::string VisibleControls(std::string_view text);

}  // namespace mervola
