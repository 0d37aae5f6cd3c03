/*
 * Opens one mail, looks through its header for the top boundary and hands the mail to WalkParts,
 * or reports why there is nothing to walk. With options.entities set, ScanMailEntities takes the
 * whole mail instead. State passes through ScanContext: ReadMailLine fills cur_line,
 * FindTopBoundary stores the boundary at the current depth, and report_msg grows from the mail's
 * name.
 */
#include "mail/ScanMailFile.h"

#include <optional>

#include "mail/EntityParser.h"
#include "mail/HeaderValue.h"
#include "mail/WalkParts.h"
#include "platform/Failure.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

// Closes the mail on every way out of the scan.
struct MailCloser {
    MailReader& mail;
    ~MailCloser() { mail.Close(); }
};

void ReportUnreadable(ScanContext& ctx, const std::string& name, const Failure& e) {
    ctx.sink.Report(name + "(不明エラー)*" + std::to_string(e.Number()), code::kUnexpected);
}

}  // namespace

bool ReadMailLine(ScanContext& ctx) {
    if (!ctx.mail.ReadLine(ctx.cur_line)) return false;
    ++ctx.line_no;
    return true;
}

// For boundary="a;b"; the result is a;b, since a quoted value ends only at the next quote.
// Unquoted, a;b gives a.
std::string CutBoundaryValue(const std::string& line, std::size_t q) {
    const std::size_t v = q + kBoundary.size();
    if (v < line.size() && line[v] == '"') {
        // An unclosed quote lets the value run to the end of the line.
        const std::size_t close = line.find('"', v + 1);
        return line.substr(v + 1, close == std::string::npos ? std::string::npos : close - v - 1);
    }
    // The search starts one past v, so a ";" as the very first character belongs to the value.
    const std::size_t semi = line.find(';', v + 1);
    return line.substr(std::min(v, line.size()),
                       semi == std::string::npos ? std::string::npos : semi - v);
}

bool SeekContentType(ScanContext& ctx) {
    while (!ctx.mail.AtEnd()) {
        ReadMailLine(ctx);
        if (FindNoCase(ctx.cur_line, kContentType) != std::string::npos) return true;
    }
    return false;
}

bool FindTopBoundary(ScanContext& ctx) {
    bool base64 = false;
    // Cleared first, because the caller tells "base64 without a boundary" from "boundary found" by
    // whether this entry is empty.
    ctx.boundaries[ctx.depth].clear();
    if (!SeekContentType(ctx)) {
        ctx.report_msg += "(content-type情報なし)";
        return false;
    }
    // The first pass looks at the line SeekContentType left in cur_line, as the boundary may stand
    // on that same line.
    for (;;) {
        if (ctx.mail.AtEnd() || ctx.cur_line.empty()) {
            ctx.report_msg += "(添付ファイル情報なし)";
            return base64;
        }
        const std::string& line = ctx.cur_line;
        const std::size_t p = FindNoCase(line, kTransferEncoding);
        if (p != std::string::npos &&
            EqualsNoCase(ValueAfterKeyword(line, p, kTransferEncoding.size()), "base64"))
            base64 = true;
        const std::size_t q = FindNoCase(line, kBoundary);
        if (q != std::string::npos) {
            ctx.boundaries[ctx.depth] = CutBoundaryValue(line, q);
            return !ctx.boundaries[ctx.depth].empty() || base64;
        }
        ReadMailLine(ctx);
    }
}

void ScanMailFile(ScanContext& ctx, MailSource& source, const std::string& name) {
    try {
        ctx.mail.Open(source);
        // Declared after Open, so Close runs only for a mail that was opened, and before the
        // handler below reports a Failure.
        MailCloser closer{ctx.mail};
        ctx.report_msg = name;
        // Must precede FindTopBoundary, which indexes boundaries with depth: an earlier mail may
        // have left it at -1 or 4, both outside the array.
        ctx.depth = 0;
        ctx.line_no = 0;
        if (ctx.options.entities) {
            ScanMailEntities(ctx);
            return;
        }
        const bool found = FindTopBoundary(ctx);
        if (!found) {
            ctx.sink.Report(ctx.report_msg, code::kNoAttachmentInfo);
        } else if (!ctx.boundaries[ctx.depth].empty()) {
            WalkParts(ctx);
        } else {
            ctx.sink.Report(ctx.report_msg + "(base64 no boundary)", code::kBase64NoBoundary);
            ctx.sink.Notice("base64情報のみ!(現在未対応です)");
        }
    } catch (const Failure& e) {
        // A read failure outside a part's body.
        ReportUnreadable(ctx, name, e);
    }
}

std::int64_t ScanMailFile(ScanContext& ctx, const std::string& path, const std::string& name) {
    // The optional lets the source be built inside the try and still outlive it. The scan stays
    // outside, as the other overload reports its own Failures.
    std::optional<FileSource> source;
    try {
        source.emplace(path);
    } catch (const Failure& e) {
        // The mail could not be opened (removed, locked, unreadable).
        ReportUnreadable(ctx, name, e);
        return -1;
    }
    ScanMailFile(ctx, *source, name);
    return source->Length();
}

}  // namespace mervola
