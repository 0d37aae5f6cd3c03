#include "run/InlineScanner.h"

#include "mail/ScanMailFile.h"
#include "run/StopRequest.h"

namespace mervola {

void InlineScanner::StopWatch::Watch() {
    host_->KeepAlive();
    if (StopConfirmed(*host_)) throw ScanCancelled{};
}

void InlineScanner::Commit(std::size_t i, ScanSink& sink) {
    ahead_.Before(i);
    ScanContext ctx(reader_, output_, sink);
    ctx.options = options_;
    opened_length_ = -1;  // as it stays should a stop end the scan
    opened_length_ = ScanJob(ctx, folder_, jobs_[i]);
}

}  // namespace mervola
