// The body of an attachment in another encoding than base64 (the extended
// mode): quoted-printable decoded, 7bit, 8bit and binary as the mail holds
// them, line ends as in the mail file.
#pragma once

#include <string>

#include "mail/BodyEnding.h"
#include "mail/OutputFolder.h"
#include "mail/ScanContext.h"

namespace mervola {

// Writes the body into out, which is closed on every ending; the line end
// before the delimiter belongs to the delimiter and is not written. label is
// the encoding named in the ending ("ok!(" + label + ")"); the mail's end as
// for DecodeBase64Extended. A failure propagates, out left open.
BodyEnding CopyBody(ScanContext& ctx, PartFile& out, bool quoted_printable, const std::string& label);

}  // namespace mervola
