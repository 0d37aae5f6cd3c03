// An attached message (message/rfc822) whose body is base64, in the entity
// parser: decoded into memory and read as a mail of its own. The memory for
// all such messages of one mail, at every level, is one room
// (ScanContext::message_room); a message that does not fit in what is left
// of it is written out whole as an attachment instead, so memory stays
// bounded for any input.
#pragma once

#include <string>

#include "mail/ScanContext.h"

namespace mervola {

// The part's body follows; head is the part's message head, with which the
// inner mail's messages begin; `depth` the inner mail's level. name is the
// part's own file name: a message written out is named by it, or untitled
// with ".eml". Returns the code that ends the part's body (1: its delimiter
// is in cur_line; above 30: the mail failed).
ReportCode TakeAttachedMessage(ScanContext& ctx, const std::string& name, const std::string& head,
                               int depth);

}  // namespace mervola
