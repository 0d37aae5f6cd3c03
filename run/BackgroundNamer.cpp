/*
 * Names a batch of files on one worker thread while the caller goes on. state_ carries the batch
 * round: Hand stores the jobs and sets kHanded, Work names them and sets kTried, and Wait takes
 * the verdict and returns to kIdle. Finish and TakeBack both start with Wait and then use jobs_,
 * which stays filled until the next Hand.
 */
#include "run/BackgroundNamer.h"

#include <chrono>
#include <utility>

namespace mervola {

namespace {

// How long a side looks for the other's hand-off before it sleeps.
constexpr auto kAwake = std::chrono::microseconds(200);

}  // namespace

BackgroundNamer::BackgroundNamer(OutputFolder& output) : output_(output) {
    thread_ = std::thread([this] { Work(); });
}

BackgroundNamer::~BackgroundNamer() {
    quit_.store(true);
    {
        std::lock_guard lock(mutex_);
        if (namer_sleeps_) namer_wakes_.notify_one();
    }
    thread_.join();
}

void BackgroundNamer::Await(State want, bool& sleeping, std::condition_variable& wakes) {
    const auto reached = [&] {
        return state_.load() == want || quit_.load();
    };
    const auto until = std::chrono::steady_clock::now() + kAwake;
    while (!reached()) {
        if (std::chrono::steady_clock::now() >= until) {
            std::unique_lock lock(mutex_);
            sleeping = true;
            wakes.wait(lock, reached);
            sleeping = false;
            return;
        }
        std::this_thread::yield();
    }
}

void BackgroundNamer::Set(State state, bool& sleeping, std::condition_variable& wakes) {
    // The state is stored before the lock is taken. A waiter tests it with the mutex held and
    // gives the mutex up only once asleep, so it either sees the new state or has sleeping set
    // here; no wake-up is lost.
    state_.store(state);
    std::lock_guard lock(mutex_);
    if (sleeping) wakes.notify_one();
}

void BackgroundNamer::Hand(std::vector<NameJob> jobs) {
    jobs_ = std::move(jobs);
    Set(kHanded, namer_sleeps_, namer_wakes_);
}

BackgroundNamer::Verdict BackgroundNamer::Wait() {
    if (state_.load() == kIdle) return {};
    Await(kTried, commit_sleeps_, commit_wakes_);
    // Idle is set before the rethrow too, so that a later Wait does not take the same batch twice.
    state_.store(kIdle);
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    return std::exchange(verdict_, {});
}

void BackgroundNamer::TakeBack() {
    const Verdict verdict = Wait();
    for (std::size_t i = 0; i < verdict.named; ++i) output_.Unname(jobs_[i].name);
}

BackgroundNamer::Verdict BackgroundNamer::Finish() {
    Verdict verdict = Wait();
    if (!verdict.all && !verdict.failure) NameFrom(verdict, false);
    return verdict;
}

void BackgroundNamer::NameFrom(Verdict& verdict, bool if_free) {
    try {
        // named is both count and index: if the third of five names is taken it stays 2, and
        // Finish goes on with jobs_[2].
        for (; verdict.named < jobs_.size(); ++verdict.named) {
            NameJob& job = jobs_[verdict.named];
            if (!if_free) {
                output_.Name(*job.file, job.name);
            } else if (!output_.NameIfFree(*job.file, job.name)) {
                break;
            }
        }
        verdict.all = verdict.named == jobs_.size();
    } catch (const Failure& e) {
        verdict.all = false;
        verdict.failure = e;
    }
}

void BackgroundNamer::Work() {
    for (;;) {
        Await(kHanded, namer_sleeps_, namer_wakes_);
        if (quit_.load()) return;
        Verdict verdict;
        try {
            NameFrom(verdict, true);
        } catch (...) {
            thrown_ = std::current_exception();
        }
        verdict_ = std::move(verdict);
        Set(kTried, commit_sleeps_, commit_wakes_);
    }
}

}  // namespace mervola
