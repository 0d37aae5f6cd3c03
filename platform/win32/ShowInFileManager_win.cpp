// Explorer with the file selected: the shell's SHOpenFolderAndSelectItems,
// else explorer.exe /select, (a file of its own, so that only the windows
// link the shell).
#include "platform/System.h"

#include "platform/win32/WinApi.h"

#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/WinText.h"

namespace mervola::sys {

namespace {

// The shell's parsing calls expect backslashes: C:/a/b becomes C:\a\b.
std::wstring WindowsPath(const std::string& path) {
    std::wstring wide = win::Widen(path);
    for (wchar_t& ch : wide)
        if (ch == L'/') ch = L'\\';
    return wide;
}

bool ShellOpen(const std::string& path) {
    const auto opened = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        nullptr, L"open", WindowsPath(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success and an error code otherwise.
    return opened > 32;
}

}  // namespace

bool ShowInFileManager(const std::string& path) {
    const std::wstring wide = WindowsPath(path);
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(::SHParseDisplayName(wide.c_str(), nullptr, &item, 0, nullptr))) {
        // With a count of 0 the shell opens the parent of item and selects item in it. On failure
        // control falls through to explorer.exe.
        const HRESULT shown = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ::CoTaskMemFree(item);
        if (SUCCEEDED(shown)) return true;
    }
    // The quotes keep a path with spaces or commas in one piece.
    const std::wstring args = L"/select,\"" + wide + L"\"";
    const auto started = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", L"explorer.exe", args.c_str(), nullptr, SW_SHOWNORMAL));
    // True only says that explorer.exe was started, not that it found the file.
    return started > 32;
}

bool OpenFolder(const std::string& folder) { return ShellOpen(folder); }

bool OpenFile(const std::string& file) { return ShellOpen(file); }

}  // namespace mervola::sys
