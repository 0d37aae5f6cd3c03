#include "mail/WalkParts.h"

#include <string_view>

#include "run/Report.h"
#include "text/TextUtil.h"
#include "form/f_main.h"
#include "mail/ExtractPart.h"
#include "mail/HeaderValue.h"
#include "mail/ScanMailFile.h"

namespace mervola {

namespace {

// line == "--" + boundary (+ "--" when closing), compared exactly.
bool IsDelimiter(std::string_view line, std::string_view boundary, bool closing) {
    const std::size_t tail = closing ? 2 : 0;
    return line.size() == boundary.size() + 2 + tail && line.starts_with("--") &&
           line.substr(2, boundary.size()) == boundary &&
           (!closing || line.ends_with("--"));
}

}  // namespace

void WalkParts(FMain& f) {
    RunState& st = f.st;
    const std::string prefix = st.report_msg;
    ReportCode previous = 0;
    for (;;) {
        if (f.mail.AtEnd()) return;
        if (previous > code::kImportant) return;
        // After code 1 the line that ended the body is examined here once more.
        if (previous != code::kOkBoundary) ReadMailLine(f);
        previous = 0;
        const std::string& line = st.cur_line;

        const std::size_t q = FindNoCase(line, kBoundary);
        if (q != std::string::npos) {
            std::string value = CutBoundaryValue(line, q);
            ++st.depth;
            if (st.depth > 3) {
                st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->over new boundary!";
                Report(f, st.report_msg, code::kBoundaryOverflow);
                return;
            }
            st.boundaries[st.depth] = std::move(value);
            st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->found new boundary!";
            Report(f, st.report_msg, code::kWalkerBoundary);
        }

        if (IsDelimiter(line, st.boundaries[st.depth], true)) {
            st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->end mark";
            Report(f, st.report_msg, code::kEndMark);
            if (--st.depth < 0) return;
        }

        if (IsDelimiter(line, st.boundaries[st.depth], false)) {
            st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->";
            previous = ExtractPart(f);
            Report(f, st.report_msg, previous);
        }
    }
}

}  // namespace mervola
