#include "run/ParallelScanner.h"

#include <algorithm>
#include <chrono>

#include "mail/MailReader.h"
#include "mail/ScanMailFile.h"
#include "run/StopRequest.h"

namespace mervola {

namespace {

// Mails in flight per worker. Mails differ in size by a thousand times: a
// large one holds up the commit while the others go on, and a narrow window
// would leave the workers waiting for it.
constexpr std::size_t kWindowPerWorker = 16;
constexpr std::size_t kPartCost = 512;            // a part's file and texts, roughly
// Waiting workers are woken once this many mails fit in the window again,
// not at every mail the commit ends.
constexpr std::size_t kWakeBatch = 8;
// A mail ahead of the commit hands its events over in pieces of this size,
// or of a mail's hold limit if that is less: a piece held back counts for no
// limit yet.
constexpr std::size_t kBatchBytes = 16 * 1024;

}  // namespace

// Gathers a mail's events and hands them over in batches: at once while the
// commit is at this mail, else a batch at a time and at the mail's end.
class ParallelScanner::BufferSink final : public ScanSink {
public:
    BufferSink(ParallelScanner& owner, std::size_t i) : owner_(owner), i_(i) {}

    void Report(const std::string& message, ReportCode code) override {
        Add(ReportEvent{message, code}, message.size() + 32);
    }
    ReportCode Part(PartResult&& part) override {
        // The name is given at the commit; the walk goes on as if it will be.
        // Should it fail there, what this mail hands over after it is dropped.
        const ReportCode code = part.code;
        const std::size_t bytes = part.head.size() + part.name.size() + part.ending.size() + kPartCost;
        Add(std::move(part), bytes);
        return code;
    }
    void Notice(const std::string& text) override {
        Add(NoticeEvent{text}, text.size() + 32);
    }
    // Hands over what is left with the mail's end.
    void End(Ending ending) {
        owner_.Push(i_, pending_, bytes_, std::move(ending));
        bytes_ = 0;
    }

private:
    void Add(Event event, std::size_t bytes) {
        pending_.push_back(std::move(event));
        bytes_ += bytes;
        if (bytes_ >= owner_.batch_bytes_ || owner_.IsCommitting(i_)) {
            owner_.Push(i_, pending_, bytes_);
            bytes_ = 0;
        }
    }

    ParallelScanner& owner_;
    std::size_t i_;
    std::vector<Event> pending_;
    std::size_t bytes_ = 0;
};

class ParallelScanner::StopWatch final : public ReadWatch {
public:
    StopWatch(ParallelScanner& owner, std::size_t i) : owner_(owner), i_(i) {}
    void Watch() override { owner_.Watched(i_); }

private:
    ParallelScanner& owner_;
    std::size_t i_;
};

ParallelScanner::ParallelScanner(const std::vector<MailJob>& jobs, const std::string& folder,
                                 OutputFolder& output, ScanOptions options, RunHost& host,
                                 int workers, HoldLimits limits)
    : jobs_(jobs),
      folder_(folder),
      output_(output),
      options_(options),
      host_(host),
      limits_(limits),
      window_(kWindowPerWorker * static_cast<std::size_t>(workers)),
      batch_bytes_(std::min(kBatchBytes, limits.per_mail)),
      buffers_(jobs.size()) {
    workers_.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { Work(); });
}

ParallelScanner::~ParallelScanner() {
    Cancel();
    for (std::thread& t : workers_) t.join();
}

void ParallelScanner::Cancel() noexcept {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    output_.Cancel();
    room_wakes_.notify_all();
    window_wakes_.notify_all();
}

void ParallelScanner::Push(std::size_t i, std::vector<Event>& events, std::size_t bytes,
                           std::optional<Ending> ending) {
    std::unique_lock lock(mutex_);
    MailBuffer& b = buffers_[i];
    // The mail being committed waits only for its own buffer, which the
    // commit drains: so the run always moves on.
    if (!events.empty()) {
        room_wakes_.wait(lock, [&] {
            return cancelled_ ||
                   (b.bytes < limits_.per_mail && (i == committing_ || held_ < limits_.all));
        });
        if (cancelled_) throw ScanCancelled{};
        if (b.events.empty()) {
            b.events.swap(events);
        } else {
            for (Event& e : events) b.events.push_back(std::move(e));
            events.clear();
        }
        b.bytes += bytes;
        held_ += bytes;
    }
    if (ending) {
        b.done = true;
        b.ending = std::move(*ending);
    }
    if (i == committing_) commit_wakes_.notify_one();
}

void ParallelScanner::Watched(std::size_t i) {
    std::unique_lock lock(mutex_);
    if (cancelled_) throw ScanCancelled{};
    if (i != committing_) return;  // read ahead: its commit has not begun
    MailBuffer& b = buffers_[i];
    ++b.read_marks;
    commit_wakes_.notify_one();
    room_wakes_.wait(lock, [&] { return cancelled_ || b.looked_marks + 1 >= b.read_marks; });
    if (cancelled_) throw ScanCancelled{};
}

void ParallelScanner::LookAtStop() {
    host_.KeepAlive();
    if (!StopConfirmed(host_)) return;
    Cancel();
    throw ScanCancelled{};
}

void ParallelScanner::Work() {
    MailReader reader;
    for (;;) {
        std::size_t i;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                while (next_ < jobs_.size() && !jobs_[next_].is_mail) ++next_;
                if (cancelled_ || next_ >= jobs_.size()) return;
                if (next_ < committing_ + window_) break;
                ++window_waiters_;
                window_wakes_.wait(lock);
                --window_waiters_;
            }
            i = next_++;
        }
        try {
            BufferSink sink(*this, i);
            StopWatch watch(*this, i);
            reader.SetWatch(&watch);
            Ending ending;
            try {
                ScanContext ctx(reader, output_, sink);
                ctx.options = options_;
                ending.opened_length = ScanJob(ctx, folder_, jobs_[i]);
            } catch (const ScanCancelled&) {
                return;
            } catch (...) {
                ending.failure = std::current_exception();
            }
            sink.End(std::move(ending));
        } catch (const ScanCancelled&) {
            return;
        }
    }
}

void ParallelScanner::Commit(std::size_t i, ScanSink& sink) {
    MailBuffer& b = buffers_[i];
    {
        std::lock_guard lock(mutex_);
        // Files that are no mails were passed over: the window moved by more than one.
        if (i != committing_) window_wakes_.notify_all();
        committing_ = i;
        committing_now_.store(i, std::memory_order_relaxed);
        // This mail's worker may be waiting for room since before it was its turn.
        if (b.bytes >= limits_.per_mail || held_ >= limits_.all) room_wakes_.notify_all();
    }
    for (;;) {
        std::vector<Event> taken;
        bool done = false;
        std::exception_ptr failure;
        {
            std::unique_lock lock(mutex_);
            // The window is painted, and a stop looked at, while the workers read.
            while (b.events.empty() && !b.done) {
                if (b.read_marks == b.looked_marks &&
                    commit_wakes_.wait_for(lock, std::chrono::milliseconds(50)) ==
                        std::cv_status::no_timeout)
                    continue;
                const std::size_t marks = b.read_marks;
                lock.unlock();
                LookAtStop();
                lock.lock();
                b.looked_marks = marks;
                room_wakes_.notify_all();
            }
            taken.swap(b.events);
            const bool was_full = b.bytes >= limits_.per_mail || held_ >= limits_.all;
            held_ -= b.bytes;
            b.bytes = 0;
            done = b.done;
            failure = b.ending.failure;
            if (was_full) room_wakes_.notify_all();
        }
        for (Event& e : taken) {
            if (auto* r = std::get_if<ReportEvent>(&e)) {
                sink.Report(r->message, r->code);
            } else if (auto* p = std::get_if<PartResult>(&e)) {
                sink.Part(std::move(*p));
            } else {
                sink.Notice(std::get<NoticeEvent>(e).text);
            }
        }
        if (done) {
            if (failure) std::rethrow_exception(failure);
            break;
        }
    }
    std::lock_guard lock(mutex_);
    committing_ = i + 1;
    committing_now_.store(i + 1, std::memory_order_relaxed);
    // Waiting workers took the window's last mail; they are woken together
    // once a batch of mails fits again. The window is wider than a batch, so
    // the commit never waits for a mail that no worker took.
    if (window_waiters_ > 0 && next_ + std::min(kWakeBatch, window_) <= committing_ + window_)
        window_wakes_.notify_all();
}

}  // namespace mervola
