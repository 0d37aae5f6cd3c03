// The common base64 body lines, found and decoded in one pass over the mail
// reader's block: whole groups of data characters up to a CR or LF. Such a
// line holds no "-" and so no delimiter, no pad and no byte to skip, and it
// is not empty, so both modes take it without looking at it as a line.
#pragma once

#include <cstddef>

#include "mail/MailReader.h"

namespace mervola {

struct Base64DataLines {
    std::size_t decoded = 0;  // bytes written into the room
    std::size_t lines = 0;    // lines taken, each with its line end
};

// As many such lines as the block and the room hold, from the next line's
// start (no base64 group may be open), decoded into room, of which the last
// kBase64BlockSlack bytes only take what the block decoder writes past. None
// taken and nothing written when the next line is not one of them; the
// caller then reads it as a line. Call after mail.AtEnd() returned false.
Base64DataLines TakeBase64DataLines(MailReader& mail, unsigned char* room, std::size_t room_size);

}  // namespace mervola
