#include "run/Report.h"

#include "form/f_main.h"
#include "platform/Failure.h"

namespace mervola {

void WriteLog(FMain& f, const std::string& line) {
    // After the first failed write the run is ending; later lines are dropped.
    if (f.log_failure != 0 || !f.log.IsOpen()) return;
    try {
        f.log.WriteLine(line);
    } catch (const Failure& e) {
        f.log_failure = e.Number();
    }
}

void Report(FMain& f, const std::string& message, ReportCode code) {
    WriteLog(f, message);
    switch (f.ui.ComboIndex()) {
        case 0:
            if (code >= code::kRun) f.ui.ListAdd(message);
            break;
        case 1:
            if (code >= code::kImportant) f.ui.ListAdd(message);
            break;
        case 2:
            if (f.st.mail_count < 100) f.ui.ListAdd(message);
            if (f.st.mail_count == 100) f.ui.ListAdd("以下省略");
            break;
        default:
            break;
    }
}

void ReportAlways(FMain& f, const std::string& message) {
    WriteLog(f, message);
    f.ui.ListAdd(message);
}

}  // namespace mervola
