// The variables f_main keeps for a run and for the mail being read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "mail/B64Table.h"

namespace mervola {

// The code passed with every report (see Report.h for the values).
using ReportCode = int;

struct RunState {
    std::string cur_line;         // the line last read from the mail file
    std::int64_t line_no = 0;     // number of cur_line, from 1
    B64Table b64_table{};         // filled once by BuildB64Table
    std::string report_msg;       // the message being assembled
    std::array<std::string, 4> boundaries;  // the boundary stack; entry 0 the top level
    int depth = 0;                // innermost boundary; -1 closed, 4 overflowed
    std::int64_t mail_count = 0;
    std::int64_t extract_count = 0;
    std::int64_t target_count = 0;
    std::string mail_base;        // the mail file's name without its extension
    std::int64_t untitled_no = 0;
    std::string used_names = "?"; // "?" + one "name?" entry per output file of this mail
    std::string out_folder;
    // Output file names created in this run (ASCII-folded where the file
    // system ignores case): attachments of one run never replace one another.
    std::unordered_set<std::string> created_names;
    bool abort_requested = false;
};

}  // namespace mervola
