#include "platform/RawFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/HeldFolder.h"
#include "platform/posix/BadName.h"

namespace mervola {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

using file_calls::Count;
using file_calls::Kind;

// The opens are made not to wait (a FIFO, a device). O_NONBLOCK stays set:
// reads and writes of a regular file, the only kind kept open, never take it
// up, so clearing it would cost two calls a file for nothing.

}  // namespace

void ReadAheadFile(const std::string& path) noexcept {
    // Not waiting on the open, as InputFile's; a FIFO takes no advice.
    Count(Kind::kOpen);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    Count(Kind::kChange);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    Count(Kind::kClose);
    ::close(fd);
}

void InputFile::Open(const std::string& path) {
    Close();
    length_ = -1;
    Count(Kind::kOpen);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw Failure(errno, "cannot open " + path);
    handle_ = fd;
    struct stat st {};
    Count(Kind::kQuery);
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        Close();
        throw Failure(err, "cannot open " + path);
    }
    if (!S_ISREG(st.st_mode)) {
        Close();
        throw Failure(S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP, "not a regular file: " + path);
    }
    length_ = static_cast<std::int64_t>(st.st_size);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        Count(Kind::kRead);
        const ssize_t n = ::read(Fd(handle_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw Failure(errno, "read failed");
    }
}

void InputFile::Close() noexcept {
    if (handle_ == kNone) return;
    Count(Kind::kClose);
    ::close(Fd(handle_));
    handle_ = kNone;
}

// Creates name relative to the folder dir (AT_FDCWD: the working folder);
// shown is the path the failures name.
void OutputFile::CreateAt(std::intptr_t dir, const std::string& name, const std::string& shown,
                          CreateMode mode) {
    CloseQuietly();
    // A new name becomes a new, empty regular file of its own, or is refused;
    // a file that exists is truncated only once it is known to be one.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW |
                      (mode == CreateMode::kNew ? O_EXCL : O_NONBLOCK);
    Count(Kind::kOpen);
    const int fd = ::openat(Fd(dir), name.c_str(), flags, 0666);
    if (fd < 0) {
        const int err = errno;
        throw Failure::BadNameOr(posix::IsBadNameError(err), err, "cannot create " + shown);
    }
    handle_ = fd;
    if (mode == CreateMode::kNew) return;
    struct stat st {};
    Count(Kind::kQuery);
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        CloseQuietly();
        throw Failure(err, "cannot create " + shown);
    }
    // A second hard link would carry the bytes to a file elsewhere.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
        CloseQuietly();
        throw Failure(kFailBadFileName, "not a file of its own: " + shown);
    }
    if (st.st_size == 0) return;
    Count(Kind::kChange);
    if (::ftruncate(fd, 0) != 0) {
        const int err = errno;
        CloseQuietly();
        throw Failure(err, "cannot create " + shown);
    }
}

void OutputFile::Create(const std::string& path, CreateMode mode) {
    CreateAt(AT_FDCWD, path, path, mode);
}

void OutputFile::Create(const HeldFolder& folder, const std::string& name, CreateMode mode) {
    CreateAt(folder.Handle(), name, folder.PathOf(name), mode);
}

bool OutputFile::CreateUnnamed(const HeldFolder& folder) {
#ifdef O_TMPFILE
    CloseQuietly();
    Count(Kind::kOpen);
    const int fd = ::openat(Fd(folder.Handle()), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle_ = fd;
    return true;
#else
    (void)folder;
    return false;
#endif
}

void OutputFile::LinkTo(const HeldFolder& folder, const std::string& name) {
    // The descriptor itself where the kernel lets this process link it (it
    // walks no path); else through /proc, which needs no privilege. Once the
    // kernel has refused the first way, every later file goes the second way
    // at once instead of asking again.
    static std::atomic<bool> descriptor_refused{false};
    int err = 0;
    if (!descriptor_refused.load(std::memory_order_relaxed)) {
        Count(Kind::kName);
        if (::linkat(Fd(handle_), "", Fd(folder.Handle()), name.c_str(), AT_EMPTY_PATH) == 0)
            return;
        err = errno;
        if (err != ENOENT && err != EPERM)
            throw Failure::BadNameOr(posix::IsBadNameError(err), err,
                                     "cannot name a file " + folder.PathOf(name));
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", Fd(handle_));
    Count(Kind::kName);
    if (::linkat(AT_FDCWD, self, Fd(folder.Handle()), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (err != 0) descriptor_refused.store(true, std::memory_order_relaxed);
        return;
    }
    err = errno;
    throw Failure::BadNameOr(posix::IsBadNameError(err), err,
                             "cannot name a file " + folder.PathOf(name));
}

void OutputFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
        Count(Kind::kWrite);
        const ssize_t n = ::write(Fd(handle_), data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure(errno, "write failed");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OutputFile::Close() {
    if (handle_ == kNone) return;
    Count(Kind::kClose);
    const int rc = ::close(Fd(handle_));
    handle_ = kNone;
    if (rc != 0 && errno != EINTR) throw Failure(errno, "close failed");
}

void OutputFile::CloseQuietly() noexcept {
    if (handle_ == kNone) return;
    Count(Kind::kClose);
    ::close(Fd(handle_));
    handle_ = kNone;
}

}  // namespace mervola
