// What a run shows and asks while it goes: in a window or on the command
// line. The run calls these in the order a window shows them.
#pragma once

#include <cstdint>
#include <string>

namespace mervola {

enum class Buttons { Ok, YesNo };
enum class Icon { None, Information };
enum class Answer { Ok, Yes, No };

// Titles of the boxes.
inline const std::string kAppTitle = "Mervola";
inline const std::string kCompletionTitle =
    "\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000";

// A box text for toolkits that break lines at "\n": every "\r" (or "\r\n") becomes "\n".
inline std::string WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return out;
}

// The last handler's text: a failure nothing below expected (out of memory, a
// fault of the program) is said once, and the program ends with status 1.
inline constexpr int kExitUnexpected = 1;
inline std::string UnexpectedErrorText(const std::string& what) {
    return "予期しないエラーのため終了します。" + (what.empty() ? std::string() : "\r" + what);
}

// What every run's host does: boxes, the result list, the status and the
// progress, and the user's stop request.
class RunHost {
public:
    // A modal box; the first button is the default one. "\r" in text is a line break.
    virtual Answer Ask(const std::string& text, Buttons buttons, Icon icon,
                       const std::string& title) = 0;
    Answer Tell(const std::string& text) { return Ask(text, Buttons::Ok, Icon::None, kAppTitle); }

    // The result list: a line appended.
    virtual void AddListLine(const std::string& line) = 0;
    // A line that names an extracted file (its full path), for a window that can show it.
    virtual void AddListLineForFile(const std::string& line, const std::string& path) {
        (void)path;
        AddListLine(line);
    }

    // The status line; repaint: shown now, without waiting for the event loop.
    virtual void SetStatus(const std::string& text, bool repaint) = 0;
    // The progress: the range 0 to max, and a value shown now.
    virtual void SetProgressRange(std::int64_t max) = 0;
    virtual void ShowProgress(std::int64_t value) = 0;

    // Lets pending events run (clicks, repaints, close requests). Called once
    // after every file of the folder.
    virtual void Yield() = 0;
    // Lets the display repaint while the run waits; a stop is only recorded.
    virtual void KeepAlive() {}
    // Whether the user asked the run to stop since the last call; the request
    // is taken by the call.
    virtual bool TakeStopRequest() = 0;

protected:
    ~RunHost() = default;
};

// What only a window shows of a run: its buttons and settings as the run goes.
class RunWindow {
public:
    // A run begins, writing into output_folder and log_file: the list is
    // emptied for its lines, the start button becomes the stop button, and
    // the settings are locked.
    virtual void RunStarted(const std::string& output_folder, const std::string& log_file) = 0;
    // The mails are read: the window offers no stop for what is left of the run.
    virtual void StopClosed() = 0;
    // The run is over: the start button starts a run again.
    virtual void RunEnded() = 0;
    // The run completed: the settings it used are kept for the next start.
    virtual void KeepSettings() = 0;
    // The settings can be changed again.
    virtual void UnlockSettings() = 0;

protected:
    ~RunWindow() = default;
};

}  // namespace mervola
