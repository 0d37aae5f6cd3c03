// One mail's scan results taken into the run, in the mails' order: the
// output files get their final names (the counters, the untitled numbers and
// the fallback depend on every part before them, in this mail and in the
// run), the counts and the progress move, and the messages are reported.
//
// A deferred commit decides the names as if every file takes its name and
// keeps the links and the reports: the links are made elsewhere, and the
// reports follow once they all were. Should one fail, the names it took are
// given back and its events replayed into a commit of its own, which knows
// how the links it hands over went.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mail/OutputFolder.h"
#include "mail/ScanSink.h"
#include "platform/Failure.h"
#include "run/BackgroundNamer.h"
#include "run/OutputName.h"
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

    // From now on (before the first event) links and reports are kept.
    void Defer() { deferred_ = true; }
    // The files to name, in order, each under the name decided for it.
    std::vector<NameJob> TakeLinks() { return std::move(links_); }
    // Every link went: reports what was kept.
    void Emit();
    // A link failed: gives back the names taken in the run.
    void GiveBack();
    // Hands the events again to into, a fresh commit, which takes the first
    // named links as made and the next as failed with failure.
    void Replay(MailCommit& into, std::size_t named, std::optional<Failure> failure);

private:
    struct ReportEvent {
        std::string message;
        ReportCode code;
    };
    struct NoticeEvent {
        std::string text;
    };
    struct Said {
        std::string message;
        ReportCode code;
        bool always;
        std::string file;
    };
    struct Counted {};

    // Gives the file its name; a bad name takes the next free untitled name
    // plus the type's extension once; a second refusal propagates (Failure 52).
    void NameFile(PartFile& file, const std::string& type, OutputName& n);
    void Link(PartFile& file, const std::string& name);
    ReportCode Decide(PartResult& part);
    ReportCode EndWith(PartResult& part, const std::string& text, ReportCode code);
    ReportCode Refused(PartResult& part, const OutputName& n);
    // The reports, at once or kept.
    void Say(Said said);
    void Tell(NoticeEvent notice);
    void Count();

    RunContext& run_;
    MailNaming naming_;
    bool ended_ = false;

    bool deferred_ = false;
    std::deque<std::variant<ReportEvent, PartResult, NoticeEvent>> events_;  // for a replay
    std::vector<std::variant<Said, NoticeEvent, Counted>> kept_;
    std::vector<NameJob> links_;
    std::vector<std::string> taken_;  // names added to the run's
    // A replay: links made already, and how the next one failed.
    std::size_t made_ = 0;
    std::optional<Failure> failed_;
};

}  // namespace mervola
