// The base64 body of one part, decoded into its output file.
#pragma once

#include "mail/OutputFolder.h"
#include "mail/ScanContext.h"

namespace mervola {

struct BodyEnd {
    ReportCode code;
    const char* text;  // "ok!", "found abnormal chr in base64!", ...
};

// Reads body lines until an ending; out is closed on every ending. A failure
// (a double-byte character, a failed read or write) propagates, out left open.
BodyEnd DecodeBody(ScanContext& ctx, PartFile& out);

}  // namespace mervola
