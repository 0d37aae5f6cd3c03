// mervola-cli --extended over a real mail folder: the new paths' files get
// their names from the commit, inside the output folder, one name per file;
// without --extended the same mails give what they gave before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/console/CliMain.h"
#include "tests/support/KeptSignals.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Names = std::vector<std::string>;

// A run of the command line changes the process's signal dispositions: each
// test puts them back.
class ExtendedRun : public ::testing::Test {
    test::KeptSignals kept_;
};

void WriteMails(const test::TempDir& dir) {
    // A single-part base64 mail, and one whose encoding comes first (no name).
    dir.Write("a.eml", test::CrLf({"Content-Type: image/jpeg; name=\"../../p.jpg\"",
                                   "Content-Transfer-Encoding: base64", "", "QUJD"}));
    dir.Write("b.eml", test::CrLf({"Content-Transfer-Encoding: base64", "Content-Type: image/jpeg",
                                   "", "QUJD"}));
    // uuencode blocks whose names climb out of the folder or hold a drive.
    dir.Write("c.eml", test::CrLf({"Subject: x", "", "begin 644 ../../../u.txt", "#04)#", "end",
                                   "begin 644 C:\\tmp\\u.txt", "#04)#", "end"}));
    // A quoted-printable attachment.
    dir.Write("d.eml", test::CrLf({"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                                   "Content-Type: text/plain; name=q.txt",
                                   "Content-Transfer-Encoding: quoted-printable", "", "=41=42",
                                   "--b1--", ""}));
}

TEST_F(ExtendedRun, FilesAreNamedInsideTheOutputFolder) {
    test::TempDir dir;
    WriteMails(dir);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"--extended", "--report", "2", dir.Path()}), 0);
    testing::internal::GetCapturedStdout();
    const Names expected = {"a_p.jpg", "b_untitled(0).jpg", "c_u(0).txt", "c_u.txt", "d_q.txt"};
    EXPECT_EQ(dir.Names("outemlMT"), expected);
    EXPECT_EQ(dir.Read("outemlMT/a_p.jpg"), "ABC");
    EXPECT_EQ(dir.Read("outemlMT/c_u(0).txt"), "ABC");
    EXPECT_EQ(dir.Read("outemlMT/d_q.txt"), "AB");
    // nothing was written beside the mails
    for (const std::string& n : dir.Names())
        EXPECT_TRUE(n.ends_with(".eml") || n == "outemlMT" || n.ends_with(".log")) << n;
}

TEST_F(ExtendedRun, StrictModeTakesNoneOfThem) {
    test::TempDir dir;
    WriteMails(dir);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"--yes", dir.Path()}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dir.Names("outemlMT"), Names{});
}

}  // namespace
}  // namespace mervola
