// One part: its headers, its output file under a unique name, its body.
#pragma once

#include <string>

#include "run/RunState.h"

namespace mervola {

class FMain;

ReportCode ExtractPart(FMain& f);
std::string ExtensionForType(const std::string& type);
std::string BareFileName(const std::string& name);

}  // namespace mervola
