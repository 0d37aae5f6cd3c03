// The command line of mervola-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mervola {

struct CliOptions {
    std::string extension = "eml";  // eml | txt | alm
    std::string rule = "MT";        // MT | TM
    int report_level = 1;           // 0 | 1 | 2
    int check_percent = 50;         // 0 | 50 | 60 | 70
    int jobs = 0;                   // mails at once; 0: DefaultJobs()
    bool extended = false;
    bool assume_yes = false;
    bool help = false;              // --help: the usage, nothing else
    bool version = false;           // --version
    std::string folder;
};

// The options, or nothing when the arguments are not a valid command line;
// then why, when given, names the bad option or value in one line.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          std::string* why = nullptr);

extern const char* const kCliUsage;

}  // namespace mervola
