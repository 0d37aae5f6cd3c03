// One mail after another on the run's thread, each scanned when it is committed.
#pragma once

#include "mail/MailReader.h"
#include "mail/ScanContext.h"
#include "run/MailReadAhead.h"
#include "run/MailScanner.h"

namespace mervola {

class InlineScanner final : public MailScanner {
public:
    InlineScanner(const std::vector<MailJob>& jobs, const std::string& folder, OutputFolder& output,
                  ScanOptions options)
        : jobs_(jobs), folder_(folder), output_(output), options_(options), ahead_(jobs, folder, 2) {}

    void Commit(std::size_t i, ScanSink& sink) override;
    void Cancel() noexcept override {}

private:
    const std::vector<MailJob>& jobs_;
    const std::string& folder_;
    OutputFolder& output_;
    ScanOptions options_;
    MailReader reader_;
    MailReadAhead ahead_;
};

}  // namespace mervola
