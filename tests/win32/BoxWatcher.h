// Answers the dialogs of the thread under test as a user would: a CBT hook sees
// every message box (and the folder picker) when it is activated, records it
// and answers it with the next scripted button.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/WinApi.h"

namespace mervola::test {

struct SeenBox {
    std::string title;
    std::string text;        // the box's message: its first static text
    std::vector<std::string> statics;  // every static text of the dialog
    bool owner_visible;      // whether the program's window was showing then
    std::string start_caption;  // start_b's caption at that moment
};

class BoxWatcher {
public:
    // main: the program's window (may be hidden at first); start_b: its start button.
    BoxWatcher(HWND main, HWND start_b);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // The button for each coming dialog, in order (IDOK, IDYES, IDNO, IDCANCEL,
    // or kEscapeKey for the Escape key); a dialog beyond the script gets IDOK.
    static constexpr int kEscapeKey = -1;
    void Answer(std::vector<int> buttons) { answers_.assign(buttons.begin(), buttons.end()); }
    // Called while a dialog is up, before it is answered.
    std::function<void(HWND dialog)> on_dialog;
    // Time a user takes before answering: the folder picker fills its tree
    // (and shows the preselection) after it is activated.
    unsigned answer_delay_ms = 0;
    // With a delay: the answer waits further, looked at every 50 ms for up to
    // 10 s, until ready(dialog) holds (a user waits for the picker to show the
    // folder; how long that takes depends on the shell, not on the program).
    std::function<bool(HWND dialog)> ready;

    const std::vector<SeenBox>& Seen() const { return seen_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp);
    static void CALLBACK Later(HWND, UINT, UINT_PTR id, DWORD);
    void OnActivate(HWND dialog);

    HWND main_;
    HWND start_b_;
    HHOOK hook_ = nullptr;
    std::deque<int> answers_;
    std::vector<SeenBox> seen_;
    std::vector<HWND> answered_;
    HWND pending_dialog_ = nullptr;
    int pending_button_ = 0;
    ULONGLONG pending_deadline_ = 0;
};

// Runs the thread's messages until done() holds or timeout_ms pass; a WM_QUIT
// is taken out of the queue and reported through quit.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000, bool* quit = nullptr);

}  // namespace mervola::test
