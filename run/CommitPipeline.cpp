#include "run/CommitPipeline.h"

#include <utility>

namespace mervola {

CommitPipeline::CommitPipeline(RunContext& run, MailScanner& scanner, bool named_apart)
    : run_(run), scanner_(scanner) {
    if (named_apart) namer_.emplace(run.output);
}

CommitPipeline::~CommitPipeline() {
    // The namer may still use the files of the mail pending.
    if (pending_) {
        try {
            namer_->Wait();
        } catch (...) {
        }
    }
}

void CommitPipeline::Again(Pending& mail, const BackgroundNamer::Verdict& verdict) {
    run_.st.mail_count = mail.number;
    MailCommit again(run_, std::string(mail.commit.Naming().mail_base));
    mail.commit.Replay(again, verdict.named, verdict.failure);
    run_.reporter.FlushLog();
}

bool CommitPipeline::Settle(MailCommit* next) {
    if (!pending_) return true;
    // The mail before was reported: this one's names stand.
    const BackgroundNamer::Verdict verdict = namer_->Finish();
    const std::unique_ptr<Pending> mail = std::move(pending_);
    if (!verdict.all) {
        // Committed again from the link that failed; the next mail's names
        // assumed it would go.
        if (next) next->GiveBack();
        mail->commit.GiveBack();
        Again(*mail, verdict);
        return false;
    }
    // The next mail's links go while this one is reported.
    if (next) namer_->Hand(next->TakeLinks());
    run_.st.mail_count = mail->number;
    mail->commit.Emit();
    run_.reporter.FlushLog();
    return true;
}

void CommitPipeline::Finish() { Settle(nullptr); }

void CommitPipeline::Commit(std::size_t i, std::int64_t number, const std::string& mail_base) {
    if (!namer_) {
        run_.st.mail_count = number;
        MailCommit commit(run_, mail_base);
        scanner_.Commit(i, commit);
        return;
    }
    auto mail = std::make_unique<Pending>(Pending{MailCommit(run_, mail_base), number});
    mail->commit.Defer();
    try {
        scanner_.Commit(i, mail->commit);
    } catch (...) {
        // The names this mail took go with it; the mail before ends as it would have.
        mail->commit.GiveBack();
        Settle(nullptr);
        run_.st.mail_count = number;
        throw;
    }
    if (!pending_) {
        namer_->Hand(mail->commit.TakeLinks());
    } else if (!Settle(&mail->commit)) {
        if (run_.reporter.LogFailure() == 0) Again(*mail, {});
        return;
    } else if (run_.reporter.LogFailure() != 0) {
        // The run ends after the mail before: this one names nothing.
        namer_->TakeBack();
        mail->commit.GiveBack();
        return;
    }
    pending_ = std::move(mail);
}

}  // namespace mervola
