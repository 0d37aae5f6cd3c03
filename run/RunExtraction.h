// A run over a mail folder: checks, output folder, log, every mail file of the
// folder, summary, size check, completion.
#pragma once

#include <cstdint>

#include "run/RunHost.h"
#include "run/RunOptions.h"

namespace mervola {

// None: no run yet. NotStarted: a check or the set-up failed (a box said
// why). Failed: the log could not be written or the folder not read, and the
// run ended as an abort does.
enum class RunOutcome { None, NotStarted, Completed, Aborted, Failed };

struct RunResult {
    RunOutcome outcome = RunOutcome::None;
    std::int64_t mail_count = 0;
    std::int64_t extract_count = 0;
    // Log lines with an error code (25, 31, 32, 33, 34, 42), whatever their source.
    std::int64_t error_lines = 0;
};

// From the command line: no window shows the run.
RunResult RunExtraction(const RunOptions& options, RunHost& host);
// From a window, which also shows the run in its buttons and settings.
RunResult RunExtraction(const RunOptions& options, RunHost& host, RunWindow& window);

}  // namespace mervola
