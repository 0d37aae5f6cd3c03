#include "run/MailScanner.h"

#include "run/InlineScanner.h"

namespace mervola {

std::unique_ptr<MailScanner> MakeMailScanner(const std::vector<MailJob>& jobs,
                                             OutputFolder& output, const RunOptions& options,
                                             RunHost&) {
    return std::make_unique<InlineScanner>(jobs, output, ScanOptions{options.extended});
}

}  // namespace mervola
