#include "mail/ScanMailFile.h"

#include "run/Report.h"
#include "text/TextUtil.h"
#include "form/f_main.h"
#include "mail/HeaderValue.h"
#include "mail/WalkParts.h"
#include "platform/Failure.h"

namespace mervola {

namespace {

// Closes file 1 on every way out of ScanMailFile.
struct MailCloser {
    MailReader& mail;
    ~MailCloser() { mail.Close(); }
};

}  // namespace

bool ReadMailLine(FMain& f) {
    if (!f.mail.ReadLine(f.st.cur_line)) return false;
    ++f.st.line_no;
    return true;
}

std::string CutBoundaryValue(const std::string& line, std::size_t q) {
    const std::size_t v = q + kBoundary.size();
    if (v < line.size() && line[v] == '"') {
        // An unclosed quote lets the value run to the end of the line.
        const std::size_t close = line.find('"', v + 1);
        return line.substr(v + 1, close == std::string::npos ? std::string::npos : close - v - 1);
    }
    const std::size_t semi = line.find(';', v + 1);
    return line.substr(std::min(v, line.size()),
                       semi == std::string::npos ? std::string::npos : semi - v);
}

bool SeekContentType(FMain& f) {
    while (!f.mail.AtEnd()) {
        ReadMailLine(f);
        if (FindNoCase(f.st.cur_line, kContentType) != std::string::npos) return true;
    }
    return false;
}

bool FindTopBoundary(FMain& f) {
    RunState& st = f.st;
    bool base64 = false;
    st.boundaries[st.depth].clear();
    if (!SeekContentType(f)) {
        st.report_msg += "(content-type情報なし)";
        return false;
    }
    for (;;) {
        if (f.mail.AtEnd() || st.cur_line.empty()) {
            st.report_msg += "(添付ファイル情報なし)";
            return base64;
        }
        const std::size_t p = FindNoCase(st.cur_line, kTransferEncoding);
        if (p != std::string::npos &&
            EqualsNoCase(ValueAfterKeyword(st.cur_line, p, kTransferEncoding.size()), "base64"))
            base64 = true;
        const std::size_t q = FindNoCase(st.cur_line, kBoundary);
        if (q != std::string::npos) {
            st.boundaries[st.depth] = CutBoundaryValue(st.cur_line, q);
            return !st.boundaries[st.depth].empty() || base64;
        }
        ReadMailLine(f);
    }
}

void ScanMailFile(FMain& f, const std::string& path) {
    RunState& st = f.st;
    const std::string name = st.report_msg;
    try {
        f.mail.Open(path);
        MailCloser closer{f.mail};
        st.depth = 0;
        st.line_no = 0;
        st.untitled_no = 0;
        st.used_names = "?";
        const bool found = FindTopBoundary(f);
        if (!found) {
            Report(f, st.report_msg, code::kNoAttachmentInfo);
        } else if (!st.boundaries[st.depth].empty()) {
            WalkParts(f);
        } else {
            Report(f, st.report_msg + "(base64 no boundary)", code::kBase64NoBoundary);
            f.ui.MessageBox("base64情報のみ!(現在未対応です)", Buttons::Ok, Icon::None, kAppTitle);
        }
    } catch (const Failure& e) {
        // The mail could not be opened or read (removed, locked, unreadable).
        Report(f, name + "(不明エラー)*" + std::to_string(e.Number()), code::kUnexpected);
    }
}

}  // namespace mervola
