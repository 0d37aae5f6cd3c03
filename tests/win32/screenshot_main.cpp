// mervola_screenshot PROGRAM PNG: starts Mervola.exe, answers its start-up
// boxes with OK as a user would, and saves a picture of the window.
#include <objbase.h>

#include <cstdio>
#include <string>

#include "platform/win32/WinApi.h"
#include "tests/win32/WindowShot.h"

namespace {

struct Found {
    DWORD pid;
    HWND main = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK Visit(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid != f->pid || !::IsWindowVisible(h)) return TRUE;
    wchar_t cls[64] = {};
    ::GetClassNameW(h, cls, 64);
    if (std::wstring(cls) == L"#32770") f->box = h;
    if (std::wstring(cls) == L"MervolaMainWindow") f->main = h;
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mervola_screenshot PROGRAM PNG\n");
        return 2;
    }
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi)) {
        std::fprintf(stderr, "cannot start the program (%lu)\n", ::GetLastError());
        return 1;
    }
    // The settings box (when no settings file is there yet), the window, then
    // the virus warning: every box gets its OK until the window stands alone.
    HWND main = nullptr;
    bool warned = false;
    for (int i = 0; i < 300 && !(main && warned); ++i) {
        Found f{pi.dwProcessId};
        ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&f));
        if (f.box) {
            if (f.main) warned = true;
            ::PostMessageW(f.box, WM_COMMAND, IDOK, 0);
        }
        main = f.main;
        ::Sleep(100);
    }
    int status = 1;
    if (main) {
        ::Sleep(500);
        ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ::Sleep(300);
        status = mervola::test::SaveWindowPng(main, argv[2]) ? 0 : 1;
        ::PostMessageW(main, WM_CLOSE, 0, 0);
    } else {
        std::fprintf(stderr, "the window did not appear\n");
    }
    if (::WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return status;
}
