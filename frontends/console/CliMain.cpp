#include "frontends/console/CliMain.h"

#include "Version.h"
#include "frontends/console/CliOptions.h"
#include "frontends/console/ConsoleHost.h"
#include "platform/System.h"
#include "run/RunExtraction.h"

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
    r.jobs = o.jobs > 0 ? o.jobs : DefaultJobs();
    return r;
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    const std::optional<CliOptions> options = ParseCliOptions(args);
    if (!options) {
        sys::PrintErr(kCliUsage);
        return kExitUsage;
    }
    if (options->help) return sys::PrintOut(kCliUsage) ? kExitCompleted : kExitNotStarted;
    if (options->version)
        return sys::PrintOut(std::string("mervola-cli ") + MERVOLA_VERSION + "\n") ? kExitCompleted
                                                                                    : kExitNotStarted;

    ConsoleHost host(options->assume_yes);
    host.CatchStopSignals();
    const RunResult result = RunExtraction(ToRunOptions(*options), host);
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
