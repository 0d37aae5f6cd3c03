// Asks the OS to read in the mails a little ahead of the scans that take them
// in order, so that a cold disk is busy while the mails before are scanned.
// Each mail is asked for once, from whichever thread gets there first.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "run/MailScanner.h"

namespace mervola {

class MailReadAhead {
public:
    MailReadAhead(const std::vector<MailJob>& jobs, const std::string& folder, std::size_t distance)
        : jobs_(jobs), folder_(folder), distance_(distance) {}

    // Job i is being scanned: the mail jobs up to distance after it are asked for.
    void Before(std::size_t i) noexcept;

private:
    const std::vector<MailJob>& jobs_;
    const std::string& folder_;
    std::size_t distance_;
    std::atomic<std::size_t> asked_{0};  // the jobs before this one were asked for
};

}  // namespace mervola
