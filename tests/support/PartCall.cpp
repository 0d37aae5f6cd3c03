/*
 * Sends one part through the scanner into a run's commit step and keeps the resulting code and
 * message. SetOutFolder builds the chain output_, run_, commit_, each made from the one before,
 * while NewMail replaces the last link alone. RunBytes writes the mail to disk, then either calls
 * ExtractPart on it directly or, in extended mode, has ScanMailFile read a whole multipart mail.
 * Both ways leave prefix_ and text_ behind, which Text() compares.
 */
#include "tests/support/PartCall.h"

#include "mail/ExtractPart.h"
#include "mail/ScanMailFile.h"
#include "platform/Folder.h"

namespace mervola::test {

namespace {

// Hands every event on, keeping the code of the first and how many lines the
// list held once it was reported.
class FirstEvent final : public ScanSink {
public:
    FirstEvent(ScanSink& to, RecordingHost& host) : to_(to), host_(host) {}
    void Report(const std::string& message, ReportCode c) override {
        to_.Report(message, c);
        Keep(c, message);
    }
    ReportCode Part(PartResult&& part) override {
        // The part is handed on before the list is read, so that a line added for it is the one
        // kept as its text.
        const ReportCode c = to_.Part(std::move(part));
        Keep(c, host_.list.empty() ? std::string() : host_.list.back());
        return c;
    }
    void Notice(const std::string& text) override { to_.Notice(text); }
    bool seen = false;
    ReportCode code = 0;
    std::string text;

private:
    void Keep(ReportCode c, const std::string& message) {
        if (seen) return;
        seen = true;
        code = c;
        text = message;
    }
    ScanSink& to_;
    RecordingHost& host_;
};

}  // namespace

PartCall::PartCall(const std::string& mail_base) {
    folder::CreateFolder(OutFolder());
    // This already starts a mail, under the still empty mail_base_; the NewMail below replaces it
    // with the given name.
    SetOutFolder(OutFolder());
    NewMail(mail_base);
}

void PartCall::SetOutFolder(const std::string& folder) {
    run_state.out_folder = folder;
    // The run is built from *output_, so it is dropped before the folder object is replaced and
    // built again afterwards.
    run_.reset();
    output_.emplace(folder);
    run_.emplace(RunContext{options, run_state, reporter_, host, *output_});
    NewMail(mail_base_);
}

void PartCall::NewMail(const std::string& mail_base) {
    mail_base_ = mail_base;
    commit_ = std::make_unique<MailCommit>(*run_, mail_base);
}

void PartCall::SetRule(bool mt) {
    options.rule_mt = mt;
    NewMail(mail_base_);
}

void PartCall::UseNames(const std::vector<std::string>& names) {
    for (const std::string& n : names) commit_->UseName(n);
}

ReportCode PartCall::Run(const std::vector<std::string>& part_lines, int depth,
                         const std::string& boundary) {
    return RunBytes(CrLf(part_lines), depth, boundary);
}

ReportCode PartCall::RunBytes(const std::string& after_delimiter, int depth,
                              const std::string& boundary) {
    if (options.extended) {
        // The extended mode reads whole mails: the part inside a multipart.
        dir.Write("m.eml", "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" +
                               boundary + "\r\n" + after_delimiter);
        FirstEvent first(*commit_, host);
        ctx_ = std::make_unique<ScanContext>(reader_, *output_, first);
        ctx_->options = ScanOptions::Extended();
        prefix_ = mail_base_ + ".eml(0000003)->";
        ScanMailFile(*ctx_, dir.Join("m.eml"), mail_base_ + ".eml");
        text_ = first.seen ? first.text : "<not reported>";
        return first.code;
    }
    dir.Write("m.eml", "--" + boundary + "\r\n" + after_delimiter);
    FileSource source(dir.Join("m.eml"));
    ctx_ = std::make_unique<ScanContext>(reader_, *output_, *commit_);
    reader_.Open(source);
    ReadMailLine(*ctx_);
    ctx_->depth = depth;
    ctx_->boundaries[depth] = boundary;
    prefix_ = mail_base_ + ".eml(0000001)->";
    ctx_->report_msg = prefix_;
    // The host's list may hold lines of earlier parts, so the count taken before the call shows
    // whether this part added one.
    const std::size_t listed = host.list.size();
    const PartEnd end = ExtractPart(*ctx_);
    reader_.Close();
    if (end.handed_over) {
        text_ = host.list.size() > listed ? host.list.back() : "<not reported>";
    } else {
        // A part that was not handed over has its message still in report_msg, behind the same
        // prefix.
        text_ = ctx_->report_msg;
    }
    return end.code;
}

std::string PartCall::Text() const {
    return text_.rfind(prefix_, 0) == 0 ? text_.substr(prefix_.size()) : "<prefix lost>" + text_;
}

}  // namespace mervola::test
