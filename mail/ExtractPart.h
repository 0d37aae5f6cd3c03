// One part: its headers, then, for a base64 part, its body decoded into a new
// output file, which is handed to the sink to be named.
#pragma once

#include <string>

#include "mail/ScanContext.h"

namespace mervola {

struct PartEnd {
    ReportCode code;
    // The part went to the sink, which reported it; otherwise the caller
    // reports report_msg with code.
    bool handed_over = false;
};

PartEnd ExtractPart(ScanContext& ctx);
std::string ExtensionForType(const std::string& type);
std::string BareFileName(const std::string& name);

}  // namespace mervola
