/*
 * Walks a multipart mail line by line with a stack of boundaries kept in ctx: a boundary parameter
 * pushes one, its end mark pops it, and a delimiter of the innermost one hands the reading to
 * ExtractPart. The code that comes back decides whether the next turn reads a new line, examines
 * the present one again or stops.
 */
#include "mail/WalkParts.h"

#include <string_view>

#include "mail/DelimiterLine.h"
#include "mail/ExtractPart.h"
#include "mail/HeaderValue.h"
#include "mail/ScanMailFile.h"
#include "text/TextUtil.h"

namespace mervola {

void WalkParts(ScanContext& ctx) {
    ScanContext& st = ctx;
    // Copied, because report_msg is overwritten by each report below.
    const std::string prefix = st.report_msg;
    ReportCode previous = 0;
    for (;;) {
        // A failed part ends the walk before the source is touched again.
        if (previous > code::kImportant) return;
        if (ctx.line_pending) {
            ctx.line_pending = false;  // the body read this line ahead
        } else {
            if (ctx.mail.AtEnd()) return;
            // After code 1 the line that ended the body is examined here once more.
            if (previous != code::kOkBoundary) ReadMailLine(ctx);
        }
        previous = 0;
        const std::string& line = st.cur_line;

        const std::size_t q = FindNoCase(line, kBoundary);
        if (q != std::string::npos) {
            std::string value = CutBoundaryValue(line, q);
            ++st.depth;
            // Level 3 is the deepest; the test comes before boundaries would be indexed with 4.
            if (st.depth > 3) {
                st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->over new boundary!";
                ctx.sink.Report(st.report_msg, code::kBoundaryOverflow);
                return;
            }
            st.boundaries[st.depth] = std::move(value);
            st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->found new boundary!";
            ctx.sink.Report(st.report_msg, code::kWalkerBoundary);
        }

        if (IsDelimiterLine(line, st.boundaries[st.depth], true, false)) {
            st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->end mark";
            ctx.sink.Report(st.report_msg, code::kEndMark);
            // After the pop the enclosing boundary is the current one, and the same line is tested
            // against it below.
            if (--st.depth < 0) return;
        }

        if (IsDelimiterLine(line, st.boundaries[st.depth], false, false)) {
            st.report_msg = prefix + "(" + Pad7(st.line_no) + ")->";
            const PartEnd end = ExtractPart(ctx);
            if (!end.handed_over) ctx.sink.Report(st.report_msg, end.code);
            previous = end.code;
        }
    }
}

}  // namespace mervola
