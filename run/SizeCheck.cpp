#include "run/SizeCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/System.h"
#include "run/PercentFormat.h"
#include "run/StopRequest.h"
#include "run/SubstringMatcher.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

constexpr std::int64_t kSmallestChecked = 30000;  // mails up to this size are never reported

float Threshold(int percent) {
    switch (percent) {
        case 50: return 0.5f;
        case 60: return 0.6f;
        case 70: return 0.7f;
        default: return 0.0f;
    }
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

std::string Unreadable(const Failure& e) { return "(不明エラー)*" + std::to_string(e.Number()); }

// Whether base holds a character the listing's pattern would take as a wildcard.
bool HoldsWildcard(const std::string& base) { return base.find_first_of("*?") != std::string::npos; }

// The output folder listed once, with the files each mail's pattern matches:
// MT "base_*" (the name begins with base + "_"), TM "*_base.*" (the name
// holds "_" + base + "."). Bases are ASCII lower case, as the patterns
// compare. Every base is looked for in one pass over each name, so the cost
// grows with the names' bytes, not with the ways a name can be cut.
class OutputIndex {
public:
    // bases: one per mail file of the folder, none for a file not checked.
    OutputIndex(std::string folder, std::vector<std::string> names,
                const std::vector<std::optional<std::string>>& bases, bool rule_mt)
        : folder_(std::move(folder)), names_(std::move(names)), lengths_(names_.size()),
          matches_(bases.size()) {
        // A NUL is in no file name: in front of the name it anchors MT's pattern.
        const std::string start = rule_mt ? std::string(1, '\0') : "";
        SubstringMatcher matcher;
        for (std::size_t m = 0; m < bases.size(); ++m) {
            if (!bases[m] || HoldsWildcard(*bases[m])) continue;
            matcher.Add(rule_mt ? start + *bases[m] + "_" : "_" + *bases[m] + ".", m);
        }
        matcher.Build();
        for (std::size_t f = 0; f < names_.size(); ++f) {
            matcher.Find(start + AsciiLower(names_[f]), [&](std::size_t m) {
                // One name can hold "_" + base + "." more than once.
                if (matches_[m].empty() || matches_[m].back() != f) matches_[m].push_back(f);
            });
        }
    }

    // The files the pattern of mail m's base matches, each once, in listing order.
    std::vector<std::size_t> Matches(std::size_t m, const std::string& base, bool rule_mt) const {
        if (!HoldsWildcard(base)) return matches_[m];
        // A wildcard character in the mail's own name: match it as a pattern.
        const std::string pattern = rule_mt ? base + "_*" : "*_" + base + ".*";
        std::vector<std::size_t> found;
        for (std::size_t f = 0; f < names_.size(); ++f)
            if (folder::WildcardMatch(names_[f], pattern)) found.push_back(f);
        return found;
    }

    // Throws Failure when the file cannot be read.
    std::int64_t Length(std::size_t f) {
        if (!lengths_[f]) lengths_[f] = folder::FileLength(sys::Join(folder_, names_[f]));
        return *lengths_[f];
    }

private:
    std::string folder_;
    std::vector<std::string> names_;
    std::vector<std::optional<std::int64_t>> lengths_;
    std::vector<std::vector<std::size_t>> matches_;
};

// The base of a file the check compares (its lower-cased name ends in the
// extension and something is left before the last four characters).
std::optional<std::string> CheckedBase(const std::string& name, const std::string& extension) {
    const std::string lower = AsciiLower(name);
    if (lower.size() < extension.size() ||
        lower.compare(lower.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    std::string base;
    if (!BaseOfCheckedName(lower, base)) return std::nullopt;
    return base;
}

class SizeCheck {
public:
    SizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host,
              OutputIndex& outputs)
        : options_(options), st_(st), reporter_(reporter), host_(host), outputs_(outputs),
          threshold_(Threshold(options.check_percent)) {}

    // Mail m of the folder, named name, with its base.
    void CheckMailFile(std::size_t m, const std::string& name, const std::string& base) {

        std::int64_t mail_size = 0;
        try {
            mail_size = folder::FileLength(sys::Join(options_.mail_folder, name));
        } catch (const Failure& e) {
            reporter_.ReportAlways(name + "->[size]" + Unreadable(e));
            return;
        }

        std::int64_t extracted = 0;
        for (const std::size_t f : outputs_.Matches(m, base, options_.rule_mt)) {
            host_.SetStatus("チェック中(" + std::to_string(st_.mail_count) + "->" +
                                std::to_string(st_.extract_count) + ")",
                            true);
            try {
                extracted += outputs_.Length(f);
            } catch (const Failure& e) {
                // Without every file's size there is no ratio: never a false finding.
                reporter_.ReportAlways(name + "->[size]" + std::to_string(mail_size) + "->" +
                                       Unreadable(e));
                return;
            }
            ++st_.extract_count;
        }

        // An empty mail has no ratio; it is never reported anyway.
        const float ratio = mail_size == 0 ? 0.0f
                                           : static_cast<float>(static_cast<double>(extracted) /
                                                                static_cast<double>(mail_size));
        if (mail_size > kSmallestChecked && ratio < threshold_)
            reporter_.ReportAlways(name + "->[size]" + std::to_string(mail_size) + "->" +
                                   std::to_string(extracted) + "(" + FormatPercent(ratio, 1) +
                                   ")");
    }

private:
    const RunOptions& options_;
    RunState& st_;
    Reporter& reporter_;
    RunHost& host_;
    OutputIndex& outputs_;
    float threshold_;
};

}  // namespace

bool RunSizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host) {
    const std::string percent = FormatPercent(Threshold(options.check_percent), 0);
    st.mail_count = 0;
    st.extract_count = 0;
    reporter.WriteLog("＜チェック開始(" + percent + ")＞");

    std::vector<std::string> files;
    std::vector<std::string> outputs;
    try {
        files = folder::EnumerateFolder(options.mail_folder).names;
    } catch (const Failure& e) {
        reporter.ReportAlways(options.mail_folder + "->[size]" + Unreadable(e));
    }
    try {
        if (!files.empty()) outputs = folder::ListFolder(st.out_folder, "*").names;
    } catch (const Failure& e) {
        reporter.ReportAlways(st.out_folder + "->[size]" + Unreadable(e));
        files.clear();
    }
    std::vector<std::optional<std::string>> bases;
    bases.reserve(files.size());
    for (const std::string& name : files) bases.push_back(CheckedBase(name, options.extension));
    OutputIndex index(st.out_folder, std::move(outputs), bases, options.rule_mt);
    SizeCheck check(options, st, reporter, host, index);
    for (std::size_t m = 0; m < files.size(); ++m) {
        if (StopConfirmed(host)) return false;
        ++st.mail_count;
        if (bases[m]) check.CheckMailFile(m, files[m], *bases[m]);
        host.KeepAlive();
    }

    reporter.WriteLog("＜チェック終了(" + percent + ")＞");
    return true;
}

}  // namespace mervola
