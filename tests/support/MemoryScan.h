// One mail scanned from memory, without a run, into the recording sink; its
// parts' files in a MemoryOutput, whose faults a test may set first.
#pragma once

#include <string>

#include "mail/MailReader.h"
#include "mail/MailSource.h"
#include "mail/ScanMailFile.h"
#include "tests/support/MemoryOutput.h"
#include "tests/support/RecordingSink.h"

namespace mervola::test {

struct MemoryScan {
    explicit MemoryScan(ScanOptions scan_options = {}) : options(scan_options) {}

    ScanOptions options;
    MemoryOutput output;
    RecordingSink sink;

    void Run(MailSource& source) {
        MailReader reader;
        ScanContext ctx(reader, output, sink);
        ctx.options = options;
        ScanMailFile(ctx, source, "m.eml");
    }
    void Run(const std::string& bytes) {
        MemorySource source(bytes);
        Run(source);
    }
    const RecordingSink::Event& First() const { return sink.events.at(0); }
};

}  // namespace mervola::test
