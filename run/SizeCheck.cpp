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

// The mails' patterns, looked for in an output file's name: MT "base_*" (the
// name begins with base + "_"), TM "*_base.*" (the name holds "_" + base +
// "."). Bases are ASCII lower case, as the patterns compare. Every base is
// looked for in one pass over each name, so the cost grows with the names'
// bytes, not with the ways a name can be cut. A base with a wildcard
// character is not among them.
class MailPatterns {
public:
    MailPatterns(const std::vector<MailJob>& mails, const std::string& extension, bool rule_mt)
        : start_(rule_mt ? std::string(1, '\0') : "") {
        // A NUL is in no file name: in front of the name it anchors MT's pattern.
        const auto for_each_pattern = [&](auto&& take) {
            for (std::size_t m = 0; m < mails.size(); ++m) {
                const std::optional<std::string> base = CheckedBase(mails[m], extension);
                if (!base || HoldsWildcard(*base)) continue;
                take(rule_mt ? start_ + *base + "_" : "_" + *base + ".", static_cast<std::uint32_t>(m));
            }
        };
        std::size_t bytes = 0;
        for_each_pattern([&](const std::string& pattern, std::uint32_t) { bytes += pattern.size(); });
        matcher_.Reserve(bytes);
        for_each_pattern([&](const std::string& pattern, std::uint32_t m) { matcher_.Add(pattern, m); });
        matcher_.Build();
    }

    // Calls found(m) once for each mail m whose pattern name matches.
    template <class Found>
    void Match(std::string_view name, Found&& found) {
        hits_.clear();
        matcher_.Find(start_ + AsciiLower(name), [&](std::uint32_t m) { hits_.push_back(m); });
        // One name can hold "_" + base + "." more than once.
        std::sort(hits_.begin(), hits_.end());
        hits_.erase(std::unique(hits_.begin(), hits_.end()), hits_.end());
        for (const std::uint32_t m : hits_) found(m);
    }

private:
    std::string start_;
    SubstringMatcher matcher_;
    std::vector<std::uint32_t> hits_;
};

// What one pass over the output folder, holding none of its names, finds of
// each mail's files: their number and bytes, where each one's length is known
// or can be read. The lengths the run gave its files are taken as they are:
// a file changed by another program since is taken as the run left it.
struct MailTotal {
    std::int64_t bytes = 0;
    std::uint32_t files = 0;
    bool read_each = false;  // a file could not be read: the mail is checked file by file
};

struct Totals {
    std::vector<MailTotal> mails;
    // Whether the listing showed each file of the run once under its key:
    // else the folder took two names of the run as one file, or one name as
    // another the run took for a different file, and no length of the run is
    // taken.
    bool run_lengths = true;
};

// Throws Failure when the folder cannot be listed.
Totals AddUp(const std::string& folder, std::size_t mails, MailPatterns& patterns,
             CreatedNames& created) {
    Totals totals;
    totals.mails.resize(mails);
    folder::ForEachFile(folder, folder::Statuses::kWhereKindUnknown,
                        [&](std::string_view view, std::int64_t length) {
        const std::string name(view);
        const CreatedNames::Listed run = created.MarkListed(name);
        if (run.listed_before) totals.run_lengths = false;
        bool read = false;
        bool unreadable = false;
        patterns.Match(name, [&](std::uint32_t m) {
            // Read once, when a mail first takes the file.
            if (!read) {
                read = true;
                if (length == folder::kUnknownLength) length = run.length;
                try {
                    if (length == folder::kUnknownLength)
                        length = folder::FileLength(sys::Join(folder, name));
                } catch (const Failure&) {
                    unreadable = true;
                }
            }
            MailTotal& total = totals.mails[m];
            if (unreadable) {
                total.read_each = true;
            } else {
                total.bytes += length;
                ++total.files;
            }
        });
    });
    if (!created.AllListed()) totals.run_lengths = false;
    return totals;
}

// The output folder listed with every name, for the mails checked file by
// file: each one's files in listing order, their lengths read when a mail
// first needs them, so that the first that cannot be read ends the mail.
class OutputIndex {
public:
    // checked(m): whether mail m is checked by the index. run: the lengths the
    // run gave its files, or none.
    template <class Checked>
    OutputIndex(std::string folder, folder::Listing outputs, std::size_t mails,
                MailPatterns& patterns, Checked&& checked, const CreatedNames* run)
        : folder_(std::move(folder)), names_(std::move(outputs.names)),
          lengths_(std::move(outputs.lengths)), starts_(mails + 1, 0) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;  // mail, file
        for (std::size_t f = 0; f < names_.size(); ++f) {
            if (run && lengths_[f] == folder::kUnknownLength) lengths_[f] = run->LengthOf(names_[f]);
            patterns.Match(names_[f], [&](std::uint32_t m) {
                if (checked(m)) found.emplace_back(m, static_cast<std::uint32_t>(f));
            });
        }
        std::sort(found.begin(), found.end());
        files_.reserve(found.size());
        for (const auto& [m, f] : found) {
            files_.push_back(f);
            ++starts_[m + 1];
        }
        for (std::size_t m = 0; m < mails; ++m) starts_[m + 1] += starts_[m];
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
    std::vector<std::int64_t> lengths_;  // kUnknownLength until known
    std::vector<std::uint32_t> files_;   // the matches, mail after mail
    std::vector<std::uint32_t> starts_;  // mail m's are files_[starts_[m]] on
    std::vector<std::uint32_t> wild_;    // the matches of a pattern with a wildcard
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

    void ReportUnlisted(const Failure& e) {
        reporter_.ReportAlways(options_.mail_folder + "->[size]" + Unreadable(e));
    }

    // mails: the mail folder's entries in enumeration order, none when it could not be listed.
    bool Run(const std::vector<MailJob>& mails) {
        if (!mails.empty() && Index(mails)) {
            for (std::size_t m = 0; m < mails.size(); ++m) {
                if (mails[m].unreadable != 0) continue;  // not a file the listing gives
                if (StopConfirmed(host_)) return false;
                ++st_.mail_count;
                if (const std::optional<std::string> base = CheckedBase(mails[m], options_.extension))
                    CheckMailFile(m, mails[m], *base);
                host_.KeepAlive();
            }
        }
        reporter_.WriteLog("＜チェック終了(" + percent_ + ")＞");
        return true;
    }

private:
    // Whether mail m is checked file by file.
    bool ByIndex(std::size_t m, const std::string& base) const {
        return !totals_.run_lengths || totals_.mails[m].read_each || HoldsWildcard(base);
    }

    // Lists the output folder, once holding no name and, only where some mail
    // needs it, again with every name; false when it cannot be listed.
    bool Index(const std::vector<MailJob>& mails) {
        try {
            MailPatterns patterns(mails, options_.extension, options_.rule_mt);
            totals_ = AddUp(st_.out_folder, mails.size(), patterns, st_.created_names);
            const auto checked = [&](std::size_t m) {
                const std::optional<std::string> base = CheckedBase(mails[m], options_.extension);
                return base && ByIndex(m, *base);
            };
            bool needed = false;
            for (std::size_t m = 0; m < mails.size() && !needed; ++m) needed = checked(m);
            if (needed)
                index_.emplace(st_.out_folder,
                               folder::ListFolder(st_.out_folder, "*", folder::Statuses::kWhereKindUnknown),
                               mails.size(), patterns, checked,
                               totals_.run_lengths ? &st_.created_names : nullptr);
            return true;
        } catch (const Failure& e) {
            reporter_.ReportAlways(st_.out_folder + "->[size]" + Unreadable(e));
            return false;
        }
    }

    // Mail m of the folder with its base.
    void CheckMailFile(std::size_t m, const MailJob& mail, const std::string& base) {
        if (!ByIndex(m, base)) {
            // Every length is known: only the sum and the number of files count.
            const MailTotal& total = totals_.mails[m];
            Compare(mail, total.files, [&](std::size_t i) { return i == 0 ? total.bytes : 0; });
            return;
        }
        const std::span<const std::uint32_t> files = index_->Matches(m, base, options_.rule_mt);
        Compare(mail, files.size(), [&](std::size_t i) { return index_->Length(files[i]); });
    }

    // The mail against its count files, the i-th of length(i) (which throws
    // Failure when the file cannot be read).
    template <class Length>
    void Compare(const MailJob& mail, std::size_t count, Length&& length) {
        const std::string& name = mail.name;
        // The length the run found the mail with as it read it (in its listing,
        // or as it opened it): a mail changed since is compared as it was then.
        std::int64_t mail_size = mail.length;
        try {
            if (mail_size == folder::kUnknownLength)
                mail_size = folder::FileLength(sys::Join(options_.mail_folder, name));
        } catch (const Failure& e) {
            reporter_.ReportAlways(name + "->[size]" + Unreadable(e));
            return;
        }

        std::int64_t extracted = 0;
        for (std::size_t i = 0; i < count; ++i) {
            host_.SetStatus("チェック中(" + std::to_string(st_.mail_count) + "->" +
                                std::to_string(st_.extract_count) + ")",
                            true);
            try {
                extracted += length(i);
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
    Totals totals_;
    std::optional<OutputIndex> index_;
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
