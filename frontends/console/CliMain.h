// mervola-cli: the engine driven by the command line instead of a window.
#pragma once

#include <string>
#include <vector>

namespace mervola {

// Exit statuses.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitNotStarted = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStopped = 130;

// args without the program name (UTF-8).
int RunCli(const std::vector<std::string>& args);

}  // namespace mervola
