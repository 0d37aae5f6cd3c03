// One mail file: its top-level header, then the walker or a report.
#pragma once

#include <cstddef>
#include <string>

namespace mervola {

class FMain;

void ScanMailFile(FMain& f, const std::string& path);
bool FindTopBoundary(FMain& f);
bool SeekContentType(FMain& f);

// Reads the next mail line into cur_line and counts it. False at the end of the file.
bool ReadMailLine(FMain& f);

// The value of the "boundary=" parameter whose keyword starts at q in line.
std::string CutBoundaryValue(const std::string& line, std::size_t q);

}  // namespace mervola
