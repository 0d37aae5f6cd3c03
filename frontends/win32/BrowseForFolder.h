// The folder picker of m_fld_diag: the shell's Unicode folder dialog, and
// where that cannot be made, the older picker through the narrow (system
// code page) functions of shell32, texts converted at the call.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/WinApi.h"

namespace mervola::win {

// The chosen folder (UTF-8), or "" when cancelled or the choice has no
// file-system path. A drive root keeps its "\".
std::string BrowseForFolder(HWND owner, const std::string& title,
                            const std::string& initial_folder);

// The Unicode dialog (FOS_PICKFOLDERS) opened on initial_folder: the choice,
// "" when cancelled, nothing when the dialog cannot be shown.
std::optional<std::string> PickFolder(HWND owner, const std::string& title,
                                      const std::string& initial_folder);

// The older picker: only folders the system code page can name come back whole.
std::string BrowseForFolderAnsi(HWND owner, const std::string& title,
                                const std::string& initial_folder);

// Preselects browse_initial_folder when the dialog opens; returns 0.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lparam, LPARAM data);

// shell32's export number 195, which frees an item list.
using FreeItemListFn = void(WINAPI*)(void*);
FreeItemListFn FreeItemList();

// The system code page (the narrow API's) and UTF-8.
std::string ToAnsi(const std::string& utf8);
std::string FromAnsi(const std::string& ansi);

}  // namespace mervola::win
