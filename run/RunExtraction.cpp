#include "run/RunExtraction.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/HeldFolder.h"
#include "platform/System.h"
#include "run/CommitPipeline.h"
#include "run/DiskOutputFolder.h"
#include "run/MailCommit.h"
#include "run/MailScanner.h"
#include "run/Report.h"
#include "run/RunState.h"
#include "run/SizeCheck.h"
#include "run/StopRequest.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

const std::string kDone = "完了";

bool EndsWithExtension(const std::string& name, const std::string& dotted_ext) {
    return name.size() >= dotted_ext.size() &&
           AsciiLower(name.substr(name.size() - dotted_ext.size())) == dotted_ext;
}

// A file is taken up by the same test that counts it: its name ends in "."
// + extension, whatever dots come before. Sets mail_base to the name without
// that ending.
bool IsMailFile(const std::string& name, const std::string& ext, std::string& mail_base) {
    const std::string dotted = "." + ext;
    if (!EndsWithExtension(name, dotted)) return false;
    mail_base = name.substr(0, name.size() - dotted.size());
    return true;
}

// A folder text that names no folder counts no mail; a folder that cannot be
// read throws Failure with the OS's reason.
std::int64_t CountTargetMails(const std::string& folder, const std::string& ext) {
    std::int64_t count = 0;
    if (!folder::IsFolder(folder)) return 0;
    std::string base;
    // Only the kinds of the entries count here, not their lengths.
    const folder::Listing files = folder::ListFolder(folder, "*.*", folder::Statuses::kWhereKindUnknown);
    for (const std::string& name : files.names)
        if (IsMailFile(name, ext, base)) ++count;
    return count;
}

std::string LogFileName(const sys::LocalTime& t, int attempt) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    const std::string taken = attempt == 0 ? "" : "(" + std::to_string(attempt) + ")";
    return std::string("抽出結果") + stamp + taken + ".log";
}

void ShowFailure(RunHost& host, const std::string& what, const std::string& path, int number) {
    host.Tell(what + "\r" + path + "\r" + sys::ErrorText(number));
}

const std::string kOutputIsLink = "出力フォルダがリンクになっているため、書き込みません。";

// The output folder opened and locked for the run; null (after a box) when
// the run must not start.
std::unique_ptr<DiskOutputFolder> OpenOutputFolder(RunHost& host, const std::string& out,
                                                   int workers) {
    std::unique_ptr<DiskOutputFolder> output;
    try {
        output = std::make_unique<DiskOutputFolder>(out, workers);
        if (output->Lock()) return output;
    } catch (const Failure& e) {
        // A link put at the name since it was looked at is refused the same way.
        if (HeldFolder::IsLinkRefusal(e.Number())) {
            host.Tell(kOutputIsLink + "\r" + out);
        } else {
            ShowFailure(host, "出力フォルダを開けません。", out, e.Number());
        }
        return nullptr;
    }
    host.Tell("別の抽出がこの出力フォルダに書き込み中です。\r" + out);
    return nullptr;
}

// Makes the output folder ready and holds it for the run; null (after a box)
// when the run must not start.
std::unique_ptr<DiskOutputFolder> PrepareOutputFolder(RunHost& host, const std::string& out,
                                                      int workers) {
    // A link at the name would carry the run's files to wherever it points.
    if (folder::IsLink(out)) {
        host.Tell(kOutputIsLink + "\r" + out);
        return nullptr;
    }
    const bool existed = folder::IsFolder(out);
    if (!existed) {
        // A plain file of that name makes the creation fail with the OS's own reason.
        try {
            folder::CreateFolder(out);
        } catch (const Failure& e) {
            ShowFailure(host, "出力フォルダを作成できません。", out, e.Number());
            return nullptr;
        }
    }
    // Asked only once the run could go on.
    std::unique_ptr<DiskOutputFolder> output = OpenOutputFolder(host, out, workers);
    if (output && existed &&
        host.Ask("すでに同名の出力フォルダがあります。\rフォルダ内のファイルは上書されます。",
                 Buttons::YesNo, Icon::None, kAppTitle) != Answer::Yes)
        return nullptr;
    return output;
}

// The log is never written over, nor written through a link at its name:
// runs started within one second take the next free name.
bool OpenLog(RunHost& host, Reporter& reporter, const RunOptions& options) {
    constexpr int kAttempts = 1000;
    const std::string& mail_folder = options.mail_folder;
    const sys::LocalTime now = options.clock();
    for (int attempt = 0;; ++attempt) {
        const std::string path = sys::Join(mail_folder, LogFileName(now, attempt));
        try {
            reporter.OpenLog(path);
            return true;
        } catch (const Failure& e) {
            if (attempt + 1 < kAttempts && sys::IsExistsError(e.Number())) continue;
            ShowFailure(host, "ログファイルを作成できません。", path, e.Number());
            return false;
        }
    }
}

// Every entry of the folder in enumeration order, the ones whose kind could
// not be read among them: a mail of those is reported, never passed over.
std::vector<MailJob> MailJobs(folder::Listing&& files, const RunOptions& options) {
    std::vector<MailJob> jobs;
    jobs.reserve(files.names.size() + files.unreadable.size());
    for (std::size_t i = 0; i < files.names.size(); ++i) {
        MailJob job;
        job.name = std::move(files.names[i]);
        job.length = files.lengths[i];
        jobs.push_back(std::move(job));
    }
    // Let go, not only emptied ("= {}" would keep the room).
    files.names = std::vector<std::string>();
    files.lengths = std::vector<std::int64_t>();
    for (const folder::UnreadableEntry& entry : files.unreadable) {
        MailJob job;
        job.name = entry.name;
        job.unreadable = entry.error;
        const auto at = std::upper_bound(jobs.begin(), jobs.end(), job, [](const MailJob& a, const MailJob& b) {
            return folder::EnumerationLess(a.name, b.name);
        });
        jobs.insert(at, std::move(job));
    }
    for (MailJob& job : jobs) {
        job.is_mail = IsMailFile(job.name, options.extension, job.mail_base);
    }
    return jobs;
}

class Run {
public:
    Run(const RunOptions& options, RunHost& host, RunWindow* window)
        : options_(options),
          host_(host),
          window_(window),
          reporter_(host, options.report_level, st_.mail_count) {}

    RunResult Go();

private:
    RunResult Result(RunOutcome outcome) const {
        return {outcome, st_.mail_count, st_.extract_count, reporter_.ErrorLines()};
    }
    RunResult AbortRun();
    // A failed log write ends the run as an abort does, after saying so (the
    // lines kept are written first).
    bool LogFailed();
    bool ReadMails(folder::Listing&& files, RunResult& ended);

    const RunOptions& options_;
    RunHost& host_;
    RunWindow* window_;  // none on the command line
    RunState st_;
    Reporter reporter_;
    std::unique_ptr<DiskOutputFolder> output_;
    // Every entry of the mail folder as the run listed it; the size check takes them up.
    std::vector<MailJob> jobs_;
};

RunResult Run::AbortRun() {
    reporter_.WriteLog("＜中断＞");
    host_.SetStatus("中断", false);
    reporter_.Report("処理を中断しました", code::kRun);
    reporter_.CloseLog();
    if (window_) {
        window_->UnlockSettings();
        window_->RunEnded();
    }
    return Result(RunOutcome::Aborted);
}

bool Run::LogFailed() {
    reporter_.FlushLog();
    if (reporter_.LogFailure() == 0) return false;
    ShowFailure(host_, "ログファイルに書き込めません。", reporter_.LogPath(), reporter_.LogFailure());
    AbortRun();
    return true;
}

// Every file of the folder in enumeration order; false when the run ended
// early (ended says how).
bool Run::ReadMails(folder::Listing&& files, RunResult& ended) {
    DiskOutputFolder& output = *output_;
    RunContext ctx{options_, st_, reporter_, host_, output};
    jobs_ = MailJobs(std::move(files), options_);

    const std::unique_ptr<MailScanner> scanner = MakeMailScanner(jobs_, output, options_, host_);
    // With several workers the files are named on a thread of their own,
    // where they are made without a name (else each would be named again).
    CommitPipeline pipeline(ctx, *scanner, options_.jobs > 1 && output.HasUnnamedFiles());
    std::int64_t number = 0;
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        if (StopConfirmed(host_)) {
            pipeline.Finish();
            scanner->Cancel();
            ended = LogFailed() ? Result(RunOutcome::Failed) : AbortRun();
            return false;
        }
        if (jobs_[i].is_mail) {
            try {
                pipeline.Commit(i, ++number, jobs_[i].mail_base);
                if (jobs_[i].length == folder::kUnknownLength) jobs_[i].length = scanner->OpenedLength(i);
            } catch (const ScanCancelled&) {
                // A stop confirmed while the mail was read: it ends the run as between mails.
                scanner->Cancel();
                ended = LogFailed() ? Result(RunOutcome::Failed) : AbortRun();
                return false;
            }
            if (LogFailed()) {
                scanner->Cancel();
                ended = Result(RunOutcome::Failed);
                return false;
            }
        }
        host_.Yield();
    }
    pipeline.Finish();
    if (LogFailed()) {
        ended = Result(RunOutcome::Failed);
        return false;
    }
    return true;
}

RunResult Run::Go() {
    const std::string& mail_folder = options_.mail_folder;
    const std::string& ext = options_.extension;
    if (mail_folder.empty()) {
        host_.Tell("メールフォルダを指定してください");
        return Result(RunOutcome::NotStarted);
    }
    try {
        st_.target_count = CountTargetMails(mail_folder, ext);
    } catch (const Failure& e) {
        ShowFailure(host_, "メールフォルダを読み込めません。", mail_folder, e.Number());
        return Result(RunOutcome::NotStarted);
    }
    if (st_.target_count == 0) {
        host_.Tell("フォルダに対象のメールがありません。");
        return Result(RunOutcome::NotStarted);
    }
    host_.SetProgressRange(st_.target_count);
    st_.out_folder = sys::Join(mail_folder, "out" + ext + options_.RuleName());
    output_ = PrepareOutputFolder(host_, st_.out_folder, options_.jobs);
    if (!output_) return Result(RunOutcome::NotStarted);
    // The log is created before the window changes, so that a log that cannot
    // be created leaves the window idle.
    if (!OpenLog(host_, reporter_, options_)) return Result(RunOutcome::NotStarted);
    // The lock is held: what is left there is no live run's.
    output_->RemoveLeftovers();
    // Asked once: from here on names are compared as the folder compares them.
    const std::optional<bool> folds = options_.output_folds_case;
    st_.created_names = CreatedNames(folds ? *folds : output_->FoldsCase());

    if (window_) window_->RunStarted(st_.out_folder, reporter_.LogPath());
    // A log tells how it was made: the extended mode says so first.
    if (options_.extended) reporter_.WriteLog("＜拡張モード＞");
    reporter_.WriteLog("メールフォルダ(" + mail_folder + ")->出力フォルダ(" + st_.out_folder + ")");
    reporter_.WriteLog("＜抽出開始＞");

    folder::Listing files;
    try {
        // The lengths the listing does not read are those the scans open the mails with.
        files = folder::EnumerateFolder(mail_folder, folder::Statuses::kWhereKindUnknown);
    } catch (const Failure& e) {
        ShowFailure(host_, "メールフォルダを読み込めません。", mail_folder, e.Number());
        AbortRun();
        return Result(RunOutcome::Failed);
    }
    RunResult ended;
    if (!ReadMails(std::move(files), ended)) return ended;

    if (window_) window_->StopClosed();
    reporter_.WriteLog("＜抽出終了＞");
    host_.SetStatus(kDone, false);
    reporter_.Report("対象ファイル" + std::to_string(st_.mail_count) + "個から" +
                         std::to_string(st_.extract_count) + "個のファイルを抽出しました",
                     code::kRun);
    const RunResult extracted = Result(RunOutcome::Completed);
    if (options_.check_percent != 0 && !RunSizeCheck(options_, st_, jobs_, reporter_, host_)) {
        if (LogFailed()) return Result(RunOutcome::Failed);
        return AbortRun();
    }
    if (LogFailed()) return Result(RunOutcome::Failed);

    if (window_) window_->RunEnded();
    host_.SetStatus(kDone, false);
    host_.ShowProgress(st_.target_count);  // a completed run shows a full bar
    reporter_.CloseLog();
    if (LogFailed()) return Result(RunOutcome::Failed);
    if (window_) {
        window_->KeepSettings();
        window_->UnlockSettings();
    }
    host_.Ask("完了しました。", Buttons::Ok, Icon::Information, kCompletionTitle);
    return extracted;
}

}  // namespace

RunResult RunExtraction(const RunOptions& options, RunHost& host) {
    return Run(options, host, nullptr).Go();
}

RunResult RunExtraction(const RunOptions& options, RunHost& host, RunWindow& window) {
    return Run(options, host, &window).Go();
}

}  // namespace mervola
