#include "run/SizeCheck.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

// The base of a file the check compares (its lower-cased name ends in the
// extension and something is left before the last four characters).
std::optional<std::string> CheckedBase(const MailJob& mail, const std::string& extension) {
    if (mail.unreadable != 0) return std::nullopt;  // no file the listing gives
    const std::string lower = AsciiLower(mail.name);
    if (lower.size() < extension.size() ||
        lower.compare(lower.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    std::string base;
    if (!BaseOfCheckedName(lower, base)) return std::nullopt;
    return base;
}

// The output folder listed once, with the files each mail's pattern matches:
// MT "base_*" (the name begins with base + "_"), TM "*_base.*" (the name
// holds "_" + base + "."). Bases are ASCII lower case, as the patterns
// compare. Every base is looked for in one pass over each name, so the cost
// grows with the names' bytes, not with the ways a name can be cut.
//
// A file's length is the listing's where it gave one, else the one the run
// gave the file of that name, else read when a mail first needs it. The run's
// lengths are those of its writes: a file changed by another program since
// is taken as the run left it.
class OutputIndex {
public:
    // created: the names the run gave, let go once their lengths are taken.
    OutputIndex(std::string folder, folder::Listing outputs, const std::vector<MailJob>& mails,
                const std::string& extension, bool rule_mt, CreatedNames created)
        : folder_(std::move(folder)), names_(std::move(outputs.names)),
          lengths_(std::move(outputs.lengths)), starts_(mails.size() + 1, 0) {
        created.FillLengths(names_, lengths_);
        created = CreatedNames();
        // A NUL is in no file name: in front of the name it anchors MT's pattern.
        const std::string start = rule_mt ? std::string(1, '\0') : "";
        SubstringMatcher matcher;
        for (std::size_t m = 0; m < mails.size(); ++m) {
            const std::optional<std::string> base = CheckedBase(mails[m], extension);
            if (!base || HoldsWildcard(*base)) continue;
            matcher.Add(rule_mt ? start + *base + "_" : "_" + *base + ".", static_cast<std::uint32_t>(m));
        }
        matcher.Build();
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;  // mail, file
        for (std::size_t f = 0; f < names_.size(); ++f) {
            matcher.Find(start + AsciiLower(names_[f]), [&](std::uint32_t m) {
                found.emplace_back(m, static_cast<std::uint32_t>(f));
            });
        }
        // One name can hold "_" + base + "." more than once.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        files_.reserve(found.size());
        for (const auto& [m, f] : found) {
            files_.push_back(f);
            ++starts_[m + 1];
        }
        for (std::size_t m = 0; m < mails.size(); ++m) starts_[m + 1] += starts_[m];
    }

    // The files the pattern of mail m's base matches, each once, in listing order.
    std::span<const std::uint32_t> Matches(std::size_t m, const std::string& base, bool rule_mt) {
        if (!HoldsWildcard(base))
            return std::span<const std::uint32_t>(files_).subspan(starts_[m], starts_[m + 1] - starts_[m]);
        // A wildcard character in the mail's own name: match it as a pattern.
        const std::string pattern = rule_mt ? base + "_*" : "*_" + base + ".*";
        wild_.clear();
        for (std::size_t f = 0; f < names_.size(); ++f)
            if (folder::WildcardMatch(names_[f], pattern)) wild_.push_back(static_cast<std::uint32_t>(f));
        return wild_;
    }

    // Throws Failure when the file cannot be read.
    std::int64_t Length(std::uint32_t f) {
        if (lengths_[f] == folder::kUnknownLength)
            lengths_[f] = folder::FileLength(sys::Join(folder_, names_[f]));
        return lengths_[f];
    }

private:
    std::string folder_;
    std::vector<std::string> names_;
    std::vector<std::int64_t> lengths_;         // kUnknownLength until known
    std::vector<std::uint32_t> files_;          // the matches, mail after mail
    std::vector<std::uint32_t> starts_;         // mail m's are files_[starts_[m]] on
    std::vector<std::uint32_t> wild_;           // the matches of a pattern with a wildcard
};

class SizeCheck {
public:
    SizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host)
        : options_(options), st_(st), reporter_(reporter), host_(host),
          threshold_(Threshold(options.check_percent)),
          percent_(FormatPercent(threshold_, 0)) {
        st_.mail_count = 0;
        st_.extract_count = 0;
        reporter_.WriteLog("＜チェック開始(" + percent_ + ")＞");
    }

    // mails: the mail folder's entries in enumeration order, none when it could not be listed.
    bool Run(const std::vector<MailJob>& mails) {
        folder::Listing outputs;
        bool listed = !mails.empty();
        try {
            if (listed)
                outputs = folder::ListFolder(st_.out_folder, "*", folder::Statuses::kWhereKindUnknown);
        } catch (const Failure& e) {
            reporter_.ReportAlways(st_.out_folder + "->[size]" + Unreadable(e));
            listed = false;
        }
        if (listed) {
            OutputIndex index(st_.out_folder, std::move(outputs), mails, options_.extension,
                              options_.rule_mt, TakeCreatedNames());
            for (std::size_t m = 0; m < mails.size(); ++m) {
                if (mails[m].unreadable != 0) continue;  // not a file the listing gives
                if (StopConfirmed(host_)) return false;
                ++st_.mail_count;
                if (const std::optional<std::string> base = CheckedBase(mails[m], options_.extension))
                    CheckMailFile(index, m, mails[m], *base);
                host_.KeepAlive();
            }
        }
        reporter_.WriteLog("＜チェック終了(" + percent_ + ")＞");
        return true;
    }

    void ReportUnlisted(const Failure& e) {
        reporter_.ReportAlways(options_.mail_folder + "->[size]" + Unreadable(e));
    }

private:
    // The check is the run's last use of its names: they are let go once their
    // lengths were taken, so that the run's names and the listing's are not
    // held together with the index.
    CreatedNames TakeCreatedNames() { return std::exchange(st_.created_names, CreatedNames()); }

    // Mail m of the folder with its base.
    void CheckMailFile(OutputIndex& outputs, std::size_t m, const MailJob& mail,
                       const std::string& base) {
        const std::string& name = mail.name;
        // The length the run listed: a mail changed since is compared as it was read.
        std::int64_t mail_size = mail.length;
        try {
            if (mail_size == folder::kUnknownLength)
                mail_size = folder::FileLength(sys::Join(options_.mail_folder, name));
        } catch (const Failure& e) {
            reporter_.ReportAlways(name + "->[size]" + Unreadable(e));
            return;
        }

        std::int64_t extracted = 0;
        for (const std::uint32_t f : outputs.Matches(m, base, options_.rule_mt)) {
            host_.SetStatus("チェック中(" + std::to_string(st_.mail_count) + "->" +
                                std::to_string(st_.extract_count) + ")",
                            true);
            try {
                extracted += outputs.Length(f);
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

    const RunOptions& options_;
    RunState& st_;
    Reporter& reporter_;
    RunHost& host_;
    float threshold_;
    std::string percent_;
};

}  // namespace

bool RunSizeCheck(const RunOptions& options, RunState& st, const std::vector<MailJob>& mails,
                  Reporter& reporter, RunHost& host) {
    return SizeCheck(options, st, reporter, host).Run(mails);
}

bool RunSizeCheck(const RunOptions& options, RunState& st, Reporter& reporter, RunHost& host) {
    SizeCheck check(options, st, reporter, host);
    std::vector<MailJob> mails;
    try {
        folder::Listing files = folder::EnumerateFolder(options.mail_folder);
        mails.resize(files.names.size());
        for (std::size_t i = 0; i < mails.size(); ++i) {
            mails[i].name = std::move(files.names[i]);
            mails[i].length = files.lengths[i];
        }
    } catch (const Failure& e) {
        check.ReportUnlisted(e);
    }
    return check.Run(mails);
}

}  // namespace mervola
