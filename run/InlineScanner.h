// One mail after another on the run's thread, each scanned when it is committed.
#pragma once

#include "mail/MailReader.h"
#include "mail/ScanContext.h"
#include "run/MailReadAhead.h"
#include "run/MailScanner.h"

namespace mervola {

class InlineScanner final : public MailScanner {
public:
    // Without a host, nothing looks at a stop while a mail is read.
    InlineScanner(const std::vector<MailJob>& jobs, const std::string& folder, OutputFolder& output,
                  ScanOptions options, RunHost* host = nullptr)
        : jobs_(jobs), folder_(folder), output_(output), options_(options), watch_(host),
          ahead_(jobs, folder, 2) {
        if (host != nullptr) reader_.SetWatch(&watch_);
    }

    // Throws ScanCancelled when a stop was confirmed while the mail was read.
    void Commit(std::size_t i, ScanSink& sink) override;
    std::int64_t OpenedLength(std::size_t) const override { return opened_length_; }
    void Cancel() noexcept override {}

private:
    // A long mail keeps the window painted, as a wait for the workers does,
    // and a confirmed stop ends it as a stop between mails does.
    class StopWatch final : public ReadWatch {
    public:
        explicit StopWatch(RunHost* host) : host_(host) {}
        void Watch() override;

    private:
        RunHost* host_;
    };

    const std::vector<MailJob>& jobs_;
    const std::string& folder_;
    OutputFolder& output_;
    ScanOptions options_;
    StopWatch watch_;
    MailReader reader_;
    MailReadAhead ahead_;
    std::int64_t opened_length_ = -1;  // of the mail committed last
};

}  // namespace mervola
