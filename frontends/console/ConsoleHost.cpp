#include "frontends/console/ConsoleHost.h"

#include <csignal>

#include "run/RunHost.h"
#include "platform/System.h"

namespace mervola {

namespace {

volatile std::sig_atomic_t g_stop_signalled = 0;

extern "C" void OnStopSignal(int) { g_stop_signalled = 1; }

}  // namespace

ConsoleHost::ConsoleHost(bool assume_yes)
    : assume_yes_(assume_yes), terminal_(sys::StderrIsTerminal()) {}

ConsoleHost::~ConsoleHost() { EndProgressLine(); }

void ConsoleHost::CatchStopSignals() {
    g_stop_signalled = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, OnStopSignal);
#endif
#ifdef SIGPIPE
    // A reader that quits early makes the next write fail; that is handled there.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void ConsoleHost::Yield() {
    if (g_stop_signalled != 0 || output_failed_) stop_ = true;
}

bool ConsoleHost::StopRequested() { return stop_; }

void ConsoleHost::EndProgressLine() {
    if (!progress_shown_) return;
    sys::PrintErr("\n");
    progress_shown_ = false;
}

void ConsoleHost::ShowProgressLine() {
    if (!terminal_) return;
    sys::PrintErr("\r" + status_ + " " + std::to_string(progress_) + "/" +
                  std::to_string(progress_max_) + "\x1b[K");
    progress_shown_ = true;
}

void ConsoleHost::AddListLine(const std::string& line) {
    // Printed, not kept: a long run would otherwise hold every line.
    EndProgressLine();
    if (output_failed_) return;
    if (!sys::PrintOut(line + "\n")) output_failed_ = true;
}

void ConsoleHost::SetStatus(const std::string& text, bool repaint) {
    status_ = text;
    if (repaint) ShowProgressLine();
}

void ConsoleHost::ShowProgress(std::int64_t value) {
    progress_ = value;
    ShowProgressLine();
}

Answer ConsoleHost::Ask(const std::string& text, Buttons buttons, Icon, const std::string&) {
    EndProgressLine();
    sys::PrintErr(WithLineBreaks(text) + "\n");
    if (buttons == Buttons::Ok) return Answer::Ok;
    return (assume_yes_ || StopRequested()) ? Answer::Yes : Answer::No;
}

}  // namespace mervola
