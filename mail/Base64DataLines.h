// The common base64 body lines, found and decoded in one pass over the mail
// reader's block: whole groups of data characters up to a CR or LF. Such a
// line holds no "-" and so no delimiter, no pad and no byte to skip, and it
// is not empty, so both modes take it without looking at it as a line.
#pragma once

#include <cstddef>

#include "mail/MailReader.h"

namespace mervola {

struct Base64DataLines {
    std::size_t decoded = 0;  // bytes written into the room for the lines taken
    std::size_t lines = 0;    // lines taken, each with its line end
    // The leading whole groups of the line the pass stopped in, decoded into
    // the room right after `decoded` (three bytes a group); the line itself
    // is not taken.
    std::size_t head_groups = 0;
};

// As many such lines as the block and the room hold, from the next line's
// start (no base64 group may be open), decoded into room, of which the last
// kBase64BlockSlack bytes only take what the block decoder writes past. The
// caller reads the line the pass stopped in as a line, and may skip the
// 4 * head_groups characters it begins with, which are in the block. Call
// after mail.AtEnd() returned false.
Base64DataLines TakeBase64DataLines(MailReader& mail, unsigned char* room, std::size_t room_size);

}  // namespace mervola
