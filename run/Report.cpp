#include "run/Report.h"

#include "platform/Failure.h"

namespace mervola {

bool ListsMessage(int level, ReportCode code, std::int64_t mail_count, bool& omitted) {
    omitted = false;
    switch (level) {
        case 0:
            return code >= code::kRun;
        case 1:
            return code >= code::kImportant;
        case 2:
            // The run's own lines (the summary, the abort) end the list past
            // the 100 mails too: without them the most detailed level would
            // say least about how the run ended.
            if (code >= code::kRun) return true;
            omitted = mail_count == 100;
            return mail_count < 100;
        default:
            return false;
    }
}

void Reporter::OpenLog(const std::string& path) {
    log_path_ = path;
    log_failure_ = 0;
    // A log is never written over, nor written through a link planted at its name.
    log_.Create(path, CreateMode::kNew);
}

void Reporter::CloseLog() {
    try {
        log_.Close();
    } catch (const Failure& e) {
        if (log_failure_ == 0) log_failure_ = e.Number();
    }
}

void Reporter::WriteLog(const std::string& line) {
    // After the first failed write the run is ending; later lines are dropped.
    if (log_failure_ != 0 || !log_.IsOpen()) return;
    try {
        log_.KeepLine(line);
    } catch (const Failure& e) {
        log_failure_ = e.Number();
    }
}

void Reporter::FlushLog() {
    if (log_failure_ != 0 || !log_.IsOpen()) return;
    try {
        log_.Flush();
    } catch (const Failure& e) {
        log_failure_ = e.Number();
    }
}

void Reporter::WriteCoded(const std::string& message, ReportCode code) {
    WriteLog(message);
    if (IsErrorCode(code)) ++error_lines_;
}

void Reporter::List(const std::string& message, const std::string& file) {
    if (file.empty()) {
        host_.AddListLine(message);
    } else {
        host_.AddListLineForFile(message, file);
    }
}

void Reporter::Report(const std::string& message, ReportCode code, const std::string& file) {
    WriteCoded(message, code);
    bool omitted = false;
    if (ListsMessage(level_, code, mail_count_, omitted)) List(message, file);
    if (omitted) host_.AddListLine("以下省略");
}

void Reporter::ReportAlways(const std::string& message, ReportCode code,
                            const std::string& file) {
    WriteCoded(message, code);
    List(message, file);
}

}  // namespace mervola
