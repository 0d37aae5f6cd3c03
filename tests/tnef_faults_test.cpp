// A winmail.dat part whose attachments' files are refused by the output: the
// refused one ends with the failure's number, the part and the others are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Base64Text.h"
#include "tests/support/ExtendedScan.h"
#include "tests/support/TempDir.h"
#include "tests/support/TnefWriter.h"

namespace mervola {
namespace {

namespace w = test::tnef;

// Builds a mail whose one part is a TNEF stream with two attachments, then runs it through an
// extended scan whose output refuses one chosen file at its creation or its close. Each case
// compares the log events under the part's head and the bytes behind them, showing that a refusal
// costs only the file it hits.
std::string TwoAttachmentsMail(const std::string& stream) {
    std::vector<std::string> lines = {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                                      "Content-Type: application/ms-tnef; name=winmail.dat",
                                      "Content-Transfer-Encoding: base64", ""};
    for (const std::string& l : test::Base64Lines(stream)) lines.push_back(l);
    lines.push_back("--b1--");
    return test::CrLf(lines);
}

TEST(TnefFaults, ARefusedFileEndsItsAttachmentOnly) {
    const w::Attribute rend{w::kAttachment, w::kAttachRendData, ""};
    const std::string stream = w::Stream({
        rend, {w::kAttachment, w::kAttachData, "one"},
        {w::kAttachment, w::kAttachTitle, std::string("ONE.TXT\0", 8)},
        rend, {w::kAttachment, w::kAttachData, "two"},
        {w::kAttachment, w::kAttachTitle, std::string("TWO.TXT\0", 8)}});
    // The part's delimiter is the mail's third line, hence 0000003.
    const std::string head = "m.eml(0000003)->";
    struct Case {
        const char* what;
        // Counted from 1, with 0 for no refusal: create 2 hits ONE.TXT because winmail.dat is
        // created first, and close 1 hits it because winmail.dat is closed last.
        int create_at, close_at;
        std::string first;  // the first attachment's event
    };
    // The part's file is the first created and the last closed.
    const std::vector<Case> cases = {
        {"create", 2, 0, head + "(不明エラー)*28"},
        {"close", 0, 1, head + "[ONE.TXT]->(不明エラー)*28"},
    };
    for (const Case& c : cases) {
        test::ExtendedScan scan;
        scan.output.fail_create_at = c.create_at;
        scan.output.fail_close_at = c.close_at;
        scan.Run(TwoAttachmentsMail(stream));
        std::vector<std::string> parts;
        for (const auto& e : scan.sink.events)
            if (e.text.starts_with(head)) parts.push_back(e.text);
        const std::vector<std::string> expected = {head + "[winmail.dat]->ok!", c.first,
                                                   head + "[TWO.TXT]->ok!(TNEF)"};
        EXPECT_EQ(parts, expected) << c.what;
        // Stops the test before events[2] is read from a shorter list.
        ASSERT_GE(scan.sink.events.size(), 3u) << c.what;
        // The part's own file holds the whole stream, whatever became of the attachment.
        EXPECT_EQ(scan.sink.events[0].bytes, stream) << c.what;
        EXPECT_EQ(scan.sink.events[2].bytes, "two") << c.what;
    }
}

}  // namespace
}  // namespace mervola
