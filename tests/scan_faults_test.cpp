// A mail scanned from memory with fault doubles: a source that fails after N
// bytes and an output folder that refuses a create, a write or a close. Every
// ending of a base64 body meets every fault; the part says so with the
// number, keeps the bytes written before, and the walk of the mail ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/ScanMailFile.h"
#include "tests/support/FailingSource.h"
#include "tests/support/MemoryScan.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Lines = std::vector<std::string>;

const Lines kHead = {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                     "Content-Type: application/octet-stream; name=\"x.bin\"",
                     "Content-Transfer-Encoding: base64", ""};
const std::string kPrefix = "m.eml(0000003)->";

struct Ending {
    const char* what;
    Lines body;          // after two data lines "QUJD"
    std::string text;    // the part's ending without faults
    ReportCode code;
    std::string bytes;   // the file's bytes without faults
};

const std::vector<Ending> kEndings = {
    {"the pad", {"QUI="}, "ok!", code::kOkPadOrEmpty, "ABCABCAB"},
    {"an empty line", {""}, "ok!", code::kOkPadOrEmpty, "ABCABC"},
    {"the delimiter", {"--b1", "--b1--"}, "ok!", code::kOkBoundary, "ABCABC"},
    {"an abnormal character", {"QU.D"}, "found abnormal chr in base64!", code::kAbnormalChar, "ABCABCA"},
    {"the end of the mail", {}, "not found base64 data end mark!", code::kBodyUnterminated, "ABCABC"},
};

std::string Mail(const Ending& e) {
    Lines all = kHead;
    all.push_back("QUJD");
    all.push_back("QUJD");
    all.insert(all.end(), e.body.begin(), e.body.end());
    return test::CrLf(all);
}

using Scan = test::MemoryScan;

TEST(ScanFaults, WithoutFaultsEveryEndingKeepsItsBytes) {
    for (const Ending& e : kEndings) {
        SCOPED_TRACE(e.what);
        Scan scan;
        scan.Run(Mail(e));
        EXPECT_EQ(scan.First().text, kPrefix + "[x.bin]->" + e.text);
        EXPECT_EQ(scan.First().code, e.code);
        EXPECT_EQ(scan.First().bytes, e.bytes);
    }
}

TEST(ScanFaults, RefusedOutputEndsThePartWithItsNumber) {
    struct Fault {
        const char* what;
        int create, write, close;
        bool named;               // the file was made: "[x.bin]->" is reported
        std::size_t kept;         // bytes kept before the fault (-1: all of them)
    };
    const std::vector<Fault> faults = {
        {"the create", 1, 0, 0, false, 0},
        {"the first write", 0, 1, 0, true, 0},
        {"the second write", 0, 2, 0, true, 3},
        {"the close", 0, 0, 1, true, std::string::npos},
    };
    for (const Ending& e : kEndings) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(e.what) + ", refused at " + f.what);
            Scan scan;
            scan.output.fail_create_at = f.create;
            scan.output.fail_write_at = f.write;
            scan.output.fail_close_at = f.close;
            scan.Run(Mail(e));
            ASSERT_EQ(scan.sink.events.size(), 1u) << "the walk goes on after a fault";
            const std::string failure = "(不明エラー)*" + std::to_string(scan.output.failure_number);
            EXPECT_EQ(scan.First().text, kPrefix + (f.named ? "[x.bin]->" : "") + failure);
            EXPECT_EQ(scan.First().code, code::kUnexpected);
            EXPECT_EQ(scan.First().bytes, e.bytes.substr(0, f.kept));
        }
    }
}

TEST(ScanFaults, ReadFailureSaysWhereItHappened) {
    const Ending& e = kEndings[2];  // the delimiter
    const std::string bytes = Mail(e);
    const auto after_line = [&](int n) {  // offset just after line n (from 1)
        std::size_t pos = 0;
        for (int i = 0; i < n; ++i) pos = bytes.find("\r\n", pos) + 2;
        return pos;
    };
    const std::string failure = "(不明エラー)*" + std::to_string(test::FailingSource::kNumber);
    struct Case {
        const char* what;
        std::size_t good;
        std::string text;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"in the mail's header", after_line(1), "m.eml" + failure, ""},
        {"in the part's header", after_line(4), kPrefix + failure, ""},
        {"in the body", after_line(7), kPrefix + "[x.bin]->" + failure, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FailingSource source(bytes, c.good);
        Scan scan;
        scan.Run(source);
        ASSERT_EQ(scan.sink.events.size(), 1u);
        EXPECT_EQ(scan.First().text, c.text);
        EXPECT_EQ(scan.First().code, code::kUnexpected);
        EXPECT_EQ(scan.First().bytes, c.kept);
    }
}

}  // namespace
}  // namespace mervola

#include "run/MailCommit.h"
#include "tests/support/RecordingHost.h"

namespace mervola {
namespace {

// A refused write (a full disk) reaches the list at every report level; other
// endings keep the level's rule.
TEST(ScanFaults, ARefusedOutputIsListedAtEveryReportLevel) {
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        RunOptions options;
        RunState st;
        test::RecordingHost host;
        Reporter reporter(host, level, st.mail_count);
        test::MemoryOutput output;
        output.fail_write_at = 1;
        RunContext run{options, st, reporter, host, output};
        MailCommit commit(run, "m");
        MailReader reader;
        ScanContext ctx(reader, output, commit);
        const std::string bytes = Mail(kEndings[3]);  // an abnormal character would end it
        MemorySource source(bytes);
        ScanMailFile(ctx, source, "m.eml");
        const std::string failure = "(不明エラー)*" + std::to_string(output.failure_number);
        EXPECT_EQ(host.list, std::vector<std::string>{kPrefix + "[x.bin]->" + failure});
    }
}

}  // namespace
}  // namespace mervola
