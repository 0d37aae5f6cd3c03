// The report channel: every message goes to the log file; the report level
// (rep_lebel_cb) decides which also reach kekka_list.
#pragma once

#include <string>

#include "run/RunState.h"

namespace mervola {

class FMain;

namespace code {
inline constexpr ReportCode kOkPadOrEmpty = 0;
inline constexpr ReportCode kOkBoundary = 1;
inline constexpr ReportCode kWalkerBoundary = 2;
inline constexpr ReportCode kPartBoundary = 3;
inline constexpr ReportCode kEndMark = 4;
inline constexpr ReportCode kBase64NoBoundary = 11;
inline constexpr ReportCode kNoAttachmentInfo = 12;
inline constexpr ReportCode kNoEncoding = 22;
inline constexpr ReportCode kNotBase64 = 23;
inline constexpr ReportCode kHeaderUnterminated = 24;
inline constexpr ReportCode kBodyUnterminated = 25;
inline constexpr ReportCode kImportant = 30;  // from here on: level 1 lists it
inline constexpr ReportCode kAbnormalChar = 31;
inline constexpr ReportCode kNameExhausted = 32;
inline constexpr ReportCode kBoundaryOverflow = 33;
inline constexpr ReportCode kUnexpected = 42;
inline constexpr ReportCode kRun = 99;
}  // namespace code

// Writes message to the log and, by report level and code, to kekka_list.
void Report(FMain& f, const std::string& message, ReportCode code);
// Writes message to the log and always to kekka_list.
void ReportAlways(FMain& f, const std::string& message);
// Writes one line to the log only (the run's fixed lines).
void WriteLog(FMain& f, const std::string& line);

}  // namespace mervola
