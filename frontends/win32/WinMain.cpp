// Mervola.exe: the engine's f_main in a Win32 window.
#include "platform/win32/WinApi.h"

#include <commctrl.h>
#include <objbase.h>

#include "form/f_main.h"
#include "frontends/win32/Win32Window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The shell's folder picker needs a single-threaded apartment.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    int code = 0;
    {
        mervola::Win32Window window;
        mervola::FMain form(window);
        form.Load();  // the settings box, if any, comes before the window
        window.Show(show_command);
        code = window.Run();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return code;
}
