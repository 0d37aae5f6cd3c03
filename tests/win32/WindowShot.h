// Pictures of a window as the screen shows it, saved as PNG (for the README's
// screenshot and for looking at a window test's failure).
#pragma once

#include <string>

#include "platform/win32/WinApi.h"

namespace mervola::test {

// The window's rectangle, frame included, copied from the screen. Returns
// false when the picture could not be made.
bool SaveWindowPng(HWND window, const std::wstring& png_path);

}  // namespace mervola::test
