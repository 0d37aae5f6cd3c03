#include "frontends/console/CliMain.h"

#include "form/f_main.h"
#include "mail/B64Table.h"
#include "platform/System.h"
#include "frontends/console/CliOptions.h"
#include "frontends/console/ConsoleWindow.h"

namespace mervola {

namespace {

Ctl ExtensionOption(const std::string& ext) {
    if (ext == "txt") return Ctl::txt_o;
    if (ext == "alm") return Ctl::alm_o;
    return Ctl::eml_o;
}

Ctl ThresholdOption(int percent) {
    switch (percent) {
        case 0: return Ctl::s0_o;
        case 60: return Ctl::s60_o;
        case 70: return Ctl::s70_o;
        default: return Ctl::s50_o;
    }
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    const std::optional<CliOptions> options = ParseCliOptions(args);
    if (!options) {
        sys::PrintErr(kCliUsage);
        return kExitUsage;
    }
    ConsoleWindow window(options->assume_yes);
    FMain f(window);
    f.uses_settings_file = false;
    BuildB64Table(f.st.b64_table);
    window.Select(ExtensionOption(options->extension));
    window.Select(options->rule == "TM" ? Ctl::tm_o : Ctl::mt_o);
    window.Select(ThresholdOption(options->check_percent));
    window.SetComboIndex(options->report_level);
    window.SetCaption(Ctl::in_fld_n, options->folder);

    window.CatchInterrupt();
    f.OnStartClick();
    switch (f.last_run) {
        case RunOutcome::Completed: return kExitCompleted;
        case RunOutcome::Aborted: return kExitStopped;
        default: return kExitNotStarted;
    }
}

}  // namespace mervola
