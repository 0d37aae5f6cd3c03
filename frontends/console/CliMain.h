// mervola-cli: the run driven by the command line, with no window.
#pragma once

#include <string>
#include <vector>

namespace mervola {

// Exit statuses.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitNotStarted = 1;  // also: the log or standard output could not be written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitErrorLines = 3;  // completed; a log line carries an error code
inline constexpr int kExitStopped = 130;

// args without the program name (UTF-8).
int RunCli(const std::vector<std::string>& args);

}  // namespace mervola
