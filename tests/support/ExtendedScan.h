// One mail scanned from memory in the extended mode into the recording sink.
#pragma once

#include <string>
#include <vector>

#include "mail/ScanMailFile.h"
#include "tests/support/MemoryOutput.h"
#include "tests/support/RecordingSink.h"

namespace mervola::test {

struct ExtendedScan {
    MemoryOutput output;
    RecordingSink sink;
    void Run(MailSource& source) {
        MailReader reader;
        ScanContext ctx(reader, output, sink);
        ctx.options.extended = true;
        ScanMailFile(ctx, source, "m.eml");
    }
    void Run(const std::string& bytes) {
        MemorySource source(bytes);
        Run(source);
    }
};

}  // namespace mervola::test
