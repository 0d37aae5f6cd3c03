/*
 * Carries a run's output to the console and its stop requests back to the run. List lines, boxes
 * and the progress line share one terminal, so the progress line is ended before other text is
 * printed. Yield gathers a stop signal or a failed write into stop_, which stays set and which
 * TakeStopRequest reports.
 */
#include "frontends/console/ConsoleHost.h"

#include "run/RunHost.h"
#include "platform/System.h"
#include "text/VisibleText.h"

namespace mervola {

namespace {

// Text from the mail reaches the terminal only with its control characters
// made visible; a box's "\r" stays a line break.
std::string ForConsole(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = text.find('\r', start);
        // Without a further "\r", cr - start is a huge count that substr cuts to the rest.
        // "a\r\nb\rc" comes out as three lines.
        out += VisibleControls(std::string_view(text).substr(start, cr - start));
        if (cr == std::string::npos) return out;
        out += '\n';
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') ++start;
    }
}

}  // namespace

ConsoleHost::ConsoleHost(bool assume_yes)
    : assume_yes_(assume_yes), terminal_(sys::StderrIsTerminal()) {}

ConsoleHost::~ConsoleHost() { EndProgressLine(); }

void ConsoleHost::CatchStopSignals() { sys::WatchStopSignals(); }

void ConsoleHost::Yield() {
    // Output that can no longer be written stops the run just as a signal does.
    if (sys::StopSignalled() || output_failed_) stop_ = true;
}

void ConsoleHost::EndProgressLine() {
    if (!progress_shown_) return;
    sys::PrintErr("\n");
    progress_shown_ = false;
}

void ConsoleHost::ShowProgressLine() {
    if (!terminal_) return;
    // "\r" goes back to the start of the line, and "\x1b[K" clears what a longer earlier text left
    // behind.
    sys::PrintErr("\r" + ForConsole(status_) + " " + std::to_string(progress_) + "/" +
                  std::to_string(progress_max_) + "\x1b[K");
    progress_shown_ = true;
}

void ConsoleHost::AddListLine(const std::string& line) {
    // Printed, not kept: a long run would otherwise hold every line.
    EndProgressLine();
    if (output_failed_) return;
    if (!sys::PrintOut(ForConsole(line) + "\n")) output_failed_ = true;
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
    sys::PrintErr(ForConsole(text) + "\n");
    if (buttons == Buttons::Ok) return Answer::Ok;
    // A Yes given because of a stop does not count as declined, and neither does an Ok box.
    if (assume_yes_ || stop_) return Answer::Yes;
    declined_ = true;
    return Answer::No;
}

}  // namespace mervola
