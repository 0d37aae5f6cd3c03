// What a run shows and asks while it goes: the window (f_main) or the command
// line. The run calls these in the order the window shows them.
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

class RunHost {
public:
    // A modal box; the first button is the default one. "\r" in text is a line break.
    virtual Answer Ask(const std::string& text, Buttons buttons, Icon icon,
                       const std::string& title) = 0;
    Answer Tell(const std::string& text) { return Ask(text, Buttons::Ok, Icon::None, kAppTitle); }

    // kekka_list.
    virtual void ClearList() = 0;
    virtual void AddListLine(const std::string& line) = 0;
    // A line that names an extracted file (its full path), for a window that can show it.
    virtual void AddListLineForFile(const std::string& line, const std::string& path) {
        (void)path;
        AddListLine(line);
    }

    // status_l; repaint: drawn now, without waiting for the event loop.
    virtual void SetStatus(const std::string& text, bool repaint) = 0;
    // ProgressBar1: the range 0 to max, and a value drawn now.
    virtual void SetProgressRange(std::int64_t max) = 0;
    virtual void ShowProgress(std::int64_t value) = 0;

    // start_b's caption: 中止 while running, 抽出開始 otherwise; and whether it can be pressed.
    virtual void ShowRunning(bool running) = 0;
    virtual void EnableStart(bool on) = 0;
    // LockSettings / UnlockSettings: the controls that must not change during a run.
    virtual void LockSettings(bool locked) = 0;

    // Lets pending events run (clicks, repaints, close requests). Called once
    // after every file of the folder.
    virtual void Yield() = 0;
    // Lets the window repaint while the run waits; a click is only recorded.
    virtual void KeepAlive() {}
    // Whether a stop was requested since the last ClearStopRequest.
    virtual bool StopRequested() = 0;
    virtual void ClearStopRequest() = 0;

    // The run completed: the settings are saved now (the window), before the
    // settings are unlocked and the completion box.
    virtual void Completed() {}

protected:
    ~RunHost() = default;
};

}  // namespace mervola
