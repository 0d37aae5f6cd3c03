#include "platform/Folder.h"

#include <functional>

#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/HeldFolder.h"
#include "platform/System.h"
#include "platform/win32/BadName.h"
#include "platform/win32/WinApi.h"
#include "platform/win32/WinText.h"

namespace mervola::folder {

namespace {

using file_calls::Count;
using file_calls::Kind;

bool NextEntry(HANDLE h, WIN32_FIND_DATAW& data) {
    Count(Kind::kList);
    return ::FindNextFileW(h, &data);
}

// Every entry of folder with its attributes. Patterns are matched by the
// caller on the long name: FindFirstFileW("*.eml") would also give x.emlx
// through its short name. Returns the error of FindFirstFileW, 0 when none.
DWORD ForEachEntry(const std::string& folder,
                   const std::function<void(const WIN32_FIND_DATAW&)>& visit) {
    std::wstring pattern = win::WidePath(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' &&
        pattern.back() != L':')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data;
    Count(Kind::kList);
    const HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                        FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        visit(data);
    } while (NextEntry(h, data));
    const DWORD err = ::GetLastError();
    Count(Kind::kClose);
    ::FindClose(h);
    return err == ERROR_NO_MORE_FILES ? 0 : err;
}

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// An empty drive root has no "." entry, so nothing at all matches there.
void ThrowUnlessEmptyRoot(DWORD err, const std::string& folder) {
    if (err != 0 && !(err == ERROR_FILE_NOT_FOUND && IsFolder(folder)))
        throw Failure(static_cast<int>(err), "cannot read the folder " + folder);
}

// The length the listing gives with the name: of a link, the link's own, as
// GetFileAttributesExW gives it; NTFS may keep an older length here for a file
// written through another of its hard links.
std::int64_t Length(const WIN32_FIND_DATAW& data) {
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The files a listing gives: no folders, no hidden or system files.
DWORD ForEachListed(const std::string& folder,
                    const std::function<void(std::string&& name, std::int64_t length)>& visit) {
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        if (!(data.dwFileAttributes & kLeftOut)) visit(win::Narrow(data.cFileName), Length(data));
    });
}

Listing MatchingFiles(const std::string& folder, std::string_view pattern, DWORD* err) {
    Listing found;
    *err = ForEachListed(folder, [&](std::string&& name, std::int64_t length) {
        if (!WildcardMatch(name, pattern)) return;
        found.names.push_back(std::move(name));
        found.lengths.push_back(length);
    });
    return found;
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
    DWORD err = 0;
    return MatchingFiles(folder, pattern, &err).names;
}

// Every length comes with the listing here, whatever statuses asks for.
Listing ListFolder(const std::string& folder, std::string_view pattern, Statuses) {
    DWORD err = 0;
    Listing found = MatchingFiles(folder, pattern, &err);
    ThrowUnlessEmptyRoot(err, folder);
    return found;
}

// Every length comes with the listing here, whatever statuses asks for.
void ForEachFile(const std::string& folder, Statuses,
                 const std::function<void(std::string_view, std::int64_t)>& visit) {
    const DWORD err = ForEachListed(folder, [&](std::string&& name, std::int64_t length) {
        visit(name, length);
    });
    ThrowUnlessEmptyRoot(err, folder);
}

bool NameExists(const std::string& path) {
    Count(Kind::kQuery);
    return ::GetFileAttributesW(win::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsLink(const std::string& path) {
    Count(Kind::kQuery);
    const DWORD a = ::GetFileAttributesW(win::WidePath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolder(const std::string& path) {
    Count(Kind::kQuery);
    const DWORD a = ::GetFileAttributesW(win::WidePath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && IsDirectory(a);
}

// The enumeration gives every entry's kind and length: no status is read.
Listing EnumerateFolder(const std::string& folder, Statuses) {
    Listing found;
    const DWORD err = ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        if (IsDirectory(data.dwFileAttributes)) return;
        found.names.push_back(win::Narrow(data.cFileName));
        found.lengths.push_back(Length(data));
    });
    ThrowUnlessEmptyRoot(err, folder);
    SortInEnumerationOrder(found);
    return found;
}

std::vector<std::string> EnumerateFiles(const std::string& folder) {
    return EnumerateFolder(folder).names;
}

void CreateFolder(const std::string& path) {
    Count(Kind::kChange);
    if (!::CreateDirectoryW(win::WidePath(path).c_str(), nullptr))
        throw Failure(static_cast<int>(::GetLastError()), "cannot create the folder " + path);
}

void ReplaceFile(const std::string& from, const std::string& to) {
    if (win::NamesADevice(to)) throw Failure(kFailBadFileName, "a device name: " + to);
    const std::wstring wide_to = win::WidePath(to);
    Count(Kind::kName);
    if (::MoveFileExW(win::WidePath(from).c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    const DWORD err = ::GetLastError();
    // A folder there is refused for what it is, never as a name to change.
    const bool bad_name = win::IsBadName(err, wide_to) && !IsFolder(to);
    throw Failure::BadNameOr(bad_name, static_cast<int>(err),
                  "cannot rename " + from + " to " + to);
}

void RemoveFile(const std::string& path) {
    Count(Kind::kRemove);
    if (!::DeleteFileW(win::WidePath(path).c_str()))
        throw Failure(static_cast<int>(::GetLastError()), "cannot remove " + path);
}

// The folder is held against a rename, so its path names it still.
void ReplaceFile(const HeldFolder& folder, const std::string& from, const std::string& to) {
    ReplaceFile(folder.PathOf(from), folder.PathOf(to));
}

void RemoveFile(const HeldFolder& folder, const std::string& name) {
    RemoveFile(folder.PathOf(name));
}

std::vector<std::string> ListFiles(const HeldFolder& folder, std::string_view pattern) {
    return ListFiles(folder.Path(), pattern);
}

std::int64_t FileLength(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    Count(Kind::kQuery);
    if (!::GetFileAttributesExW(win::WidePath(path).c_str(), GetFileExInfoStandard, &data))
        throw Failure(static_cast<int>(::GetLastError()), "cannot read the length of " + path);
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace mervola::folder
