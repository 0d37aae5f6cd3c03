// A base64 body as RFC 2045 reads it (the extended mode): bytes outside the
// alphabet (8-bit text byte by byte) and empty lines are skipped and counted;
// the body ends at the delimiter or end mark of its boundary, at the pad, or
// at the end of the mail.
#pragma once

#include <string>

#include "mail/BodyEnding.h"
#include "mail/OutputFolder.h"
#include "mail/ScanContext.h"

namespace mervola {

// Decodes into out, which is closed on every ending. Outside any multipart
// (no open boundary) the mail's end is the body's normal ending (code 0);
// inside one it is code 25. Endings: "ok!" with
// "(skipped N chr)" when N bytes were skipped (a double-byte character counts
// as two). A failure propagates, out left open.
BodyEnding DecodeBase64Extended(ScanContext& ctx, PartFile& out);

// "(skipped N chr)", or "" for none.
std::string SkippedNote(std::size_t skipped);

}  // namespace mervola
