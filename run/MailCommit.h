// One mail's scan results taken into the run, in the mails' order: the
// output files get their final names (the counters, the untitled numbers and
// the fallback depend on every part before them, in this mail and in the
// run), the counts and the progress move, and the messages are reported.
#pragma once

#include <string>

#include "mail/OutputFolder.h"
#include "run/OutputName.h"
#include "mail/ScanSink.h"
#include "run/Report.h"
#include "run/RunHost.h"
#include "run/RunOptions.h"
#include "run/RunState.h"

namespace mervola {

// What every mail of a run commits into.
struct RunContext {
    const RunOptions& options;
    RunState& st;
    Reporter& reporter;
    RunHost& host;
    OutputFolder& output;
};

class MailCommit final : public ScanSink {
public:
    MailCommit(RunContext& run, std::string mail_base);

    void Report(const std::string& message, ReportCode code) override;
    ReportCode Part(PartResult&& part) override;
    void Notice(const std::string& text) override;

    // Whether the mail's walk ended at a part that could not be named: what
    // the scan hands over after that is dropped.
    bool Ended() const { return ended_; }
    const MailNaming& Naming() const { return naming_; }
    // Marks a name as used in this mail (for tests that start mid-mail).
    void UseName(const std::string& used);

private:
    // Gives the file its name; a bad name takes the next free untitled name
    // plus the type's extension once; a second refusal propagates (Failure 52).
    void NameFile(PartFile& file, const std::string& type, OutputName& n);
    ReportCode EndWith(PartResult& part, const std::string& text, ReportCode code);
    ReportCode Refused(PartResult& part, const OutputName& n);

    RunContext& run_;
    MailNaming naming_;
    bool ended_ = false;
};

}  // namespace mervola
