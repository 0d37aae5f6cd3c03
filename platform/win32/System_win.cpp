#include "platform/System.h"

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
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    if (utf8.empty()) return true;
    if (IsConsole(h)) {
        const std::wstring wide = win::Widen(utf8);
        DWORD done = 0;
        return ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr) != 0;
    }
    const std::string bytes = cp932::FromUtf8(utf8);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        DWORD done = 0;
        if (!::WriteFile(h, data, static_cast<DWORD>(left), &done, nullptr) || done == 0) return false;
        data += done;
        left -= done;
    }
    return true;
}

}  // namespace

bool PrintOut(const std::string& utf8) {
    std::fflush(stdout);
    return Print(STD_OUTPUT_HANDLE, utf8);
}

bool PrintErr(const std::string& utf8) {
    std::fflush(stderr);
    return Print(STD_ERROR_HANDLE, utf8);
}

bool StderrIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

std::string SettingsDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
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
