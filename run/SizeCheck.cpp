#include "run/SizeCheck.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/System.h"
#include "run/PercentFormat.h"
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

// The output folder listed once, with every file found under the bases its
// name can match: MT "base_*" (the text before any "_"), TM "*_base.*" (the
// text between any "_" and a later "."). Bases are ASCII lower case, as the
// patterns compare.
class OutputIndex {
public:
    OutputIndex(std::string folder, std::vector<std::string> names)
        : folder_(std::move(folder)), names_(std::move(names)), lengths_(names_.size()) {
        for (std::size_t f = 0; f < names_.size(); ++f) {
            const std::string lower = AsciiLower(names_[f]);
            for (std::size_t u = lower.find('_'); u != std::string::npos; u = lower.find('_', u + 1)) {
                mt_[lower.substr(0, u)].push_back(f);
                for (std::size_t d = lower.find('.', u + 1); d != std::string::npos;
                     d = lower.find('.', d + 1)) {
                    std::string base = lower.substr(u + 1, d - u - 1);
                    std::vector<std::size_t>& files = tm_[base];
                    if (files.empty() || files.back() != f) files.push_back(f);
                }
            }
        }
    }

    // The files the pattern of base matches, each once, in listing order.
    std::vector<std::size_t> Matches(const std::string& base, bool rule_mt) const {
        if (base.find_first_of("*?") != std::string::npos) {
            // A wildcard character in the mail's own name: match it as a pattern.
            const std::string pattern = rule_mt ? base + "_*" : "*_" + base + ".*";
            std::vector<std::size_t> found;
            for (std::size_t f = 0; f < names_.size(); ++f)
                if (folder::WildcardMatch(names_[f], pattern)) found.push_back(f);
            return found;
        }
        const auto& index = rule_mt ? mt_ : tm_;
        const auto it = index.find(base);
        if (it == index.end()) return {};
        std::vector<std::size_t> found = it->second;
        if (!rule_mt) {
            // One file can hold "_" + base + "." more than once.
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
        }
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
    std::unordered_map<std::string, std::vector<std::size_t>> mt_;
    std::unordered_map<std::string, std::vector<std::size_t>> tm_;
};

class SizeCheck {
public:
    SizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host,
              OutputIndex& outputs)
        : options_(options), st_(st), reporter_(reporter), host_(host), outputs_(outputs),
          threshold_(Threshold(options.check_percent)) {}

    void CheckMailFile(const std::string& name) {
        const std::string& extension = options_.extension;
        const std::string lower = AsciiLower(name);
        if (lower.size() < extension.size() ||
            lower.compare(lower.size() - extension.size(), extension.size(), extension) != 0)
            return;
        std::string base;
        if (!BaseOfCheckedName(lower, base)) return;

        std::int64_t mail_size = 0;
        try {
            mail_size = folder::FileLength(sys::Join(options_.mail_folder, name));
        } catch (const Failure& e) {
            reporter_.ReportAlways(name + "->[size]" + Unreadable(e));
            return;
        }

        std::int64_t extracted = 0;
        for (const std::size_t f : outputs_.Matches(base, options_.rule_mt)) {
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

void RunSizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host) {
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
    OutputIndex index(st.out_folder, std::move(outputs));
    SizeCheck check(options, st, reporter, host, index);
    for (const std::string& name : files) {
        ++st.mail_count;
        check.CheckMailFile(name);
        host.KeepAlive();
    }

    reporter.WriteLog("＜チェック終了(" + percent + ")＞");
}

}  // namespace mervola
