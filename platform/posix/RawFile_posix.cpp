#include "platform/RawFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Failure.h"

namespace mervola {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

bool IsBadNameError(int err) {
    return err == ENAMETOOLONG || err == EILSEQ || err == EINVAL;
}

}  // namespace

void InputFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure(errno, "cannot open " + path);
    handle_ = fd;
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(Fd(handle_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw Failure(errno, "read failed");
    }
}

void InputFile::Close() noexcept {
    if (handle_ == kNone) return;
    ::close(Fd(handle_));
    handle_ = kNone;
}

void OutputFile::Create(const std::string& path) {
    CloseQuietly();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if (IsBadNameError(err)) throw Failure(kFailBadFileName, "cannot create " + path);
        throw Failure(err, "cannot create " + path);
    }
    handle_ = fd;
}

void OutputFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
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
    const int rc = ::close(Fd(handle_));
    handle_ = kNone;
    if (rc != 0 && errno != EINTR) throw Failure(errno, "close failed");
}

void OutputFile::CloseQuietly() noexcept {
    if (handle_ == kNone) return;
    ::close(Fd(handle_));
    handle_ = kNone;
}

void RenameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return;
    const int err = errno;
    if (IsBadNameError(err)) throw Failure(kFailBadFileName, "cannot name " + to);
    throw Failure(err, "cannot name " + to);
}

void RemoveQuietly(const std::string& path) noexcept { ::unlink(path.c_str()); }

}  // namespace mervola
