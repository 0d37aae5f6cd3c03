// The errors that mean "the file system cannot take this name", for every
// call that makes a name (create, rename): the engine gives such a file
// another name.
#pragma once

#include <string>

#include "platform/System.h"
#include "platform/win32/WinApi.h"

namespace mervola::win {

inline bool IsBadNameError(DWORD err) {
    return err == ERROR_INVALID_NAME || err == ERROR_FILENAME_EXCED_RANGE ||
           err == ERROR_BAD_PATHNAME || err == ERROR_DIRECTORY;
}

// No file system of Windows takes a name of more than 255 UTF-16 units; some
// (and Wine) report such a name as not found instead of as invalid.
inline bool HasOverlongComponent(const std::wstring& path) {
    constexpr std::size_t kMaxComponent = 255;
    std::size_t run = 0;
    for (const wchar_t c : path) {
        run = (c == L'\\' || c == L'/') ? 0 : run + 1;
        if (run > kMaxComponent) return true;
    }
    return false;
}

inline bool IsBadName(DWORD err, const std::wstring& path) {
    return IsBadNameError(err) || HasOverlongComponent(path);
}

// A last component that opens a device (NUL.jpg, CON.txt): Windows does not
// refuse it, it writes elsewhere or fails with the device's own error.
inline bool NamesADevice(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/");
    return sys::IsWindowsDeviceName(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

}  // namespace mervola::win
