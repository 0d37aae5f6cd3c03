#include "run/InlineScanner.h"

#include "mail/ScanMailFile.h"

namespace mervola {

void InlineScanner::Commit(std::size_t i, ScanSink& sink) {
    ScanContext ctx(reader_, output_, sink);
    ctx.options = options_;
    ScanMailFile(ctx, jobs_[i].path, jobs_[i].name);
}

}  // namespace mervola
