#include "platform/RawFile.h"

#include <algorithm>

#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/HeldFolder.h"
#include "platform/win32/BadName.h"
#include "platform/win32/WinApi.h"
#include "platform/win32/WinText.h"

namespace mervola {

namespace {

using file_calls::Count;
using file_calls::Kind;

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(::GetLastError()); }

// Files only: the console, NUL, COM1, pipes and the like are not.
bool IsDiskFile(HANDLE h) {
    Count(Kind::kQuery);
    return ::GetFileType(h) == FILE_TYPE_DISK;
}

// A link (reparse point) would carry the bytes elsewhere, and so would a second
// hard link.
bool IsLinkOrFolder(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    Count(Kind::kQuery);
    if (!::GetFileInformationByHandle(h, &info)) return false;
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    return (info.dwFileAttributes & kNotPlain) != 0 || info.nNumberOfLinks > 1;
}

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

// Mails are opened for a sequential scan, which the OS reads ahead of.
void ReadAheadFile(const std::string&) noexcept {}

void InputFile::Open(const std::string& path) {
    Close();
    length_ = -1;
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
    Count((kFlags & FILE_FLAG_SEQUENTIAL_SCAN) != 0 ? Kind::kOpenSequential : Kind::kOpen);
    const HANDLE h = ::CreateFileW(win::WidePath(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   kFlags, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw Failure(LastError(), "cannot open " + path);
    handle_ = reinterpret_cast<std::intptr_t>(h);
    if (!IsDiskFile(h)) {
        Close();
        throw Failure(ERROR_NOT_SUPPORTED, "not a regular file: " + path);
    }
    BY_HANDLE_FILE_INFORMATION info;
    Count(Kind::kQuery);
    if (!::GetFileInformationByHandle(h, &info)) return;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Close();
        throw Failure(ERROR_ACCESS_DENIED, "not a regular file: " + path);
    }
    length_ = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(size, kMaxChunk));
    Count(Kind::kRead);
    if (!::ReadFile(Handle(handle_), buffer, want, &got, nullptr))
        throw Failure(LastError(), "read failed");
    return got;
}

void InputFile::Close() noexcept {
    if (handle_ == kNone) return;
    Count(Kind::kClose);
    ::CloseHandle(Handle(handle_));
    handle_ = kNone;
}

void OutputFile::Create(const std::string& path, CreateMode mode) {
    CloseQuietly();
    if (win::NamesADevice(path)) throw Failure(kFailBadFileName, "a device name: " + path);
    const std::wstring wide = win::WidePath(path);
    // The reparse point itself is opened, not its target; an existing file is
    // emptied only once it is known to be a plain file.
    const DWORD disposition = mode == CreateMode::kNew ? CREATE_NEW : OPEN_ALWAYS;
    Count(Kind::kOpen);
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   disposition,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        const bool bad_name = win::IsBadName(err, wide);
        throw Failure::BadNameOr(bad_name, static_cast<int>(err), "cannot create " + path);
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    // A name made new is a new, empty file of one link, as on Linux: a device
    // was refused above and a link at the name fails the create. Asking again
    // would cost three calls a file.
    if (mode == CreateMode::kNew) return;
    if (!IsDiskFile(h) || IsLinkOrFolder(h)) {
        CloseQuietly();
        throw Failure(kFailBadFileName, "not a file of its own: " + path);
    }
    Count(Kind::kChange);
    if (!::SetEndOfFile(h)) {
        const int err = LastError();
        CloseQuietly();
        throw Failure(err, "cannot create " + path);
    }
}

// The folder is held against a rename, so its path names it still.
void OutputFile::Create(const HeldFolder& folder, const std::string& name, CreateMode mode) {
    Create(folder.PathOf(name), mode);
}

// Windows has no files without a name: every output file is created named.
bool OutputFile::CreateUnnamed(const HeldFolder&) { return false; }

void OutputFile::LinkTo(const HeldFolder& folder, const std::string& name) {
    throw Failure(ERROR_NOT_SUPPORTED, "cannot name a file " + folder.PathOf(name));
}

void OutputFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
        Count(Kind::kWrite);
        if (!::WriteFile(Handle(handle_), data, chunk, &done, nullptr))
            throw Failure(LastError(), "write failed");
        if (done == 0) throw Failure(ERROR_DISK_FULL, "write failed");
        data += done;
        size -= done;
    }
}

void OutputFile::Close() {
    if (handle_ == kNone) return;
    Count(Kind::kClose);
    const BOOL ok = ::CloseHandle(Handle(handle_));
    handle_ = kNone;
    if (!ok) throw Failure(LastError(), "close failed");
}

void OutputFile::CloseQuietly() noexcept {
    if (handle_ == kNone) return;
    Count(Kind::kClose);
    ::CloseHandle(Handle(handle_));
    handle_ = kNone;
}

}  // namespace mervola
