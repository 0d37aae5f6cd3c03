// One part handed to ExtractPart as the walker hands it: the delimiter "--b1"
// just read into cur_line (line 1), report_msg the walker's prefix, the output
// folder ready. Several calls share one mail's used_names until NewMail().
#pragma once

#include <string>
#include <vector>

#include "run/RunState.h"
#include "form/f_main.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"

namespace mervola::test {

class PartCall {
public:
    explicit PartCall(const std::string& mail_base = "m");

    TempDir dir;
    ScriptedWindow window;
    FMain form{window};
    RunState& st = form.st;

    // Writes "--" + boundary and the part's lines as the mail file (CR LF
    // lines; raw bytes kept), then calls ExtractPart at depth `depth` and
    // closes the mail. The report text after the prefix goes to Text().
    ReportCode Run(const std::vector<std::string>& part_lines, int depth = 0,
                   const std::string& boundary = "b1");
    // The same with the mail file's bytes given whole (after the delimiter line).
    ReportCode RunBytes(const std::string& after_delimiter, int depth = 0,
                        const std::string& boundary = "b1");

    // What ExtractPart appended to report_msg.
    std::string Text() const;
    // A fresh mail: used_names "?", untitled_no 0 (the run's created names stay).
    void NewMail(const std::string& mail_base);

    std::string OutFolder() const { return dir.Join("out"); }
    std::string Out(const std::string& name) const { return dir.Read("out/" + name); }
    bool OutExists(const std::string& name) const { return dir.Exists("out/" + name); }
    std::vector<std::string> OutNames() const { return dir.Names("out"); }

private:
    std::string prefix_;
};

}  // namespace mervola::test
