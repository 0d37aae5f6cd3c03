// f_main: the one window of the tool, as the engine sees it: its events, the
// options read from its controls when start_b is pressed, and what a run
// shows in it (RunHost, RunWindow). The controls themselves live behind Window.
#pragma once

#include <string>

#include "form/PaintThrottle.h"
#include "form/Window.h"
#include "run/RunExtraction.h"
#include "run/RunHost.h"
#include "run/RunOptions.h"

namespace mervola {

class FMain : public WindowEvents, public RunHost, public RunWindow {
public:
    explicit FMain(Window& window);
    FMain(const FMain&) = delete;
    FMain& operator=(const FMain&) = delete;

    Window& ui;

    // How the last run ended, and its counts.
    RunResult last_run;

    // The command line and the tests read and write no settings file.
    bool uses_settings_file = true;
    // Mails scanned at once.
    int jobs;

    // The window's load, before it is first shown.
    void Load();

    // The run's options as the controls give them now.
    RunOptions ReadOptions() const;

    // WindowEvents
    void OnActivate() override;
    bool OnCloseRequest() override;
    void OnStartClick() override;
    void OnEndClick() override;
    void OnFolderButtonClick() override;
    bool CanOpenResults() const override { return !output_folder_.empty(); }
    void OnOpenOutputFolder() override;
    void OnOpenLog() override;
    void OnShowFile(const std::string& path) override;

    // How the desktop opens a folder and a file, and shows a file in its
    // folder (false: it could not).
    bool (*open_folder)(const std::string& folder);
    bool (*open_file)(const std::string& file);
    bool (*show_file)(const std::string& file);

    // RunHost
    Answer Ask(const std::string& text, Buttons buttons, Icon icon,
               const std::string& title) override;
    void AddListLine(const std::string& line) override;
    void AddListLineForFile(const std::string& line, const std::string& path) override;
    void SetStatus(const std::string& text, bool repaint) override;
    void SetProgressRange(std::int64_t max) override;
    void ShowProgress(std::int64_t value) override;
    void Yield() override;
    void KeepAlive() override;
    bool TakeStopRequest() override;
    // Whether a stop was asked for and not yet taken by the run.
    bool StopRequested() const { return abort_requested_; }

    // RunWindow
    void RunStarted(const std::string& output_folder, const std::string& log_file) override;
    void StopClosed() override;
    void RunEnded() override;
    void KeepSettings() override;
    void UnlockSettings() override;

private:
    bool warned_ = false;
    bool abort_requested_ = false;
    PaintThrottle keep_alive_;
    // Where the last run wrote.
    std::string output_folder_;
    std::string log_file_;
};

void LockSettings(FMain& f);
void UnlockSettings(FMain& f);

}  // namespace mervola
