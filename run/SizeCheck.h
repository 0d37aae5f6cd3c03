// After the extraction: mail files whose extracted files are much smaller than the mail.
#pragma once

#include <vector>

#include "run/MailScanner.h"
#include "run/Report.h"
#include "run/RunHost.h"
#include "run/RunOptions.h"
#include "run/RunState.h"

namespace mervola {

// False when a confirmed stop ended the check before its last file (its end
// line is not written: the run is aborted). mails: the mail folder's entries
// as the run listed them, in its order. The lengths the run knows, of the
// mails and of the files it named (st.created_names, whose names the check
// marks as the output folder shows them), are taken as they are; the others
// are read.
bool RunSizeCheck(const RunOptions& options, RunState& st, const std::vector<MailJob>& mails,
                  Reporter& reporter, RunHost& host);
// The same after a listing of the mail folder of its own.
bool RunSizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host);

}  // namespace mervola
