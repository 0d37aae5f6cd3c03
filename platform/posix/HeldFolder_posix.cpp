#include "platform/HeldFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/System.h"

namespace mervola {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

void HeldFolder::Open(const std::string& path) {
    Close();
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
        ::unlinkat(Fd(handle_), lock_name_.c_str(), 0);
        ::close(Fd(lock_));
    }
    if (handle_ != kNone) ::close(Fd(handle_));
    lock_ = kNone;
    handle_ = kNone;
}

std::string HeldFolder::PathOf(const std::string& name) const { return sys::Join(path_, name); }

bool HeldFolder::Lock(const std::string& lock_name) {
    for (;;) {
        const int fd = ::openat(Fd(handle_), lock_name.c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) throw Failure(errno, "cannot open the lock " + PathOf(lock_name));
        struct stat st {};
        const int stat_rc = ::fstat(fd, &st);
        if (stat_rc != 0 || !S_ISREG(st.st_mode)) {
            const int err = stat_rc != 0 ? errno : ENOTSUP;
            ::close(fd);
            throw Failure(err, "not a lock file: " + PathOf(lock_name));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return false;
            throw Failure(err, "cannot lock " + PathOf(lock_name));
        }
        struct stat now {};
        if (::fstatat(Fd(handle_), lock_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            lock_ = fd;
            lock_name_ = lock_name;
            return true;
        }
        ::close(fd);  // the run before removed it as it let go
    }
}

bool HeldFolder::FoldsCase(const std::string& probe_name) const {
    const int fd = ::openat(Fd(handle_), probe_name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) throw Failure(errno, "cannot create " + PathOf(probe_name));
    ::close(fd);
    struct stat st {};
    const bool folds =
        ::fstatat(Fd(handle_), CaseSwapped(probe_name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::unlinkat(Fd(handle_), probe_name.c_str(), 0);
    return folds;
}

bool HeldFolder::IsLinkRefusal(int number) { return number == ELOOP; }

}  // namespace mervola
