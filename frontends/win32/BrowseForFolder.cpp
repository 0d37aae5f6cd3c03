/*
 * Lets the user choose a folder and gives its path as UTF-8. PickFolder tries the newer dialog and
 * reports nothing only when that dialog cannot be made or shown; a cancel is an empty string, and
 * that difference decides whether the older picker opens. The older picker works in the system
 * code page, so its title, start folder and result pass through ToAnsi and FromAnsi.
 */
#include "frontends/win32/BrowseForFolder.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <vector>

#include "platform/win32/WinText.h"

namespace mervola::win {

namespace {

// Carries the folder to preselect from BrowseForFolder to BrowseCallback; the
// dialog runs on this thread, so no lock is needed.
std::string browse_initial_folder;

// SHGetPathFromIDListA is given no length and expects room for at least MAX_PATH (260) characters,
// so this must not go below that.
constexpr std::size_t kPathBuffer = 1024;
constexpr UINT kOnlyFileSystemFolders = BIF_RETURNONLYFSDIRS;

}  // namespace

// Two passes: the first call only measures, the second fills exactly that many bytes. The length
// is passed explicitly, so no terminator is counted. A character the code page lacks becomes its
// default character.
std::string ToAnsi(const std::string& utf8) {
    const std::wstring wide = Widen(utf8);
    if (wide.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

// The way back, again measured and then filled, with UTF-16 as the step between the code page and
// UTF-8.
std::string FromAnsi(const std::string& ansi) {
    if (ansi.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                        nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return Narrow(wide);
}

// The export is looked up by number, not by name. The library is not released here, since the
// returned pointer is called later. Null means no such function, and the caller then skips the
// call.
FreeItemListFn FreeItemList() {
    HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
    if (!shell) shell = ::LoadLibraryW(L"shell32.dll");
    if (!shell) return nullptr;
    return reinterpret_cast<FreeItemListFn>(
        reinterpret_cast<void*>(::GetProcAddress(shell, MAKEINTRESOURCEA(195))));
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM) {
    if (message == BFFM_INITIALIZED) {
        // The local must outlive the message; SendMessageA returns only after the dialog has
        // handled it. The 1 says that the last argument is a path string and not an item list.
        const std::string narrow = ToAnsi(browse_initial_folder);
        ::SendMessageA(window, BFFM_SETSELECTIONA, 1, reinterpret_cast<LPARAM>(narrow.c_str()));
    }
    return 0;
}

namespace {

// Holds one COM reference and releases it on every return path. It must not be copied: both copies
// would release the same pointer.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
};

}  // namespace

std::optional<std::string> PickFolder(HWND owner, const std::string& title,
                                      const std::string& initial_folder) {
    Com<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog.p))))
        return std::nullopt;
    // The dialog's default options are read first and added to, so that they stay in force.
    FILEOPENDIALOGOPTIONS options = 0;
    dialog.p->GetOptions(&options);
    if (FAILED(dialog.p->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                    FOS_PATHMUSTEXIST)))
        return std::nullopt;
    dialog.p->SetTitle(Widen(title).c_str());
    // The current mail folder, where it names one: its parent open and its
    // name in the name box, so that the dialog's button takes it as it is.
    Com<IShellItem> start, parent;
    if (!initial_folder.empty() &&
        SUCCEEDED(::SHCreateItemFromParsingName(Widen(initial_folder).c_str(), nullptr,
                                                IID_IShellItem, reinterpret_cast<void**>(&start.p)))) {
        // With C:\mail\inbox the dialog opens in C:\mail with "inbox" in the name box.
        PWSTR name = nullptr;
        if (SUCCEEDED(start.p->GetParent(&parent.p)) &&
            SUCCEEDED(start.p->GetDisplayName(SIGDN_PARENTRELATIVEPARSING, &name)) && name) {
            dialog.p->SetFolder(parent.p);
            dialog.p->SetFileName(name);
        } else {
            dialog.p->SetFolder(start.p);  // a drive's root
        }
        if (name) ::CoTaskMemFree(name);
    }
    // Blocks until the dialog closes. A cancel comes back as an error code of its own and must be
    // told apart from a real failure, which leads to the older picker.
    const HRESULT shown = dialog.p->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::string();
    if (FAILED(shown)) return std::nullopt;
    Com<IShellItem> chosen;
    // From here the user has already answered, so a failure gives "" and not nothing: a second
    // dialog must not follow.
    if (FAILED(dialog.p->GetResult(&chosen.p))) return std::string();
    PWSTR path = nullptr;
    if (FAILED(chosen.p->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::string();
    std::string result = Narrow(path);
    ::CoTaskMemFree(path);
    return result;
}

std::string BrowseForFolder(HWND owner, const std::string& title,
                            const std::string& initial_folder) {
    // The test is whether there is a value at all, so "" from a cancel is returned as it is.
    if (std::optional<std::string> picked = PickFolder(owner, title, initial_folder)) return *picked;
    return BrowseForFolderAnsi(owner, title, initial_folder);
}

std::string BrowseForFolderAnsi(HWND owner, const std::string& title,
                                const std::string& initial_folder) {
    // Set before the dialog opens, because BrowseCallback reads it while SHBrowseForFolderA is
    // still running.
    browse_initial_folder = initial_folder;
    std::vector<char> path(kPathBuffer, '\0');
    const std::string narrow_title = ToAnsi(title);

    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = nullptr;
    info.lpszTitle = narrow_title.c_str();
    info.ulFlags = kOnlyFileSystemFolders;
    info.lpfn = BrowseCallback;
    info.lParam = 0;
    info.iImage = 0;

    std::string result;
    // The list is null after a cancel; then, or when the item has no path, the result stays empty.
    PIDLIST_ABSOLUTE list = ::SHBrowseForFolderA(&info);
    if (list && ::SHGetPathFromIDListA(list, path.data())) result = FromAnsi(path.data());
    // Called also without an item list, as the picker always did.
    if (const FreeItemListFn free_list = FreeItemList()) free_list(list);
    return result;
}

}  // namespace mervola::win
