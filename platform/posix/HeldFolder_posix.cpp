/*
 * Keeps a directory open by descriptor and can hold a lock file inside it for as long as it stays
 * open. Open has to come before Lock and FoldsCase, which reach their files through that
 * descriptor. Close and Lock depend on each other: Close removes the lock's name before letting
 * go, and Lock accepts a lock only if the name still leads to the file it locked.
 */
#include "platform/HeldFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/Folder.h"
#include "platform/System.h"

namespace mervola {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

using file_calls::Count;
using file_calls::Kind;

}  // namespace

void HeldFolder::Open(const std::string& path) {
    // Lets go of an earlier folder and its lock first; if the open then fails, the object is left
    // holding nothing.
    Close();
    Count(Kind::kOpen);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // Linux refuses a symbolic link there as no folder (ENOTDIR), not as a link.
        if (err == ENOTDIR && folder::IsLink(path)) err = ELOOP;
        throw Failure(err, "cannot open the folder " + path);
    }
    handle_ = fd;
    path_ = path;
}

void HeldFolder::Close() noexcept {
    if (lock_ != kNone) {
        // Removed while still locked: a run that opened it meanwhile finds
        // its lock on a file no longer at the name, and tries again.
        Count(Kind::kRemove);
        ::unlinkat(Fd(handle_), lock_name_.c_str(), 0);
        Count(Kind::kClose);
        ::close(Fd(lock_));
    }
    if (handle_ != kNone) {
        Count(Kind::kClose);
        ::close(Fd(handle_));
    }
    // Makes a second Close do nothing. The path is kept, so PathOf still works afterwards.
    lock_ = kNone;
    handle_ = kNone;
}

std::string HeldFolder::PathOf(const std::string& name) const { return sys::Join(path_, name); }

// Returns false at once when another holder has the lock, and throws on other failures.
bool HeldFolder::Lock(const std::string& lock_name) {
    for (;;) {
        Count(Kind::kOpen);
        const int fd = ::openat(Fd(handle_), lock_name.c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) throw Failure(errno, "cannot open the lock " + PathOf(lock_name));
        struct stat st {};
        Count(Kind::kQuery);
        const int stat_rc = ::fstat(fd, &st);
        if (stat_rc != 0 || !S_ISREG(st.st_mode)) {
            const int err = stat_rc != 0 ? errno : ENOTSUP;
            Count(Kind::kClose);
            ::close(fd);
            throw Failure(err, "not a lock file: " + PathOf(lock_name));
        }
        Count(Kind::kChange);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            Count(Kind::kClose);
            ::close(fd);
            if (err == EWOULDBLOCK) return false;
            throw Failure(err, "cannot lock " + PathOf(lock_name));
        }
        struct stat now {};
        Count(Kind::kQuery);
        // Say this run opens inode 10 while another holds it, and the other then unlinks and
        // closes it. flock now succeeds on 10, but the name is gone or leads to a new inode 11,
        // which a third run could lock too. Only equal device and inode numbers end the loop.
        if (::fstatat(Fd(handle_), lock_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            lock_ = fd;
            lock_name_ = lock_name;
            return true;
        }
        Count(Kind::kClose);
        ::close(fd);  // the run before removed it as it let go
    }
}

// Creates the probe, then looks it up with its case swapped: finding it means the folder ignores
// case. O_EXCL makes an existing probe name fail, so no file already there is removed at the end.
bool HeldFolder::FoldsCase(const std::string& probe_name) const {
    Count(Kind::kOpen);
    const int fd = ::openat(Fd(handle_), probe_name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) throw Failure(errno, "cannot create " + PathOf(probe_name));
    Count(Kind::kClose);
    ::close(fd);
    struct stat st {};
    Count(Kind::kQuery);
    const bool folds =
        ::fstatat(Fd(handle_), CaseSwapped(probe_name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    Count(Kind::kRemove);
    ::unlinkat(Fd(handle_), probe_name.c_str(), 0);
    return folds;
}

bool HeldFolder::IsLinkRefusal(int number) { return number == ELOOP; }

}  // namespace mervola
