// After the extraction: mail files whose extracted files are much smaller than the mail.
#pragma once

#include "run/Report.h"
#include "run/RunHost.h"
#include "run/RunOptions.h"
#include "run/RunState.h"

namespace mervola {

// False when a confirmed stop ended the check before its last file (its end
// line is not written: the run is aborted).
bool RunSizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host);

}  // namespace mervola
