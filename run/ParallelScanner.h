// Several mails at once: worker threads scan the mails ahead of the commit,
// each into a buffer of its own; the run's thread replays every buffer in
// the enumeration order into the mail's commit, which names the files and
// reports. So the results are those of one mail after another, whatever the
// order the workers finish in.
//
// Memory stays bounded: at most a fixed number of mails are in flight, and a
// worker whose mail's buffer is full, or finds all buffers together full,
// waits until the commit drains them (the commit drains the mail it is at as
// the worker goes, so that one never waits for long).
//
// The hand-offs go in batches, so that the commit, which every mail passes
// through, spends little on locks and wake-ups: a worker hands over a mail
// ahead of the commit's in a few pieces (its end among them), and waiting
// workers are woken once several mails fit in the window again.
//
// A stop is looked at on the run's thread while it waits for the mail being
// committed: every ReadWatch::kEvery bytes its worker reads, and now and then.
// That worker reads at most one such stretch past the last look, so that a
// confirmed stop ends a long mail before its end.
//
// No mail is asked of the OS ahead (as one worker does): several workers
// reading at once keep a cold disk as busy, and with a warm cache the advice
// cost three calls a mail for nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "mail/ScanContext.h"
#include "run/MailScanner.h"

namespace mervola {

// Rough bytes of scanned events held before the commit takes them.
struct HoldLimits {
    std::size_t per_mail = 128 * 1024;
    std::size_t all = 8 * 1024 * 1024;
};

class ParallelScanner final : public MailScanner {
public:
    ParallelScanner(const std::vector<MailJob>& jobs, const std::string& folder, OutputFolder& output,
                    ScanOptions options, RunHost& host, int workers, HoldLimits limits = {});
    ~ParallelScanner() override;

    void Commit(std::size_t i, ScanSink& sink) override;
    std::int64_t OpenedLength(std::size_t i) const override { return buffers_[i].ending.opened_length; }
    void Cancel() noexcept override;

private:
    struct ReportEvent {
        std::string message;
        ReportCode code;
    };
    struct NoticeEvent {
        std::string text;
    };
    using Event = std::variant<ReportEvent, PartResult, NoticeEvent>;

    // What a mail's scan gave at its end.
    struct Ending {
        std::int64_t opened_length = -1;
        std::exception_ptr failure;  // an unexpected failure of the worker
    };

    // What one mail's scan handed over and the commit has not taken yet.
    struct MailBuffer {
        std::vector<Event> events;  // empty ones hold no memory: one per mail of the folder
        std::size_t bytes = 0;   // a rough size of what events hold
        bool done = false;
        Ending ending;  // once done
        std::size_t read_marks = 0;    // stretches read while the mail was being committed
        std::size_t looked_marks = 0;  // of those, the ones the commit looked at a stop after
    };
    class BufferSink;
    class StopWatch;

    void Work();
    // Mail i read another stretch: ends a cancelled scan; the mail being
    // committed waits until the commit has looked at a stop after the last one.
    void Watched(std::size_t i);
    // On the run's thread: a confirmed stop cancels the scan and throws ScanCancelled.
    void LookAtStop();
    // Adds the events (bytes in all) and, with an ending, the end of mail i;
    // waits while the buffer is full and the run goes on.
    void Push(std::size_t i, std::vector<Event>& events, std::size_t bytes,
              std::optional<Ending> ending = std::nullopt);
    // Whether mail i is the one being committed, which waits for each event.
    bool IsCommitting(std::size_t i) const {
        return committing_now_.load(std::memory_order_relaxed) == i;
    }

    const std::vector<MailJob>& jobs_;
    const std::string& folder_;
    OutputFolder& output_;
    ScanOptions options_;
    RunHost& host_;
    HoldLimits limits_;
    std::size_t window_;  // mails in flight at most
    std::size_t batch_bytes_;  // a mail ahead of the commit hands over this much at a time

    std::mutex mutex_;
    std::condition_variable commit_wakes_;  // the mail being committed got events, or ended
    std::condition_variable room_wakes_;    // a full buffer was drained, or a stop
    std::condition_variable window_wakes_;  // the commit moved on, or a stop
    std::vector<MailBuffer> buffers_;  // one per job
    std::size_t next_ = 0;       // the next job a worker takes
    std::size_t committing_ = 0; // the job the commit is at (or will be)
    std::atomic<std::size_t> committing_now_{0};  // committing_, read without the lock
    std::size_t window_waiters_ = 0;  // workers waiting for room in the window
    std::size_t held_ = 0;       // the bytes of all buffers
    bool cancelled_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace mervola
