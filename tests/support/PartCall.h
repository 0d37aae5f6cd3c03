// One part handed to ExtractPart as the walker hands it: the delimiter "--b1"
// just read into cur_line (line 1), report_msg the walker's prefix, the output
// folder ready, the part committed into a run as the run commits it. Several
// calls share one mail's names until NewMail().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mail/MailReader.h"
#include "mail/ScanContext.h"
#include "run/DiskOutputFolder.h"
#include "run/MailCommit.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

namespace mervola::test {

class PartCall {
public:
    explicit PartCall(const std::string& mail_base = "m");

    TempDir dir;
    RecordingHost host;
    RunOptions options;
    RunState run_state;

    // Writes "--" + boundary and the part's lines as the mail file (CR LF
    // lines; raw bytes kept), then calls ExtractPart at depth `depth` and
    // closes the mail. The report text after the prefix goes to Text(). With
    // options.extended the part is read whole by the entity parser, inside a
    // multipart mail (depth unused), and the first event is the one kept.
    ReportCode Run(const std::vector<std::string>& part_lines, int depth = 0,
                   const std::string& boundary = "b1");
    // The same with the mail file's bytes given whole (after the delimiter line).
    ReportCode RunBytes(const std::string& after_delimiter, int depth = 0,
                        const std::string& boundary = "b1");

    // What the part's message holds after the walker's prefix.
    std::string Text() const;
    // The scan's state after the last call (cur_line, depth, boundaries, line_no).
    const ScanContext& Scan() const { return *ctx_; }
    // A fresh mail: no names used, untitled_no 0 (the run's created names stay).
    void NewMail(const std::string& mail_base);
    void SetRule(bool mt);
    // This mail's names as used so far ("?" + "name?" per file).
    const std::string& UsedNames() const { return commit_->Naming().used_names; }
    std::int64_t UntitledNo() const { return commit_->Naming().untitled_no; }
    // Marks names as used in this mail, as earlier parts would have.
    void UseNames(const std::vector<std::string>& names);
    // Where the output files go (a folder that need not exist).
    void SetOutFolder(const std::string& folder);

    std::string OutFolder() const { return dir.Join("out"); }
    std::string Out(const std::string& name) const { return dir.Read("out/" + name); }
    bool OutExists(const std::string& name) const { return dir.Exists("out/" + name); }
    std::vector<std::string> OutNames() const { return dir.Names("out"); }

private:
    Reporter reporter_{host, 2, run_state.mail_count};
    std::optional<DiskOutputFolder> output_;
    std::optional<RunContext> run_;
    std::unique_ptr<MailCommit> commit_;
    MailReader reader_;
    std::unique_ptr<ScanContext> ctx_;
    std::string mail_base_;
    std::string prefix_;
    std::string text_;
};

}  // namespace mervola::test
