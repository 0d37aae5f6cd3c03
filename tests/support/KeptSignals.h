// The signal dispositions that a run in this process changes (the stop
// signals watched, SIGPIPE ignored), put back as they were when it goes out
// of scope, so that the tests after it find the process as it started.
#pragma once

#include <csignal>

namespace mervola::test {

#ifndef _WIN32
class KeptSignals {
public:
    KeptSignals() {
        for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], nullptr, &saved_[i]);
    }
    ~KeptSignals() {
        for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
    }
    KeptSignals(const KeptSignals&) = delete;
    KeptSignals& operator=(const KeptSignals&) = delete;

private:
    static constexpr int kCount = 4;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction saved_[kCount];
};
#else
// Windows: the C runtime's SIGINT handler. The console's handler, once
// installed, only sets the flag that a run clears when it starts watching.
class KeptSignals {
public:
    KeptSignals() : saved_(std::signal(SIGINT, SIG_DFL)) { std::signal(SIGINT, saved_); }
    ~KeptSignals() { std::signal(SIGINT, saved_); }
    KeptSignals(const KeptSignals&) = delete;
    KeptSignals& operator=(const KeptSignals&) = delete;

private:
    void (*saved_)(int);
};
#endif

}  // namespace mervola::test
