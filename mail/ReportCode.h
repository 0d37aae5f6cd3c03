// The code passed with every report: it says how a mail's step ended, and the
// report level decides by it which messages also reach the result list.
#pragma once

namespace mervola {

using ReportCode = int;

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
// A winmail.dat part's TNEF stream is damaged (extended mode).
inline constexpr ReportCode kTnefDamaged = 34;
inline constexpr ReportCode kUnexpected = 42;
inline constexpr ReportCode kRun = 99;
}  // namespace code

// The codes of a log line that mean something was cut or wrong; a completed
// run with any such line says so in its exit status.
inline bool IsErrorCode(ReportCode c) {
    return c == code::kBodyUnterminated || c == code::kAbnormalChar ||
           c == code::kNameExhausted || c == code::kBoundaryOverflow ||
           c == code::kTnefDamaged || c == code::kUnexpected;
}

}  // namespace mervola
