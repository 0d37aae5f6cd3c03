// Runs a test body in a child process that an alarm ends should it wait (a
// FIFO, a pipe nobody reads); returns the child's wait status. POSIX only.
#pragma once

#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace mervola::test {

template <class Body>
int InChild(Body body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace mervola::test

#endif  // _WIN32
