/*
 * Keeps a folder open by handle so that its path stays valid, and can take an exclusive lock on a
 * file inside it. Open comes first, since the other methods build their paths from path_, which is
 * set only once every check has passed. Errors are thrown as Failure with a Windows error number,
 * after the new handle is closed; a lock held elsewhere is no error but a false from Lock.
 */
#include "platform/HeldFolder.h"

#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/System.h"
#include "platform/win32/WinApi.h"
#include "platform/win32/WinText.h"

namespace mervola {

namespace {

using file_calls::Count;
using file_calls::Kind;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

void CloseCounted(HANDLE h) {
    Count(Kind::kClose);
    ::CloseHandle(h);
}

// The number a reparse point at the folder's name is refused with.
constexpr int kLinkRefused = ERROR_CANT_RESOLVE_FILENAME;

}  // namespace

void HeldFolder::Open(const std::string& path) {
    // A failed Open therefore leaves nothing held, though path_ keeps its former value.
    Close();
    // The reparse point itself is opened, never its target; without delete
    // sharing nobody renames the folder or puts a link at its name meanwhile.
    Count(Kind::kOpen);
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, but the flag lets plain
    // files through too, hence the attribute tests below.
    const HANDLE h = ::CreateFileW(win::WidePath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw Failure(static_cast<int>(::GetLastError()), "cannot open the folder " + path);
    BY_HANDLE_FILE_INFORMATION info;
    Count(Kind::kQuery);
    if (!::GetFileInformationByHandle(h, &info)) {
        // Read before CloseCounted, which may overwrite the thread's last error.
        const int err = static_cast<int>(::GetLastError());
        CloseCounted(h);
        throw Failure(err, "cannot open the folder " + path);
    }
    // Tested ahead of the directory bit, so that a link to a file also gets the number
    // IsLinkRefusal knows.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseCounted(h);
        throw Failure(kLinkRefused, "a link at the folder's name: " + path);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseCounted(h);
        throw Failure(ERROR_DIRECTORY, "not a folder: " + path);
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    path_ = path;
}

void HeldFolder::Close() noexcept {
    if (lock_ != kNone) CloseCounted(AsHandle(lock_));  // the lock and its file go with it
    if (handle_ != kNone) CloseCounted(AsHandle(handle_));
    lock_ = kNone;
    handle_ = kNone;
}

std::string HeldFolder::PathOf(const std::string& name) const { return sys::Join(path_, name); }

bool HeldFolder::Lock(const std::string& lock_name) {
    const std::string path = PathOf(lock_name);
    Count(Kind::kOpen);
    // Full sharing lets a second opener get as far as LockFileEx, which decides; delete sharing is
    // needed because the holder's handle is delete-on-close.
    const HANDLE h = ::CreateFileW(win::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT |
                                       FILE_FLAG_DELETE_ON_CLOSE,
                                   nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw Failure(static_cast<int>(::GetLastError()), "cannot open the lock " + path);
    BY_HANDLE_FILE_INFORMATION info;
    Count(Kind::kQuery);
    const bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
    if (disk) Count(Kind::kQuery);
    // info is filled only if the middle call succeeds, so the attribute test must stay last.
    if (!disk || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseCounted(h);
        throw Failure(ERROR_NOT_SUPPORTED, "not a lock file: " + path);
    }
    OVERLAPPED at {};
    Count(Kind::kChange);
    // Locks one byte at offset 0, which Windows allows even in an empty file, and returns at once
    // if it is taken.
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = ::GetLastError();
        CloseCounted(h);
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return false;
        throw Failure(static_cast<int>(err), "cannot lock " + path);
    }
    lock_ = reinterpret_cast<std::intptr_t>(h);
    lock_name_ = lock_name;
    return true;
}

// Creates a probe and asks for it with its case swapped: if Ab is also found as aB, the folder
// folds case. The name needs a letter, and CREATE_NEW throws if it exists.
bool HeldFolder::FoldsCase(const std::string& probe_name) const {
    const std::string path = PathOf(probe_name);
    Count(Kind::kOpen);
    const HANDLE h = ::CreateFileW(win::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw Failure(static_cast<int>(::GetLastError()), "cannot create " + path);
    Count(Kind::kQuery);
    const bool folds =
        ::GetFileAttributesW(win::WidePath(PathOf(CaseSwapped(probe_name))).c_str()) !=
        INVALID_FILE_ATTRIBUTES;
    // Closing deletes the probe, so the query has to come before it.
    CloseCounted(h);
    return folds;
}

bool HeldFolder::IsLinkRefusal(int number) { return number == kLinkRefused; }

}  // namespace mervola
