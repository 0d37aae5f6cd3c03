/*
 * Shows a MemoryWindow's list, boxes and progress on the console, and turns Ctrl+C into a click on
 * start_b. The signal handler only sets a flag; the click is made at the next Yield, in the
 * program's normal flow.
 */
#include "frontends/console/ConsoleWindow.h"

#include <csignal>
#include <cstdio>

#include "platform/System.h"

namespace mervola {

namespace {

// A signal handler may portably write only such a type.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

std::string FormatFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    return buf;
}

}  // namespace

ConsoleWindow::ConsoleWindow(bool assume_yes)
    : assume_yes_(assume_yes), terminal_(sys::StderrIsTerminal()) {}

ConsoleWindow::~ConsoleWindow() { EndProgressLine(); }

void ConsoleWindow::CatchInterrupt() {
    // Forgets an interrupt noted for an earlier window, since the flag is shared by the whole
    // program.
    g_interrupted = 0;
    std::signal(SIGINT, OnInterrupt);
}

void ConsoleWindow::EndProgressLine() {
    if (!progress_shown_) return;
    sys::PrintErr("\n");
    progress_shown_ = false;
}

void ConsoleWindow::ListAdd(const std::string& item) {
    // Printed, not kept: a long run would otherwise hold every line.
    EndProgressLine();
    sys::PrintOut(item + "\n");
}

void ConsoleWindow::Repaint(Ctl c) {
    // The status and the bar share one line, so a repaint of either redraws both.
    if (!terminal_ || (c != Ctl::status_l && c != Ctl::ProgressBar1)) return;
    sys::PrintErr("\r" + Caption(Ctl::status_l) + " " + FormatFloat(ProgressValue()) + "/" +
                  FormatFloat(ProgressMax()) + "\x1b[K");
    progress_shown_ = true;
}

Answer ConsoleWindow::MessageBox(const std::string& text, Buttons buttons, Icon,
                                 const std::string&) {
    EndProgressLine();
    sys::PrintErr(WithLineBreaks(text) + "\n");
    if (buttons == Buttons::Ok) return Answer::Ok;
    return (assume_yes_ || stop_delivered_) ? Answer::Yes : Answer::No;
}

void ConsoleWindow::Yield() {
    if (g_interrupted && !stop_delivered_ && Events()) {
        // Set before the click, so that a Yield inside the handler does not click again and a
        // question it asks is answered Yes.
        stop_delivered_ = true;
        Events()->OnStartClick();
    }
}

}  // namespace mervola
