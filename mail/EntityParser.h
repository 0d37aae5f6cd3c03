// The extended mode's reader of a mail: MIME entities as RFC 2045 and 2046
// have them, a header block then a body, a multipart's parts between the
// delimiters of its boundary, an attached message an entity inside its part.
// It feeds the same sink as the strict walker, with the same messages: a
// part's head is the mail's prefix and the line of its delimiter.
#pragma once

#include "mail/ScanContext.h"

namespace mervola {

// How deep multiparts and attached messages may nest in one mail; a level
// past it ends the mail with "over new boundary!" (33).
inline constexpr int kMaxEntityDepth = 64;

// Scans the mail from its first line; report_msg holds the prefix that
// begins every message (the mail file's name). A read failure outside a
// part propagates.
void ScanMailEntities(ScanContext& ctx);

// The same for a mail inside a part (an attached message decoded into
// memory), `depth` levels down. False when the mail failed (a code above 30
// was reported): nothing more of the outer mail is read either.
bool ScanEntities(ScanContext& ctx, int depth);

}  // namespace mervola
