/*
 * Turns the parts of one mail into named output files and reported lines. Each part goes through
 * Decide, which picks a free name, links the file, registers the name, then counts and reports it.
 * While deferred_ is set, the same decisions are made but links, messages and counts are queued:
 * Emit plays the messages and counts out once the links stand, while GiveBack followed by Replay
 * runs the recorded events through a second commit. A part that ends the mail sets ended_, and
 * what follows is dropped.
 */
#include "run/MailCommit.h"

#include <utility>

#include "platform/System.h"

namespace mervola {

MailCommit::MailCommit(RunContext& run, std::string mail_base) : run_(run) {
    naming_.mail_base = std::move(mail_base);
    naming_.rule_mt = run.options.rule_mt;
}

void MailCommit::UseName(const std::string& used) {
    naming_.used_names += used + "?";
    naming_.used_set.insert(used);
}

void MailCommit::Say(Said said) {
    if (deferred_) {
        kept_.emplace_back(std::move(said));
    } else if (said.always) {
        run_.reporter.ReportAlways(said.message, said.code, said.file);
    } else {
        run_.reporter.Report(said.message, said.code, said.file);
    }
}

void MailCommit::Tell(NoticeEvent notice) {
    if (deferred_) {
        kept_.emplace_back(std::move(notice));
    } else {
        run_.host.Tell(notice.text);
    }
}

void MailCommit::Count() {
    if (deferred_) {
        kept_.emplace_back(Counted{});
        return;
    }
    RunState& st = run_.st;
    ++st.extract_count;
    run_.host.SetStatus("抽出中(" + std::to_string(st.mail_count) + "->" +
                            std::to_string(st.extract_count) + ")",
                        true);
    run_.host.ShowProgress(st.mail_count);
}

void MailCommit::Emit() {
    // Cleared first, so that Say, Tell and Count act at once instead of adding to kept_ while the
    // loop walks it. Count reads st.mail_count, which must already hold this mail's number.
    deferred_ = false;
    for (auto& k : kept_) {
        if (auto* s = std::get_if<Said>(&k)) {
            Say(std::move(*s));
        } else if (auto* n = std::get_if<NoticeEvent>(&k)) {
            Tell(std::move(*n));
        } else {
            Count();
        }
    }
    kept_.clear();
}

void MailCommit::GiveBack() {
    for (const std::string& name : taken_) run_.st.created_names.Remove(name);
    taken_.clear();
}

void MailCommit::Replay(MailCommit& into, std::size_t named, std::optional<Failure> failure) {
    // With named 2 and a failure, the first two links count as made, the third throws that failure
    // and later ones name files for real. The names come out the same only if GiveBack freed them
    // first.
    into.made_ = named;
    into.failed_ = std::move(failure);
    for (auto& e : events_) {
        if (auto* r = std::get_if<ReportEvent>(&e)) {
            into.Report(r->message, r->code);
        } else if (auto* p = std::get_if<PartResult>(&e)) {
            into.Part(std::move(*p));
        } else {
            into.Notice(std::get<NoticeEvent>(e).text);
        }
    }
    events_.clear();
}

void MailCommit::Report(const std::string& message, ReportCode code) {
    // Recorded even after ended_, because a replay decides anew where the mail ends.
    if (deferred_) events_.emplace_back(ReportEvent{message, code});
    if (!ended_) Say({message, code, false, {}});
}

void MailCommit::Notice(const std::string& text) {
    if (deferred_) events_.emplace_back(NoticeEvent{text});
    if (!ended_) Tell({text});
}

ReportCode MailCommit::EndWith(PartResult& part, const std::string& text, ReportCode code) {
    if (part.file) run_.output.Discard(*part.file);
    Say({part.head + text, code, part.output_failed, {}});
    // From here on reports and notices are silent, and Decide discards the file of each further
    // part.
    ended_ = true;
    return code;
}

// A file the output refused bytes of (a full disk) is cut or empty: it never
// gets its name and is not counted; the walk of the mail goes on.
ReportCode MailCommit::Refused(PartResult& part, const OutputName& n) {
    run_.output.Discard(*part.file);
    // A full disk is seen at every level, and its code counts as the run's error.
    Say({part.head + "[" + n.name + n.extension + "]->" + part.ending, part.code, true, {}});
    return part.code;
}

void MailCommit::Link(PartFile& file, const std::string& name) {
    if (deferred_) {
        links_.push_back({&file, name});
    } else if (made_ > 0) {
        --made_;
    } else if (failed_) {
        // Copied because the reset destroys the stored one; it is thrown only once.
        const Failure failure = *failed_;
        failed_.reset();
        throw failure;
    } else {
        run_.output.Name(file, name);
    }
}

void MailCommit::NameFile(PartFile& file, const std::string& type, OutputName& n) {
    bool fell_back = false;
    for (;;) {
        try {
            // The check comes before Link, so a deferred commit falls back too, though its links
            // are tried later. The fallback happens once; a second bad name, or another failure,
            // goes up to Decide. n is changed in place, so the caller registers and reports the
            // final name.
            if (HoldsBadCharacter(n)) throw Failure(kFailBadFileName, "bad file name");
            Link(file, OutputFileName(naming_, n));
            return;
        } catch (const Failure& e) {
            if (!e.Is(kFailBadFileName) || fell_back) throw;
            fell_back = true;
            // The counter stays; a fallback that is taken as well takes the next number.
            do MakeUntitled(naming_, type, n);
            while (NameTaken(naming_, run_.st.created_names, n));
        }
    }
}

ReportCode MailCommit::Part(PartResult&& part) {
    if (!deferred_) return Decide(part);
    // Kept whole for a replay; the file stays where the link points.
    return Decide(std::get<PartResult>(events_.emplace_back(std::move(part))));
}

// part's file and texts stay as they are: a replay takes them again.
ReportCode MailCommit::Decide(PartResult& part) {
    if (ended_) {
        if (part.file) run_.output.Discard(*part.file);
        return code::kUnexpected;
    }
    RunState& st = run_.st;
    OutputName n;
    if (part.untitled) {
        MakeUntitled(naming_, part.type, n);
        // An extension the part gave (an attached message written out: ".eml").
        if (!part.extension.empty()) n.extension = part.extension;
    } else {
        n.name = part.name;
        n.extension = part.extension;
    }
    if (!ChooseCounter(naming_, st.created_names, n))
        return EndWith(part, "same file name 255 over!", code::kNameExhausted);
    if (!part.file)
        return EndWith(part, "(不明エラー)*" + std::to_string(part.create_failure->Number()),
                       code::kUnexpected);
    // Returns before RegisterName, so a refused part does not claim its name, and ended_ stays
    // unset.
    if (part.output_failed) return Refused(part, n);
    try {
        NameFile(*part.file, part.type, n);
    } catch (const Failure& e) {
        return EndWith(part, "(不明エラー)*" + std::to_string(e.Number()), code::kUnexpected);
    }
    // Registered even when the link is only queued, so that later parts and the next mail avoid
    // the name; taken_ lets GiveBack undo it.
    RegisterName(naming_, st.created_names, n, run_.output.Length(*part.file));
    const std::string file_name = OutputFileName(naming_, n);
    if (deferred_) taken_.push_back(file_name);
    Count();
    Say({part.head + "[" + n.name + n.extension + "]->" + part.ending, part.code, false,
         sys::Join(st.out_folder, file_name)});
    return part.code;
}

}  // namespace mervola
