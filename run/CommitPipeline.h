// The mails' commits, one after another. With a namer, a mail's files are
// named on the namer's thread while the next mail is committed and the mail
// before reported: a mail's names are decided as if the links of the mail
// before all go, and a mail is reported once its links went. Where the
// namer found a name taken (it replaces no file), the rest are named at
// once, replacing older files. Should one fail, both mails are committed
// again from their events, as they would have been at once; should the log
// fail as the mail before is reported, the names given to this one are
// taken back. So the names, lines and files are those of a run without a
// namer. A mail's log lines are written at once when it is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "run/BackgroundNamer.h"
#include "run/MailCommit.h"
#include "run/MailScanner.h"

namespace mervola {

class CommitPipeline {
public:
    // A namer when named_apart; else every mail is committed at once.
    CommitPipeline(RunContext& run, MailScanner& scanner, bool named_apart);
    ~CommitPipeline();

    // Commits mail job i, the run's mail number. Throws as MailScanner::Commit,
    // once the mail before is reported. After a failed write of the log,
    // nothing more is named.
    void Commit(std::size_t i, std::int64_t number, const std::string& mail_base);
    // Reports the mail whose files are being named, if any.
    void Finish();

private:
    struct Pending {
        MailCommit commit;
        std::int64_t number;
    };

    // Takes the verdict of the mail pending and reports it. next, the mail
    // committed after it, is handed to the namer first if the links went,
    // else gives back its names before the mail pending is committed again.
    // Returns whether the links went.
    bool Settle(MailCommit* next);
    // Commits mail again from its events, its links as the verdict says.
    void Again(Pending& mail, const BackgroundNamer::Verdict& verdict);

    RunContext& run_;
    MailScanner& scanner_;
    std::optional<BackgroundNamer> namer_;
    std::unique_ptr<Pending> pending_;  // its links handed to the namer
};

}  // namespace mervola
