// The whole-mail scan over a buffer, committed as a run commits it. The first
// byte chooses the mode (bit 0: extended) and the naming rule (bit 1: TM);
// the rest is the mail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/CheckedOutput.h"
#include "fuzz/CheckedSink.h"
#include "fuzz/FuzzCheck.h"
#include "mail/MailReader.h"
#include "mail/ScanContext.h"
#include "mail/ScanMailFile.h"
#include "run/MailCommit.h"
#include "run/Report.h"
#include "tests/support/RecordingHost.h"

using namespace mervola;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // One reader serves mail after mail in a run: so it does here.
    static MailReader reader;

    RunOptions options;
    options.rule_mt = (flags & 2) == 0;
    options.report_level = 2;
    options.extended = (flags & 1) != 0;
    RunState st;
    st.out_folder = "out";
    st.mail_count = 1;
    test::RecordingHost host;
    Reporter reporter(host, options.report_level, st.mail_count);
    fuzz::CheckedOutput output;
    RunContext run{options, st, reporter, host, output};
    MailCommit commit(run, "m");
    fuzz::CheckedSink sink(commit, host, "m.eml", fuzz::CountLines(bytes));

    ScanContext ctx(reader, output, sink);
    if (options.extended) ctx.options = ScanOptions::Extended();
    MemorySource source(bytes);
    ScanMailFile(ctx, source, "m.eml");

    fuzz::Require(!reader.IsOpen(), "the mail was left open");
    output.RequireAllSettled();
    fuzz::Require(st.extract_count <= static_cast<std::int64_t>(host.list.size()),
                  "more files counted than listed");
    return 0;
}
