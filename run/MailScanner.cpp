#include "run/MailScanner.h"

#include "run/InlineScanner.h"

namespace mervola {

std::unique_ptr<MailScanner> MakeMailScanner(const std::vector<MailJob>& jobs,
                                             OutputFolder& output, const RunOptions&,
                                             RunHost&) {
    return std::make_unique<InlineScanner>(jobs, output);
}

}  // namespace mervola
