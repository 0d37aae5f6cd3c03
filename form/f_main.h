// f_main: the one window of the tool, as the engine sees it. It owns the
// RunState, the run's log (file 3) and the mail file being read (file 1);
// the controls themselves live behind the Window interface.
#pragma once

#include <string>

#include "run/RunState.h"
#include "platform/MailReader.h"
#include "platform/TextWriter.h"
#include "form/Window.h"

namespace mervola {

// Failed: the log could not be written and the run ended as an abort does.
enum class RunOutcome { None, NotStarted, Completed, Aborted, Failed };

class FMain : public WindowEvents {
public:
    explicit FMain(Window& window);
    FMain(const FMain&) = delete;
    FMain& operator=(const FMain&) = delete;

    Window& ui;
    RunState st;

    // File 3, the run's log, with the first failure of a write (0 while none).
    TextWriter log;
    std::string log_path;
    int log_failure = 0;

    // File 1, the mail being read.
    MailReader mail;

    // How the last click on start_b ended (for the command line's exit status).
    RunOutcome last_run = RunOutcome::None;

    // The command line reads and writes no settings file.
    bool uses_settings_file = true;

    // The window's load, before it is first shown.
    void Load();

    void OnActivate() override;
    bool OnCloseRequest() override;
    void OnStartClick() override;
    void OnEndClick() override;
    void OnFolderButtonClick() override;

private:
    bool warned_ = false;
};

}  // namespace mervola
