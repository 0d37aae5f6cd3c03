// The top-level header of a mail: content type, boundary, base64 flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/ScanMailFile.h"
#include "tests/support/MemoryOutput.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

// Runs FindTopBoundary over small mails held in memory and compares what it leaves behind with a
// table. Each row gives the mail's lines and the expected return value, boundary, text added to
// the report message and line number. The parameterised test turns a row into bytes, opens a
// MailReader on them and passes the reader in through a ScanContext, whose fields then carry the
// results back. A second test feeds one mail with three kinds of line end and expects the same
// results from each.
struct TopCase {
    const char* what;
    std::vector<std::string> lines;
    bool result;
    std::string boundary;
    std::string appended;  // what FindTopBoundary adds to report_msg
    std::int64_t line_no;  // of cur_line when it returns
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TopCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const TopCase& c, std::ostream* os) { *os << c.what; }

class FindTopBoundaryTest : public ::testing::TestWithParam<TopCase> {};

TEST_P(FindTopBoundaryTest, ReadsTheTopLevelHeader) {
    const TopCase& c = GetParam();
    const std::string bytes = test::CrLf(c.lines);
    MemorySource source(bytes);
    MailReader reader;
    test::MemoryOutput output;
    test::RecordingSink sink;
    ScanContext f(reader, output, sink);
    // Filled beforehand so that the check can tell adding from replacing: "m.eml" has to stay in
    // front of whatever the row expects to be appended.
    f.report_msg = "m.eml";
    // A leftover value from an earlier mail. Rows that expect an empty boundary pass only if the
    // call clears this slot even when it finds nothing.
    f.boundaries[0] = "stale";
    // The context is built on the reader before this, but FindTopBoundary gets its lines through
    // that reader, so the source has to be opened before the call.
    reader.Open(source);
    EXPECT_EQ(FindTopBoundary(f), c.result);
    EXPECT_EQ(f.boundaries[0], c.boundary);
    EXPECT_EQ(f.report_msg, "m.eml" + c.appended);
    EXPECT_EQ(f.line_no, c.line_no);
}

// Stands in front of the boundary on one header line, so "b1" is found only if the reader delivers
// the line whole.
const std::string kLong(40000, 'x');

// An unquoted value runs up to the next semicolon and keeps a blank before it, hence "b1 ". A
// semicolon straight after the equals sign is itself taken as the value. True with an empty
// boundary means a base64 mail of a single part, which is why empty quotes give false alone but
// true after a base64 line. A keyword on the very last line of the mail does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTopBoundaryTest,
    ::testing::Values(
        TopCase{"no content type", {"From: a", "", "body"}, false, "", "(content-type情報なし)", 3},
        TopCase{"unquoted on line 2", {"From: a", "Content-Type: multipart/mixed; boundary=b1", "", "x"},
                true, "b1", "", 2},
        TopCase{"quoted", {"Content-Type: multipart/mixed; boundary=\"b1\"", "", "x"}, true, "b1", "", 1},
        TopCase{"folded onto the next line",
                {"Subject: s", "Content-Type: multipart/mixed;", "\tboundary=b1", "", "x"}, true, "b1", "", 3},
        TopCase{"parameter after a semicolon", {"Content-Type: m; boundary=b1; type=x", "", "x"}, true, "b1", "", 1},
        TopCase{"blank before the semicolon", {"Content-Type: m; boundary=b1 ;type=x", "", "x"}, true, "b1 ", "", 1},
        TopCase{"semicolon right after the keyword", {"Content-Type: m; boundary=;", "", "x"}, true, ";", "", 1},
        TopCase{"empty quotes", {"Content-Type: m; boundary=\"\"", "", "x"}, false, "", "", 1},
        TopCase{"empty quotes after base64",
                {"Content-Type: m", "Content-Transfer-Encoding: base64", " boundary=\"\"", "", "x"}, true, "", "", 3},
        TopCase{"unclosed quote runs to the end", {"Content-Type: m; boundary=\"b1 x", "", "x"}, true, "b1 x", "", 1},
        TopCase{"single-part base64",
                {"Content-Type: image/jpeg", "Content-Transfer-Encoding: base64", "", "QUJD"}, true, "",
                "(添付ファイル情報なし)", 3},
        TopCase{"BASE64 in capitals", {"Content-Type: a", "Content-Transfer-Encoding: BASE64", "", "x"}, true, "",
                "(添付ファイル情報なし)", 3},
        TopCase{"no blank after the colon", {"Content-Type: a", "Content-Transfer-Encoding:base64", "", "x"}, true,
                "", "(添付ファイル情報なし)", 3},
        TopCase{"blank after the value", {"Content-Type: a", "Content-Transfer-Encoding: base64 \t", "", "x"}, true,
                "", "(添付ファイル情報なし)", 3},
        TopCase{"colon and blanks only", {"Content-Type: a", "Content-Transfer-Encoding:  ", "", "x"}, false, "",
                "(添付ファイル情報なし)", 3},
        TopCase{"encoding before the content type is not seen",
                {"Content-Transfer-Encoding: base64", "Content-Type: a", "", "x"}, false, "",
                "(添付ファイル情報なし)", 3},
        TopCase{"keyword anywhere in the line", {"Old-Content-Type: text/plain", "", "x"}, false, "",
                "(添付ファイル情報なし)", 2},
        TopCase{"content type on the last line", {"From: a", "Content-Type: m; boundary=b1"}, false, "",
                "(添付ファイル情報なし)", 2},
        TopCase{"boundary on the last line", {"Content-Type: m;", " boundary=b1"}, false, "",
                "(添付ファイル情報なし)", 2},
        TopCase{"a 40000-character header line",
                {"Content-Type: multipart/mixed; x=" + kLong + "; boundary=b1", "", "x"}, true, "b1", "", 1}),
    [](const ::testing::TestParamInfo<TopCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and wants each name once,
        // so two descriptions that differ just in punctuation would clash. "BASE64 in capitals"
        // becomes BASE64_in_capitals. The cast matters because isalnum is undefined for negative
        // char values.
        std::string name;
        for (const char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(FindTopBoundaryLineEnds, LfCrAndCrLfMailsReadAlike) {
    const std::vector<std::string> lines = {"From: a", "Content-Type: multipart/mixed;", " boundary=\"b1\"",
                                            "", "--b1"};
    // The end is added after each line, the last one included. The boundary is on the third line
    // whichever end is used, so CR LF has to count as one end and not two.
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        std::string bytes;
        for (const auto& l : lines) bytes += l + eol;
        MemorySource source(bytes);
        MailReader reader;
        test::MemoryOutput output;
        test::RecordingSink sink;
        ScanContext f(reader, output, sink);
        reader.Open(source);
        EXPECT_TRUE(FindTopBoundary(f));
        EXPECT_EQ(f.boundaries[0], "b1");
        EXPECT_EQ(f.line_no, 3);
        // The current line stays as it was read, with its leading blank and its quotes but without
        // the line end; only the stored boundary is stripped.
        EXPECT_EQ(f.cur_line, " boundary=\"b1\"");
    }
}

}  // namespace
}  // namespace mervola
