#include "run/MailReadAhead.h"

#include <algorithm>

#include "platform/RawFile.h"
#include "platform/System.h"

namespace mervola {

void MailReadAhead::Before(std::size_t i) noexcept {
    const std::size_t to = std::min(jobs_.size(), i + 1 + distance_);
    std::size_t from = asked_.load(std::memory_order_relaxed);
    // The range is claimed first, so that no mail is asked for twice.
    do {
        if (from >= to) return;
    } while (!asked_.compare_exchange_weak(from, to, std::memory_order_relaxed));
    for (std::size_t j = std::max(from, i + 1); j < to; ++j) {
        if (!jobs_[j].is_mail || jobs_[j].unreadable != 0) continue;
        try {
            ReadAheadFile(sys::Join(folder_, jobs_[j].name));
        } catch (...) {
            // Out of memory for the path: the mail is read without advice.
        }
    }
}

}  // namespace mervola
