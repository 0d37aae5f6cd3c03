// Paints of the run's display (status_l, ProgressBar1, kekka_list) at most
// once per interval: a window paints at once when a paint is due and
// otherwise keeps what changed for the next due paint. The engine changes the
// display once per file or more; painting each change costs more than the run.
#pragma once

#include <chrono>

namespace mervola {

class PaintThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(33);  // ~30 a second

    // A change to show: true when it may be painted now (the paint counts as
    // done); false when it waits, and Pending() holds until the next paint.
    bool Ask(Clock::time_point now = Clock::now()) {
        if (now - last_ >= kInterval) {
            Painted(now);
            return true;
        }
        pending_ = true;
        return false;
    }
    bool Pending() const { return pending_; }
    // How long the waiting change has until its paint is due.
    Clock::duration Wait(Clock::time_point now = Clock::now()) const {
        const Clock::duration left = kInterval - (now - last_);
        return left > Clock::duration::zero() ? left : Clock::duration::zero();
    }
    // A paint made now, due or not (before a box, at the end of a run).
    void Painted(Clock::time_point at = Clock::now()) {
        last_ = at;
        pending_ = false;
    }

private:
    Clock::time_point last_{};
    bool pending_ = false;
};

}  // namespace mervola
