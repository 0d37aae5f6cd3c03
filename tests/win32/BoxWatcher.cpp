/*
 * Watches the dialogs that one thread opens, records what each shows and answers it from a script.
 * The hook calls OnActivate, which stores a SeenBox, picks the button and either posts the answer
 * at once or hands it to the timer callback Later. Both callbacks are static and reach the object
 * through current, so one watcher may exist at a time. Posted answers and timers need a running
 * message loop, either the dialog's own or PumpUntil.
 */
#include "tests/win32/BoxWatcher.h"

#include "platform/win32/WinText.h"

namespace mervola::test {

namespace {

// Set by the constructor and cleared by the destructor; Hook and Later check it for null before
// use.
BoxWatcher* current = nullptr;

constexpr unsigned kReadyPollMs = 50;
constexpr ULONGLONG kReadyWaitMs = 10000;

std::string TextOf(HWND h) {
    wchar_t buffer[2048] = {};
    ::GetWindowTextW(h, buffer, 2048);
    return win::Narrow(buffer);
}

BOOL CALLBACK CollectStatics(HWND child, LPARAM lp) {
    wchar_t cls[16] = {};
    ::GetClassNameW(child, cls, 16);
    auto* texts = reinterpret_cast<std::vector<std::string>*>(lp);
    // Window class names ignore case, so the comparison must too.
    if (::lstrcmpiW(cls, L"STATIC") == 0) {
        const std::string text = TextOf(child);
        if (!text.empty()) texts->push_back(text);
    }
    return TRUE;
}

}  // namespace

BoxWatcher::BoxWatcher(HWND main, HWND start_b) : main_(main), start_b_(start_b) {
    current = this;
    // Limited to the calling thread, so the watcher must be created on the thread that opens the
    // dialogs.
    hook_ = ::SetWindowsHookExW(WH_CBT, Hook, nullptr, ::GetCurrentThreadId());
}

BoxWatcher::~BoxWatcher() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    current = nullptr;
}

LRESULT CALLBACK BoxWatcher::Hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE && current) {
        const HWND h = reinterpret_cast<HWND>(wp);
        wchar_t cls[16] = {};
        ::GetClassNameW(h, cls, 16);
        // #32770 is the system's class for dialogs, message boxes included.
        if (std::wstring(cls) == L"#32770") current->OnActivate(h);
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

void BoxWatcher::OnActivate(HWND dialog) {
    // A dialog is activated again when a box above it closes: record it once.
    for (HWND seen : answered_)
        if (seen == dialog) return;
    answered_.push_back(dialog);
    SeenBox box;
    box.title = TextOf(dialog);
    ::EnumChildWindows(dialog, CollectStatics, reinterpret_cast<LPARAM>(&box.statics));
    // A message box's text control has the id 0xFFFF.
    if (const HWND message = ::GetDlgItem(dialog, 0xFFFF)) box.text = TextOf(message);
    if (box.text.empty() && !box.statics.empty()) box.text = box.statics.front();
    box.owner_visible = ::IsWindow(main_) && ::IsWindowVisible(main_);
    box.start_caption = ::IsWindow(start_b_) ? TextOf(start_b_) : "";
    seen_.push_back(box);
    // Runs before the script is read, so the callback can still call Answer for this very dialog.
    if (on_dialog) on_dialog(dialog);
    int button = IDOK;
    if (!answers_.empty()) {
        button = answers_.front();
        answers_.pop_front();
    }
    if (button == kEscapeKey) {
        // As typed: to the box's focused button, through its message loop.
        const HWND yes = ::GetDlgItem(dialog, IDYES);
        ::PostMessageW(yes ? yes : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
        return;
    }
    // The answer is posted, not sent: the dialog is still being activated and must return to its
    // message loop first.
    if (answer_delay_ms == 0) {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return;
    }
    pending_dialog_ = dialog;
    pending_button_ = button;
    // Counted from activation: a delay of 500 ms gives up on ready after 10500 ms and answers
    // anyway.
    pending_deadline_ = ::GetTickCount64() + answer_delay_ms + kReadyWaitMs;
    ::SetTimer(nullptr, 0, answer_delay_ms, Later);
}

void CALLBACK BoxWatcher::Later(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    if (!current || !current->pending_dialog_) return;
    const HWND dialog = current->pending_dialog_;
    if (current->ready && ::IsWindow(dialog) && !current->ready(dialog) &&
        ::GetTickCount64() < current->pending_deadline_) {
        ::SetTimer(nullptr, 0, kReadyPollMs, Later);
        return;
    }
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(current->pending_button_, BN_CLICKED), 0);
    current->pending_dialog_ = nullptr;
}

bool PumpUntil(const std::function<bool()>& done, int timeout_ms, bool* quit) {
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    while (!done()) {
        if (::GetTickCount64() > end) return false;
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            // The wait ends after 20 ms even without input, so done() and the time limit are
            // looked at again.
            continue;
        }
        if (msg.message == WM_QUIT) {
            if (quit) *quit = true;
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace mervola::test
