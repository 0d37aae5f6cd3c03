#include "run/MailCommit.h"

#include "platform/Failure.h"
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

void MailCommit::Report(const std::string& message, ReportCode code) {
    if (!ended_) run_.reporter.Report(message, code);
}

void MailCommit::Notice(const std::string& text) {
    if (!ended_) run_.host.Tell(text);
}

ReportCode MailCommit::EndWith(PartResult& part, const std::string& text, ReportCode code) {
    if (part.file) run_.output.Discard(*part.file);
    if (part.output_failed) {
        run_.reporter.ReportAlways(part.head + text, code);
    } else {
        run_.reporter.Report(part.head + text, code);
    }
    ended_ = true;
    return code;
}

// A file the output refused bytes of (a full disk) is cut or empty: it never
// gets its name and is not counted; the walk of the mail goes on.
ReportCode MailCommit::Refused(PartResult& part, const OutputName& n) {
    run_.output.Discard(*part.file);
    // A full disk is seen at every level, and its code counts as the run's error.
    run_.reporter.ReportAlways(part.head + "[" + n.name + n.extension + "]->" + part.ending, part.code);
    return part.code;
}

void MailCommit::NameFile(PartFile& file, const std::string& type, OutputName& n) {
    bool fell_back = false;
    for (;;) {
        try {
            if (HoldsBadCharacter(n)) throw Failure(kFailBadFileName, "bad file name");
            run_.output.Name(file, OutputFileName(naming_, n));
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
    if (ended_) {
        if (part.file) run_.output.Discard(*part.file);
        return code::kUnexpected;
    }
    RunState& st = run_.st;
    OutputName n;
    if (part.untitled) {
        MakeUntitled(naming_, part.type, n);
        // An extension the part gave (an attached message written out: ".eml").
        if (!part.extension.empty()) n.extension = std::move(part.extension);
    } else {
        n.name = std::move(part.name);
        n.extension = std::move(part.extension);
    }
    if (!ChooseCounter(naming_, st.created_names, n))
        return EndWith(part, "same file name 255 over!", code::kNameExhausted);
    if (!part.file)
        return EndWith(part, "(不明エラー)*" + std::to_string(part.create_failure->Number()),
                       code::kUnexpected);
    if (part.output_failed) return Refused(part, n);
    try {
        NameFile(*part.file, part.type, n);
    } catch (const Failure& e) {
        return EndWith(part, "(不明エラー)*" + std::to_string(e.Number()), code::kUnexpected);
    }
    RegisterName(naming_, st.created_names, n);
    ++st.extract_count;
    run_.host.SetStatus("抽出中(" + std::to_string(st.mail_count) + "->" +
                            std::to_string(st.extract_count) + ")",
                        true);
    run_.host.ShowProgress(st.mail_count);
    const std::string message = part.head + "[" + n.name + n.extension + "]->" + part.ending;
    run_.reporter.Report(message, part.code, sys::Join(st.out_folder, OutputFileName(naming_, n)));
    return part.code;
}

}  // namespace mervola
