// uuencode blocks ("begin NNN name" ... "end") in the text of a part or of a
// single-part mail (the extended mode): each is written out under its name,
// the mode bits ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mail/BodyLines.h"
#include "mail/ScanContext.h"

namespace mervola {

// The name of a begin line "begin" + blank + octal mode + blank + name
// (trailing blanks dropped), or nothing.
std::optional<std::string> UuBeginName(std::string_view line);

struct TextScan {
    BodyLines::Step step;  // how the text ended: its delimiter or the mail's end
    ReportCode failed = 0; // a block's code above 30: the walk of the mail ends
    int blocks = 0;        // blocks found
};

// Reads a text body up to its delimiter (no open boundary: to the mail's end),
// writing every uuencode block as a part reported with prefix + "(" + line of
// its begin + ")->". A block's endings: "ok!(uuencode)" at its "end" line,
// code 0; "not found uuencode end mark!" when the text ends first, code 25.
// name, when not empty, names the blocks instead of their begin lines (a part
// whose encoding is uuencode and whose headers give the file name).
TextScan ScanUuencode(ScanContext& ctx, const std::string& prefix, const std::string& name = {});

}  // namespace mervola
