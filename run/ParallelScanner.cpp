#include "run/ParallelScanner.h"

#include <chrono>

#include "mail/MailReader.h"
#include "mail/ScanMailFile.h"

namespace mervola {

namespace {

// Mails in flight per worker. Mails differ in size by a thousand times: a
// large one holds up the commit while the others go on, and a narrow window
// would leave the workers waiting for it.
constexpr std::size_t kWindowPerWorker = 16;
constexpr std::size_t kPartCost = 512;            // a part's file and texts, roughly

}  // namespace

class ParallelScanner::BufferSink final : public ScanSink {
public:
    BufferSink(ParallelScanner& owner, std::size_t i) : owner_(owner), i_(i) {}

    void Report(const std::string& message, ReportCode code) override {
        owner_.Push(i_, ReportEvent{message, code}, message.size() + 32);
    }
    ReportCode Part(PartResult&& part) override {
        // The name is given at the commit; the walk goes on as if it will be.
        // Should it fail there, what this mail hands over after it is dropped.
        const ReportCode code = part.code;
        const std::size_t bytes = part.head.size() + part.name.size() + part.ending.size() + kPartCost;
        owner_.Push(i_, std::move(part), bytes);
        return code;
    }
    void Notice(const std::string& text) override {
        owner_.Push(i_, NoticeEvent{text}, text.size() + 32);
    }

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

void ParallelScanner::Push(std::size_t i, Event event, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    MailBuffer& b = buffers_[i];
    // The mail being committed waits only for its own buffer, which the
    // commit drains: so the run always moves on.
    room_wakes_.wait(lock, [&] {
        return cancelled_ ||
               (b.bytes < limits_.per_mail && (i == committing_ || held_ < limits_.all));
    });
    if (cancelled_) throw ScanCancelled{};
    b.events.push_back(std::move(event));
    b.bytes += bytes;
    held_ += bytes;
    if (i == committing_) commit_wakes_.notify_one();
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
                window_wakes_.wait(lock);
            }
            i = next_++;
        }
        std::exception_ptr failure;
        try {
            BufferSink sink(*this, i);
            ScanContext ctx(reader, output_, sink);
            ctx.options = options_;
            ScanJob(ctx, folder_, jobs_[i]);
        } catch (const ScanCancelled&) {
            return;
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        buffers_[i].done = true;
        buffers_[i].failure = failure;
        if (i == committing_) commit_wakes_.notify_one();
    }
}

void ParallelScanner::Commit(std::size_t i, ScanSink& sink) {
    MailBuffer& b = buffers_[i];
    {
        std::lock_guard lock(mutex_);
        // Files that are no mails were passed over: the window moved by more than one.
        if (i != committing_) window_wakes_.notify_all();
        committing_ = i;
        // This mail's worker may be waiting for room since before it was its turn.
        if (b.bytes >= limits_.per_mail || held_ >= limits_.all) room_wakes_.notify_all();
    }
    for (;;) {
        std::vector<Event> taken;
        bool done = false;
        std::exception_ptr failure;
        {
            std::unique_lock lock(mutex_);
            // The window is painted while the workers read.
            while (b.events.empty() && !b.done) {
                if (commit_wakes_.wait_for(lock, std::chrono::milliseconds(50)) ==
                    std::cv_status::timeout) {
                    lock.unlock();
                    host_.KeepAlive();
                    lock.lock();
                }
            }
            taken.swap(b.events);
            const bool was_full = b.bytes >= limits_.per_mail || held_ >= limits_.all;
            held_ -= b.bytes;
            b.bytes = 0;
            done = b.done;
            failure = b.failure;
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
    window_wakes_.notify_one();  // one more mail fits in the window
}

}  // namespace mervola
