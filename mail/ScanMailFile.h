// One mail: its top-level header, then the walker or a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mail/MailSource.h"
#include "mail/ScanContext.h"

namespace mervola {

// Scans the mail that source holds; name is the mail file's name, with which
// every message of the mail begins.
void ScanMailFile(ScanContext& ctx, MailSource& source, const std::string& name);
// The same for the mail file at path; one that cannot be opened is reported.
// Returns the file's length when it was opened, -1 when it was not (or the OS
// gave none).
std::int64_t ScanMailFile(ScanContext& ctx, const std::string& path, const std::string& name);

bool FindTopBoundary(ScanContext& ctx);
bool SeekContentType(ScanContext& ctx);

// Reads the next mail line into cur_line and counts it. False at the end of the file.
bool ReadMailLine(ScanContext& ctx);

// The value of the "boundary=" parameter whose keyword starts at q in line.
std::string CutBoundaryValue(const std::string& line, std::size_t q);

}  // namespace mervola
