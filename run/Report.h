// The report channel of a run: every message goes to the log;
// the report level decides which also reach the result list.
#pragma once

#include <cstdint>
#include <string>

#include "mail/ReportCode.h"
#include "platform/TextWriter.h"
#include "run/RunHost.h"

namespace mervola {

// Whether a message of code goes to the list at report level, with mail_count
// mails taken up so far; omitted is set for the one "以下省略" line.
bool ListsMessage(int level, ReportCode code, std::int64_t mail_count, bool& omitted);

class Reporter {
public:
    Reporter(RunHost& host, int level, const std::int64_t& mail_count)
        : host_(host), level_(level), mail_count_(mail_count) {}

    // Creates the log file; throws Failure.
    void OpenLog(const std::string& path);
    // Writes the lines kept and closes it; a failure is kept like a failed write.
    void CloseLog();
    // Writes the lines kept since the last write to the log at once (see
    // WriteLog); a failure is kept like a failed write.
    void FlushLog();
    const std::string& LogPath() const { return log_path_; }
    // The OS's number of the first failed write (0 while none).
    int LogFailure() const { return log_failure_; }

    // Writes message to the log and, by report level and code, to the result list.
    void Report(const std::string& message, ReportCode code, const std::string& file = {});
    // Writes message to the log and always to the result list (file: as for Report);
    // code is only counted, as for Report.
    void ReportAlways(const std::string& message, ReportCode code = code::kRun,
                      const std::string& file = {});
    // Lines written to the log with an error code (IsErrorCode).
    std::int64_t ErrorLines() const { return error_lines_; }
    // Writes one line to the log only (the run's fixed lines). Lines are kept
    // and written together at the next FlushLog (a mail's lines once the mail
    // is reported), or once they fill a write.
    void WriteLog(const std::string& line);

private:
    void List(const std::string& message, const std::string& file);
    // WriteLog, counting a line of an error code that reached the log.
    void WriteCoded(const std::string& message, ReportCode code);

    RunHost& host_;
    int level_;
    const std::int64_t& mail_count_;
    TextWriter log_;
    std::string log_path_;
    int log_failure_ = 0;
    std::int64_t error_lines_ = 0;
};

}  // namespace mervola
