// What the user chose for a run, read once where the run starts (from the
// window's controls, or from the command line) and passed down.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/System.h"

namespace mervola {

struct RunOptions {
    std::string mail_folder;
    std::string extension;       // "eml", "txt" or "alm"; "" when none is chosen
    bool rule_mt = true;         // MT: mail_ attachment; TM: attachment_mail
    int report_level = 1;        // 0, 1, 2; -1 when none is chosen
    int check_percent = 50;      // size-check threshold: 0 (no check), 50, 60, 70
    bool extended = false;       // 拡張モード
    int jobs = 1;                // mails scanned at once
    std::function<sys::LocalTime()> clock = sys::Now;  // the log is named by its time
    // Whether the output folder takes names that differ only in letter case
    // as one file; unset, the run asks the folder.
    std::optional<bool> output_folds_case;

    std::string RuleName() const { return rule_mt ? "MT" : "TM"; }
};

// Mails scanned at once when no number is asked for: one per processor, at
// most eight. Every file of a run goes into one folder, and past eight the
// workers mostly wait for one another in the file system: a run got slower
// with a warm cache and no faster with a cold one.
inline int DefaultJobs() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

}  // namespace mervola
