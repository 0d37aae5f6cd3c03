// The extended mode's new paths meet refused output files and failed reads:
// each part says so with the number, keeps what was written, and the walk of
// the mail ends there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ExtendedScan.h"
#include "tests/support/FailingSource.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

struct Path {
    const char* what;
    std::vector<std::string> mail;
    std::string head;    // the part's message before its name
    std::size_t before;  // events reported before the part
    std::string data;    // the first data line, which decodes to "ABC"
};

const std::vector<Path> kPaths = {
    {"a single-part base64 mail",
     {"Content-Type: image/gif; name=g.gif", "Content-Transfer-Encoding: base64", "", "QUJD",
      "QUJD", "QUJD"},
     "m.eml(0000003)->", 0, "QUJD"},
    {"quoted-printable",
     {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: text/plain; name=q.txt",
      "Content-Transfer-Encoding: quoted-printable", "", "ABC", "ABC", "ABC", "--b1--", "--b1", ""},
     "m.eml(0000003)->", 0, "ABC"},
    {"uuencode in a text part",
     {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: text/plain", "",
      "begin 644 u.bin", "#04)#", "#04)#", "#04)#", "end", "--b1--", "--b1", ""},
     "m.eml(0000006)->", 1, "#04)#"},
};

TEST(ExtendedFaults, RefusedOutputEndsTheMailWithItsNumber) {
    struct Fault {
        const char* what;
        int create, write;
        bool named;
    };
    const std::vector<Fault> faults = {{"the create", 1, 0, false}, {"the first write", 0, 1, true}};
    for (const Path& p : kPaths) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(p.what) + ", refused at " + f.what);
            test::ExtendedScan scan;
            scan.output.fail_create_at = f.create;
            scan.output.fail_write_at = f.write;
            scan.Run(test::CrLf(p.mail));
            ASSERT_EQ(scan.sink.events.size(), p.before + 1) << "the walk goes on after a fault";
            const auto& e = scan.sink.events.back();
            EXPECT_EQ(e.code, code::kUnexpected);
            EXPECT_TRUE(e.text.starts_with(p.head + (f.named ? "[" : "(不明エラー)"))) << e.text;
            EXPECT_TRUE(e.text.ends_with("(不明エラー)*" + std::to_string(scan.output.failure_number)))
                << e.text;
            EXPECT_EQ(e.bytes, "");
        }
    }
}

TEST(ExtendedFaults, ReadFailureInTheBodyKeepsWhatWasDecoded) {
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.what);
        const std::string bytes = test::CrLf(p.mail);
        // Fails just after the first data line.
        const std::size_t good = bytes.find("\r\n", bytes.find(p.data + "\r\n")) + 2;
        test::FailingSource source(bytes, good);
        test::ExtendedScan scan;
        scan.Run(source);
        ASSERT_EQ(scan.sink.events.size(), p.before + 1);
        const auto& e = scan.sink.events.back();
        EXPECT_EQ(e.code, code::kUnexpected);
        EXPECT_TRUE(e.text.ends_with("(不明エラー)*" + std::to_string(test::FailingSource::kNumber)))
            << e.text;
        EXPECT_EQ(e.bytes, "ABC");
    }
}

}  // namespace
}  // namespace mervola
