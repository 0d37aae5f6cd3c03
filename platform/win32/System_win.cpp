/*
 * The Windows side of the platform layer: clock, error texts, console output, stop signals,
 * file-name rules and the settings folder. PrintOut and PrintErr flush the matching C stream, then
 * write to the raw handle through Print, which picks the encoding by what the handle is. Console
 * events and SIGINT raise one shared flag that StopSignalled reads. WatchStopSignals clears that
 * flag, so it has to run before the work that is to be stopped.
 */
#include "platform/System.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include "platform/Codepage.h"
#include "platform/win32/WinApi.h"
#include "platform/win32/WinText.h"

namespace mervola::sys {

LocalTime Now() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::string ErrorText(int number) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
    // argument, hence the cast of a pointer to a pointer; LocalFree must release it.
    // IGNORE_INSERTS leaves marks such as %1 in place, since no arguments are passed.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(number), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (n == 0 || buffer == nullptr) return "error " + std::to_string(number);
    std::wstring text(buffer, n);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return win::Narrow(text);
}

namespace {

bool IsConsole(HANDLE h) {
    DWORD mode;
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

// UTF-16 to a console, whatever its code page; CP932 bytes to a file or pipe.
bool Print(DWORD which, const std::string& utf8) {
    const HANDLE h = ::GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE || utf8.empty()) return true;
    if (IsConsole(h)) {
        const std::wstring wide = win::Widen(utf8);
        const wchar_t* data = wide.data();
        std::size_t left = wide.size();
        while (left > 0) {
            DWORD done = 0;
            // A call may take only part of the text, so the loop goes on from where it stopped.
            // Nothing written counts as failure, else the loop might never end.
            if (!::WriteConsoleW(h, data, static_cast<DWORD>(left), &done, nullptr) || done == 0)
                return false;
            data += done;
            left -= done;
        }
        return true;
    }
    const std::string bytes = cp932::FromUtf8(utf8);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        DWORD done = 0;
        if (!::WriteFile(h, data, static_cast<DWORD>(left), &done, nullptr) || done == 0)
            return false;
        data += done;
        left -= done;
    }
    return true;
}

// Atomic because Windows runs the console handler on a thread of its own while the run polls the
// flag.
std::atomic<bool> g_stop_signalled{false};

// How long the console's closing waits for the run to close its log; Windows
// ends the process a few seconds after the event in any case.
constexpr DWORD kCloseGraceMs = 4000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            g_stop_signalled = true;
            return TRUE;
        case CTRL_CLOSE_EVENT:
            g_stop_signalled = true;
            ::Sleep(kCloseGraceMs);  // the process ends when main returns, or after this
            return TRUE;
        default:
            return FALSE;
    }
}

// The C runtime's SIGINT (raise, and Ctrl+C where no console handler took it).
extern "C" void OnInterruptSignal(int) { g_stop_signalled = true; }

}  // namespace

bool PrintOut(const std::string& utf8) {
    // Text still buffered in the C stream must go out first, or it would appear after this write,
    // which bypasses the buffer. A failed flush does not stop the print but makes the result
    // false.
    const bool flushed = std::fflush(stdout) == 0;
    return Print(STD_OUTPUT_HANDLE, utf8) && flushed;
}

bool PrintErr(const std::string& utf8) {
    const bool flushed = std::fflush(stderr) == 0;
    return Print(STD_ERROR_HANDLE, utf8) && flushed;
}

void WatchStopSignals() {
    g_stop_signalled = false;
    // The static registers the handler once however often this is called; each further
    // registration would add another entry to the process's list.
    static const bool installed = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    (void)installed;
    std::signal(SIGINT, OnInterruptSignal);
}

bool StopSignalled() { return g_stop_signalled; }

bool IsExistsError(int number) {
    return number == ERROR_FILE_EXISTS || number == ERROR_ALREADY_EXISTS;
}

bool IsDeviceName(std::string_view name) { return IsWindowsDeviceName(name); }

std::string StoredName(std::string_view name) { return WindowsStoredName(name); }

std::string FileNameKey(std::string_view name) { return FoldedFileNameKey(name); }

// The folding NTFS does with its upper-case table, as near as the API gives it.
std::string UpperCased(std::string_view utf8) {
    const std::wstring wide = win::Widen(utf8);
    if (wide.empty()) return {};
    const int len = static_cast<int>(wide.size());
    // This call only measures the result. The invariant locale keeps the folding independent of
    // the user's settings; if measuring fails, the text comes back unfolded.
    const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), len,
                                  nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) return win::Narrow(wide);
    std::wstring upper(static_cast<std::size_t>(n), L'\0');
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), len, upper.data(), n,
                    nullptr, nullptr, 0);
    return win::Narrow(upper);
}

// Nothing is raised here; the figure is so large that the caller's own bound decides. With 4
// workers, MostUnnamedOpen clamps 16777216 - 64 - 8 to 256.
std::int64_t RaiseOpenFileLimit() { return std::int64_t{1} << 24; }

bool StderrIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

std::string SettingsDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A truncated path returns the full buffer size, so only a smaller value means that it
        // fitted; otherwise the buffer doubles, 260 to 520 and on.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos) return {};
    path.resize(sep);
    // A drive root ("C:") gets its separator back from AppDir, never doubled.
    return win::Narrow(path);
}

}  // namespace mervola::sys
