#include "run/MailScanner.h"

#include "run/InlineScanner.h"
#include "run/ParallelScanner.h"

namespace mervola {

std::unique_ptr<MailScanner> MakeMailScanner(const std::vector<MailJob>& jobs,
                                             OutputFolder& output, const RunOptions& options,
                                             RunHost& host) {
    const ScanOptions scan{options.extended};
    if (options.jobs <= 1) return std::make_unique<InlineScanner>(jobs, output, scan);
    return std::make_unique<ParallelScanner>(jobs, output, scan, host, options.jobs);
}

}  // namespace mervola
