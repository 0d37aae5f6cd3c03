#include "platform/RawFile.h"

#include <algorithm>

#include "platform/Failure.h"
#include "platform/win32/WinApi.h"
#include "platform/win32/WinText.h"

namespace mervola {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(::GetLastError()); }

// Names the file system cannot take; the engine retries these with another name.
bool IsBadNameError(DWORD err) {
    return err == ERROR_INVALID_NAME || err == ERROR_FILENAME_EXCED_RANGE ||
           err == ERROR_BAD_PATHNAME || err == ERROR_DIRECTORY;
}

// No file system of Windows takes a name of more than 255 UTF-16 units; some
// (and Wine) report such a name as not found instead of as invalid.
bool HasOverlongComponent(const std::wstring& path) {
    constexpr std::size_t kMaxComponent = 255;
    std::size_t run = 0;
    for (const wchar_t c : path) {
        run = (c == L'\\' || c == L'/') ? 0 : run + 1;
        if (run > kMaxComponent) return true;
    }
    return false;
}

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

void InputFile::Open(const std::string& path) {
    Close();
    const HANDLE h = ::CreateFileW(win::Widen(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw Failure(LastError(), "cannot open " + path);
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(size, kMaxChunk));
    if (!::ReadFile(Handle(handle_), buffer, want, &got, nullptr))
        throw Failure(LastError(), "read failed");
    return got;
}

void InputFile::Close() noexcept {
    if (handle_ == kNone) return;
    ::CloseHandle(Handle(handle_));
    handle_ = kNone;
}

void OutputFile::Create(const std::string& path) {
    CloseQuietly();
    const std::wstring wide = win::Widen(path);
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        const bool bad_name = IsBadNameError(err) || HasOverlongComponent(wide);
        if (bad_name) throw Failure(kFailBadFileName, "cannot create " + path);
        throw Failure(static_cast<int>(err), "cannot create " + path);
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

void OutputFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
        if (!::WriteFile(Handle(handle_), data, chunk, &done, nullptr))
            throw Failure(LastError(), "write failed");
        if (done == 0) throw Failure(ERROR_DISK_FULL, "write failed");
        data += done;
        size -= done;
    }
}

void OutputFile::Close() {
    if (handle_ == kNone) return;
    const BOOL ok = ::CloseHandle(Handle(handle_));
    handle_ = kNone;
    if (!ok) throw Failure(LastError(), "close failed");
}

void OutputFile::CloseQuietly() noexcept {
    if (handle_ == kNone) return;
    ::CloseHandle(Handle(handle_));
    handle_ = kNone;
}

void RenameReplacing(const std::string& from, const std::string& to) {
    const std::wstring wide_to = win::Widen(to);
    if (::MoveFileExW(win::Widen(from).c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    const DWORD err = ::GetLastError();
    if (IsBadNameError(err) || HasOverlongComponent(wide_to))
        throw Failure(kFailBadFileName, "cannot name " + to);
    throw Failure(static_cast<int>(err), "cannot name " + to);
}

void RemoveQuietly(const std::string& path) noexcept {
    try {
        ::DeleteFileW(win::Widen(path).c_str());
    } catch (...) {
    }
}

}  // namespace mervola
