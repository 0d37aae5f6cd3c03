// One mail after another on the run's thread, each scanned when it is committed.
#pragma once

#include "mail/MailReader.h"
#include "run/MailScanner.h"

namespace mervola {

class InlineScanner final : public MailScanner {
public:
    InlineScanner(const std::vector<MailJob>& jobs, OutputFolder& output)
        : jobs_(jobs), output_(output) {}

    void Commit(std::size_t i, ScanSink& sink) override;
    void Cancel() noexcept override {}

private:
    const std::vector<MailJob>& jobs_;
    OutputFolder& output_;
    MailReader reader_;
};

}  // namespace mervola
