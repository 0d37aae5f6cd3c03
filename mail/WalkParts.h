// The multipart walker: boundaries pushed and popped, a part at every delimiter.
#pragma once

#include "mail/ScanContext.h"

namespace mervola {

void WalkParts(ScanContext& ctx);

}  // namespace mervola
