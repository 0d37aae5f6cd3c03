// A scan sink that passes everything on to the run's MailCommit and checks
// what the user would see of it: every code one a mail can end a step with,
// every message of the mail's own, line numbers that never go back nor past
// the mail's last line, and every part's list line ending with a part ending.
#pragma once

#include <cstdint>
#include <string>

#include "mail/ScanSink.h"
#include "run/MailCommit.h"
#include "tests/support/RecordingHost.h"

namespace mervola::fuzz {

class CheckedSink final : public ScanSink {
public:
    // host is the run's host at report level 2, so every message reaches its list.
    CheckedSink(MailCommit& commit, test::RecordingHost& host, std::string mail_name,
                std::int64_t line_count)
        : commit_(commit), host_(host), mail_name_(std::move(mail_name)), line_count_(line_count) {}

    void Report(const std::string& message, ReportCode code) override;
    ReportCode Part(PartResult&& part) override;
    void Notice(const std::string& text) override;

private:
    void CheckMessage(const std::string& message);

    MailCommit& commit_;
    test::RecordingHost& host_;
    std::string mail_name_;
    std::int64_t line_count_;
    std::int64_t last_line_ = 0;
};

// Whether a part's list line ends with one of the endings a part can have.
bool EndsWithPartEnding(const std::string& line);
// Whether code is one a mail's step can end with.
bool IsMailCode(ReportCode code);
// The lines MailReader gives for bytes: ended by CR, CR LF or LF, the last
// one also without an end.
std::int64_t CountLines(const std::string& bytes);

}  // namespace mervola::fuzz
