/*
 * Turns the command line into one extraction run and the run's result into an exit status. Help
 * and version are answered before a folder is looked at; otherwise the folder is checked first,
 * and only then is a ConsoleHost made and passed to the run. Afterwards the host's own flags are
 * read before the run's outcome, because they know of failures on the console side.
 */
#include "frontends/console/CliMain.h"

#include "Version.h"
#include "frontends/console/CliOptions.h"
#include "frontends/console/ConsoleHost.h"
#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/System.h"
#include "run/RunExtraction.h"
#include "text/VisibleText.h"

namespace mervola {

namespace {

RunOptions ToRunOptions(const CliOptions& o) {
    RunOptions r;
    r.mail_folder = o.folder;
    r.extension = o.extension;
    r.rule_mt = o.rule == "MT";
    r.report_level = o.report_level;
    r.check_percent = o.check_percent;
    r.extended = o.extended;
    // 0 means that --jobs was not given; the parser itself accepts only 1 to 1024.
    r.jobs = o.jobs > 0 ? o.jobs : DefaultJobs();
    return r;
}

const char* const kHelpHint = "使い方は mervola-cli --help で表示します / see mervola-cli --help\n";

// A folder that is not there (or is a file) is said so with the OS's reason;
// the run itself would only say that it holds no mail.
bool FolderIsThere(const std::string& folder) {
    if (folder::IsFolder(folder)) return true;
    std::string reason = "not a folder";
    try {
        // The listing is wanted only for its Failure, whose number yields the OS's text; if it
        // succeeds, the first reason stands.
        folder::ListFolder(folder, "*");
    } catch (const Failure& e) {
        reason = sys::ErrorText(e.Number());
    }
    sys::PrintErr("mervola-cli: " + VisibleControls(folder) + ": メールフォルダがありません / no such folder (" +
                  reason + ")\n");
    return false;
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    std::string why;
    const std::optional<CliOptions> options = ParseCliOptions(args, &why);
    if (!options) {
        sys::PrintErr("mervola-cli: " + VisibleControls(why) + "\n" + kHelpHint);
        return kExitUsage;
    }
    if (options->help) return sys::PrintOut(kCliUsage) ? kExitCompleted : kExitNotStarted;
    if (options->version)
        return sys::PrintOut(std::string("mervola-cli ") + MERVOLA_VERSION + "\n") ? kExitCompleted
                                                                                    : kExitNotStarted;

    if (!FolderIsThere(options->folder)) return kExitNotStarted;

    ConsoleHost host(options->assume_yes);
    // Comes before the run, so that a Ctrl+C early in it already counts as a stop request.
    host.CatchStopSignals();
    const RunResult result = RunExtraction(ToRunOptions(*options), host);
    if (host.Declined())
        sys::PrintErr("mervola-cli: --yes を付けると既存の出力フォルダに書き込みます / --yes writes "
                      "into the existing output folder\n");
    // Tested before the outcome: a failed write also makes the host ask for a stop, which could
    // otherwise end as kExitStopped.
    if (host.OutputFailed()) {
        sys::PrintErr("標準出力に書き込めません。/ standard output could not be written.\n");
        return kExitNotStarted;
    }
    switch (result.outcome) {
        case RunOutcome::Completed:
            return result.error_lines > 0 ? kExitErrorLines : kExitCompleted;
        case RunOutcome::Aborted:
            return kExitStopped;
        default:
            return kExitNotStarted;
    }
}

}  // namespace mervola
