// What the extended mode takes out of an entity that the strict rules leave:
// a single-part mail's body, an attachment in another encoding than base64,
// the uuencode blocks of a text, an attached message walked into.
#pragma once

#include <optional>
#include <string>

#include "mail/ScanContext.h"

namespace mervola {

struct Entity {
    bool has_type = false;     // a content-type line was seen
    std::string type;          // as after "content-type:", blanks trimmed
    std::string name;          // the first name= or filename=, encoded words decoded
    std::string encoding;      // the last content-transfer-encoding
    bool attachment = false;   // Content-Disposition: attachment
    std::string boundary;      // the first boundary= value
};

// Reads header lines from the line after cur_line up to the empty line that
// ends them or the mail's end; every header line is looked at, in any order.
void ReadEntityHeader(ScanContext& ctx, Entity& e);

// The body of a non-multipart entity, which begins after cur_line and ends at
// boundary's delimiter (boundary empty: at the mail's end). Writes what it
// carries as parts reported with head (a base64 body, an attachment in another
// encoding) or with prefix and each uuencode block's line. Returns the code
// that ends the entity for the walker (1: cur_line holds the delimiter), or
// nothing, with nothing read, when the body carries nothing to take out.
// found is set when a part was handed to the sink.
std::optional<ReportCode> TakeBody(ScanContext& ctx, const Entity& e, const std::string& head,
                                   const std::string& prefix, const std::string& boundary,
                                   bool& found);

// A part of a multipart whose headers ended without a base64 body (strict
// code 22 or 23, report_msg holding its texts after `entry` characters): the
// code that ends it, with handed_over when it was reported here, or nothing to
// let the strict report stand.
struct ExtendedPartEnd {
    ReportCode code;
    bool handed_over;
};
std::optional<ExtendedPartEnd> TakeExtendedPart(ScanContext& ctx, const Entity& e,
                                                ReportCode strict_code, std::size_t entry);

// A mail in the extended mode, from its first line: its header, then the
// walker for a multipart, else its body as TakeBody takes it, else the
// strict report of a mail without attachment (code 12).
void ScanMailExtended(ScanContext& ctx);

}  // namespace mervola
