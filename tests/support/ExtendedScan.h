// One mail scanned from memory in the extended mode into the recording sink.
#pragma once

#include "tests/support/MemoryScan.h"

namespace mervola::test {

struct ExtendedScan : MemoryScan {
    ExtendedScan() : MemoryScan(ScanOptions::Extended()) {}
};

}  // namespace mervola::test
