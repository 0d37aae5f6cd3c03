// Gives a mail's output files their names on a thread of its own, so that
// the folder's inserts, serial anyway, overlap with the commit of the next
// mail. The names were decided in order before they are handed over; the
// commit takes the verdict of a mail before it reports that mail.
//
// The namer replaces no file: until the mail before is reported, a mail's
// names may be taken back, and a file from before the run must not be lost
// for a mail the run does not report. Where a name is taken, the commit
// names the rest once they stand.
//
// A mail's links take some ten microseconds, about as long as a wake-up
// across processors: both sides look for the other's hand-off a while before
// they sleep, so that small mails do not wait for wake-ups.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mail/OutputFolder.h"
#include "platform/Failure.h"

namespace mervola {

struct NameJob {
    PartFile* file;
    std::string name;
};

class BackgroundNamer {
public:
    explicit BackgroundNamer(OutputFolder& output);
    ~BackgroundNamer();
    BackgroundNamer(const BackgroundNamer&) = delete;
    BackgroundNamer& operator=(const BackgroundNamer&) = delete;

    // Names the files in order (OutputFolder::NameIfFree), stopping at the
    // first that fails or is not named so. One batch at a time: its verdict
    // is taken before the next is handed over.
    void Hand(std::vector<NameJob> jobs);

    struct Verdict {
        std::size_t named = 0;            // the files named, from the first
        bool all = true;                  // every file of the batch
        std::optional<Failure> failure;   // why the next one was not, if it failed
    };
    // Waits for the batch handed over; rethrows what else it threw.
    Verdict Wait();
    // Waits for it once its names stand (they can no longer be taken back),
    // and names here what it left at a name taken by an older file, from
    // that one on and replacing as OutputFolder::Name does, up to the first
    // that fails.
    Verdict Finish();
    // Waits for it and takes back the names it gave.
    void TakeBack();

private:
    enum State { kIdle, kHanded, kTried };

    void Work();
    // Names the batch's files from the first not named yet, up to the first
    // that fails or, if_free, is not named so (OutputFolder::NameIfFree).
    void NameFrom(Verdict& verdict, bool if_free);
    // Waits until state_ is want (or the namer quits): a while awake, then asleep.
    void Await(State want, bool& sleeping, std::condition_variable& wakes);
    void Set(State state, bool& sleeping, std::condition_variable& wakes);

    OutputFolder& output_;
    std::atomic<State> state_{kIdle};
    std::atomic<bool> quit_{false};
    std::mutex mutex_;
    std::condition_variable namer_wakes_;
    std::condition_variable commit_wakes_;
    bool namer_sleeps_ = false;   // under mutex_
    bool commit_sleeps_ = false;  // under mutex_
    // Written by the one side before it sets state_, read by the other after it saw it.
    std::vector<NameJob> jobs_;  // the last batch
    Verdict verdict_;
    std::exception_ptr thrown_;
    std::thread thread_;
};

}  // namespace mervola
