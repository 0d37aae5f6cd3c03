#include "run/SizeCheck.h"

#include <cstdint>
#include <string>

#include "run/PercentFormat.h"
#include "run/Report.h"
#include "text/TextUtil.h"
#include "form/f_main.h"
#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/System.h"

namespace mervola {

namespace {

constexpr std::int64_t kSmallestChecked = 30000;  // mails up to this size are never reported

float ChosenThreshold(const Window& ui) {
    if (ui.Selected(Ctl::s50_o)) return 0.5f;
    if (ui.Selected(Ctl::s60_o)) return 0.6f;
    if (ui.Selected(Ctl::s70_o)) return 0.7f;
    return 0.0f;
}

// The name without its last four characters (UTF-8: the fourth from the end
// may take several bytes); false when nothing is left.
bool BaseOfCheckedName(const std::string& lower_name, std::string& base) {
    std::size_t end = lower_name.size() - 3;  // the three extension characters are ASCII
    if (end == 0) return false;
    do {
        --end;
    } while (end > 0 && (static_cast<unsigned char>(lower_name[end]) & 0xC0) == 0x80);
    base = lower_name.substr(0, end);
    return true;
}

std::int64_t LengthOr0(const std::string& path) {
    try {
        return folder::FileLength(path);
    } catch (const Failure&) {
        return 0;  // gone since it was listed: it adds nothing
    }
}

void CheckMailFile(FMain& f, const std::string& mail_folder, const std::string& name,
                   const std::string& extension, bool rule_mt, float threshold) {
    RunState& st = f.st;
    const std::string lower = AsciiLower(name);
    if (lower.size() < extension.size() ||
        lower.compare(lower.size() - extension.size(), extension.size(), extension) != 0)
        return;
    if (!BaseOfCheckedName(lower, st.mail_base)) return;

    std::int64_t mail_size = 0;
    try {
        mail_size = folder::FileLength(sys::Join(mail_folder, name));
    } catch (const Failure&) {
        return;  // gone since the enumeration: nothing to compare
    }

    const std::string pattern = rule_mt ? st.mail_base + "_*" : "*_" + st.mail_base + ".*";
    std::int64_t extracted = 0;
    for (const std::string& out_name : folder::ListFiles(st.out_folder, pattern)) {
        f.ui.SetCaption(Ctl::status_l, "チェック中(" + std::to_string(st.mail_count) + "->" +
                                           std::to_string(st.extract_count) + ")");
        f.ui.Repaint(Ctl::status_l);
        extracted += LengthOr0(sys::Join(st.out_folder, out_name));
        ++st.extract_count;
    }

    // An empty mail has no ratio; it is never reported anyway.
    const float ratio = mail_size == 0 ? 0.0f
                                       : static_cast<float>(static_cast<double>(extracted) /
                                                            static_cast<double>(mail_size));
    st.report_msg = name + "->[size]" + std::to_string(mail_size) + "->" +
                    std::to_string(extracted) + "(" + FormatPercent(ratio, 1) + ")";
    if (mail_size > kSmallestChecked && ratio < threshold) ReportAlways(f, st.report_msg);
}

}  // namespace

void RunSizeCheck(FMain& f, const std::string& extension) {
    RunState& st = f.st;
    const float threshold = ChosenThreshold(f.ui);
    const std::string percent = FormatPercent(threshold, 0);
    const std::string mail_folder = f.ui.Caption(Ctl::in_fld_n);
    const bool rule_mt = f.ui.Selected(Ctl::mt_o);

    st.mail_count = 0;
    st.extract_count = 0;
    WriteLog(f, "＜チェック開始(" + percent + ")＞");

    std::vector<std::string> files;
    try {
        files = folder::EnumerateFiles(mail_folder);
    } catch (const Failure&) {
        // The extraction has just read this folder; if it cannot be read now
        // there is nothing to compare, and the run still completes.
    }
    for (const std::string& name : files) {
        ++st.mail_count;
        CheckMailFile(f, mail_folder, name, extension, rule_mt, threshold);
    }

    WriteLog(f, "＜チェック終了(" + percent + ")＞");
}

}  // namespace mervola
