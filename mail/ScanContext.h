// What the scan of one mail keeps while it reads: the line, its number, the
// boundary stack and the message being assembled; reset when a mail is opened.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mail/MailReader.h"
#include "mail/OutputFolder.h"
#include "mail/ScanSink.h"

namespace mervola {

// How mails are read: as the strict rules have it, or in the extended mode
// (拡張モード), which also takes what real mail needs beyond them.
struct ScanOptions {
    bool extended = false;
};

struct ScanContext {
    ScanContext(MailReader& reader, OutputFolder& output_folder, ScanSink& report_sink)
        : mail(reader), output(output_folder), sink(report_sink) {}

    MailReader& mail;        // the mail being scanned
    OutputFolder& output;
    ScanSink& sink;
    ScanOptions options;

    std::string cur_line;    // the line last read
    std::int64_t line_no = 0;  // number of cur_line, from 1
    std::array<std::string, 4> boundaries;  // entry 0 the top level
    int depth = 0;           // innermost boundary; -1 closed, 4 overflowed
    std::string report_msg;  // the message being assembled
    // cur_line was read ahead (past the blank lines before a body) and is the
    // walker's next line to look at.
    bool line_pending = false;
};

}  // namespace mervola
