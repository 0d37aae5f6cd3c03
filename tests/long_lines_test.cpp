// Lines longer than the reader holds whole: a base64 body line of any length
// is decoded as it streams, with the endings and bytes of a line held whole;
// any other line past the bound is failure 6 for its mail, and the run goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/MailReader.h"
#include "mail/ScanMailFile.h"
#include "tests/support/Base64Text.h"
#include "tests/support/MailRun.h"
#include "tests/support/MemoryScan.h"
#include "tests/support/Sha256.h"

namespace mervola {
namespace {

using Lines = std::vector<std::string>;

constexpr std::size_t kMax = MailReader::kMaxLine;
constexpr std::size_t kBlock = std::size_t{1} << 17;  // the reader's block size

const Lines kHead = {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                     "Content-Type: application/octet-stream; name=\"x.bin\"",
                     "Content-Transfer-Encoding: base64", ""};
const std::string kPrefix = "m.eml(0000003)->[x.bin]->";
const std::string kFailure6 = "(不明エラー)*6";

// The mail's bytes up to its first body line.
std::string HeadBytes() { return test::CrLf(kHead); }

// The mail's bytes scanned in the strict mode.
struct Scan : test::MemoryScan {
    explicit Scan(const std::string& bytes) { Run(bytes); }
};

// "QUJD" ("ABC") repeated to n characters (n a multiple of 4).
std::string Abc(std::size_t n) {
    std::string s;
    s.reserve(n);
    while (s.size() < n) s += "QUJD";
    return s;
}

TEST(LongLines, FiveMegabyteBase64LineDecodesInFullWithEveryEnding) {
    const std::string data = test::NoiseBytes(3 * 1'750'000 + 2);  // ends with a pad
    const std::string line = test::Base64(data);
    ASSERT_GT(line.size(), 5'000'000u);
    const std::string whole = test::Sha256Hex(data);
    const std::string without_last = test::Sha256Hex(data.substr(0, data.size() - 2));
    struct Case {
        const char* what;
        std::string body;
        std::string ending;
        ReportCode code;
        std::string sha;
    };
    const std::string groups = line.substr(0, line.size() - 4);  // whole groups, no pad
    const std::vector<Case> cases = {
        {"the pad", line + "\r\n--b1--\r\n", "ok!", code::kOkPadOrEmpty, whole},
        {"the delimiter on the next line", groups + "\r\n--b1--\r\n", "ok!", code::kOkBoundary,
         without_last},
        {"an empty line", groups + "\n\n", "ok!", code::kOkPadOrEmpty, without_last},
        {"the end of the mail, no line end", groups, "not found base64 data end mark!",
         code::kBodyUnterminated, without_last},
        {"a space", groups + " QUJD\r\n", "found abnormal chr in base64!", code::kAbnormalChar,
         without_last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scan scan(HeadBytes() + c.body);
        EXPECT_EQ(scan.First().text, kPrefix + c.ending);
        EXPECT_EQ(scan.First().code, c.code);
        EXPECT_EQ(test::Sha256Hex(scan.First().bytes), c.sha);
    }
}

TEST(LongLines, DelimiterAnywhereInALongLineEndsTheBodyUndecoded) {
    // Decoding of the line would stop at its "." early on; a delimiter at any
    // place after it, across the head, a block's end or the head's end,
    // still ends the body with code 1 and nothing of that line decoded.
    const std::string start = HeadBytes() + "QUJD\r\n";  // one line before: "ABC"
    const std::string dot = "QUJD.";
    const std::size_t seam = kMax - dot.size();                    // the head's end
    const std::size_t block_end = 10 * kBlock - start.size() - dot.size();  // past the head
    struct Case {
        const char* what;
        std::size_t at;  // data characters between the "." and the delimiter
    };
    std::vector<Case> cases = {{"in the head", 1000}, {"far past the head", 3 * kMax}};
    for (std::size_t split = 0; split <= 4; ++split) {
        cases.push_back({"straddling the head's end", seam - split});
        cases.push_back({"straddling a block's end", block_end - split});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.at));
        const std::string line = dot + std::string(c.at, 'A') + "--b1" + std::string(kMax, 'A');
        Scan with(start + line + "\r\n");
        EXPECT_EQ(with.First().text, kPrefix + "ok!");
        EXPECT_EQ(with.First().code, code::kOkBoundary);
        EXPECT_EQ(with.First().bytes, "ABC");
        // without the delimiter the line is decoded up to its "."
        std::string plain = line;
        plain.replace(dot.size() + c.at, 4, "AAAA");
        Scan without(start + plain + "\r\n--b1--\r\n");
        EXPECT_EQ(without.First().text, kPrefix + "found abnormal chr in base64!");
        EXPECT_EQ(without.First().bytes, "ABCABC");
    }
}

TEST(LongLines, DelimiterLineRightAtABlockBoundary) {
    // A long data line whose line end fills a block to its last byte, and the
    // same with the CR LF split over the blocks: the delimiter line starts the
    // next block.
    for (std::size_t before_end : {2u, 1u}) {
        SCOPED_TRACE(before_end);
        const std::size_t n = (12 * kBlock - HeadBytes().size() - before_end) / 4 * 4;
        const std::string pad(12 * kBlock - HeadBytes().size() - before_end - n, ' ');
        // pad: blanks in front of the head keep the body line's length a multiple of 4
        std::string bytes = HeadBytes();
        bytes.insert(0, pad);
        bytes += Abc(n) + "\r\n--b1\r\n";
        ASSERT_EQ(bytes.rfind("\r\n--b1\r\n") + before_end, 12 * kBlock);
        Scan scan(bytes);
        EXPECT_EQ(scan.First().code, code::kOkBoundary);
        EXPECT_EQ(scan.First().bytes.size(), n / 4 * 3);
        EXPECT_EQ(scan.First().bytes.substr(0, 6), "ABCABC");
    }
}

TEST(LongLines, DoubleByteCharacterAfterALongDataRunIsFailure6WithTheBytesBefore) {
    const std::string data = Abc(2 * kMax + 8);
    Scan scan(HeadBytes() + data + "\x95\x5C" + "QUJD\r\n--b1--\r\n");
    EXPECT_EQ(scan.First().text, kPrefix + kFailure6);
    EXPECT_EQ(scan.First().code, code::kUnexpected);
    EXPECT_EQ(scan.First().bytes.size(), data.size() / 4 * 3);
}

TEST(LongLines, LineOutsideABodyPastTheBoundIsFailure6ForItsMail) {
    const std::string big(2 * kMax, 'x');
    const std::string at_bound(kMax - 9, 'x');  // "Subject: " + this: exactly the bound
    struct Case {
        const char* what;
        Lines lines;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"in the mail's header", {"Subject: " + big, kHead[0], "", "--b1--"}, {"m.eml" + kFailure6}},
        {"in a part's header",
         {kHead[0], "", "--b1", "X-Long: " + big, "Content-Transfer-Encoding: base64", "", "QUJD"},
         {"m.eml(0000003)->" + kFailure6}},
        {"in a text part",
         {kHead[0], "", "--b1", "Content-Type: text/plain", "", big, "--b1--"},
         {"m.eml(0000003)->not found name info!not found encoding info!", "m.eml" + kFailure6}},
        {"in the preamble", {kHead[0], "", big, "--b1--"}, {"m.eml" + kFailure6}},
        {"a line at the bound is no failure", {"Subject: " + at_bound, "", "text"},
         {"m.eml(content-type情報なし)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scan scan(test::CrLf(c.lines));
        std::vector<std::string> messages;
        for (const auto& e : scan.sink.events) messages.push_back(e.text);
        EXPECT_EQ(messages, c.messages);
        const bool failed = c.messages.back().ends_with(kFailure6);
        EXPECT_EQ(scan.sink.events.back().code, failed ? code::kUnexpected : code::kNoAttachmentInfo);
    }
}

// A name folded over many lines is bounded as one line is: past the bound
// its mail fails with failure 6.
TEST(LongLines, AFoldedNamePastTheBoundIsFailure6ForItsMail) {
    const std::string piece(kMax / 16, 'x');
    const std::string word = "=?utf-8?q?" + std::string(kMax / 16, 'x') + "?=";
    const auto folded = [&](const std::string& first, const std::string& next, std::size_t lines) {
        Lines l = {kHead[0], "", "--b1", "Content-Type: application/octet-stream; name=" + first};
        for (std::size_t i = 0; i < lines; ++i) l.push_back(" " + next);
        for (const char* tail : {"Content-Transfer-Encoding: base64", "", "QUJD", "--b1--"})
            l.push_back(tail);
        return l;
    };
    struct Case {
        const char* what;
        Lines lines;
        bool failed;
    };
    const std::vector<Case> cases = {
        {"a quote that never closes", folded("\"" + piece, piece, 16), true},
        {"encoded words without quotes", folded(word, word, 16), true},
        {"a quote that closes within the bound", folded("\"" + piece, piece, 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scan scan(test::CrLf(c.lines));
        ASSERT_FALSE(scan.sink.events.empty());
        if (c.failed) {
            EXPECT_EQ(scan.First().text, "m.eml(0000003)->" + kFailure6);
            EXPECT_EQ(scan.First().code, code::kUnexpected);
        } else {
            EXPECT_FALSE(scan.First().text.ends_with(kFailure6)) << scan.First().text.substr(0, 100);
        }
    }
}

TEST(LongLines, RunReportsALongHeaderLineAndExtractsTheNextMail) {
    test::MailRun run;
    const std::string data = test::NoiseBytes(3'000'000);
    Lines good = kHead;
    good.push_back(test::Base64(data));  // one line of 4 MB
    good.push_back("--b1--");
    run.AddMail("a.eml", {"Subject: " + std::string(2 * kMax, 'x'), kHead[0], "", "--b1--"});
    run.AddMail("b.eml", good);
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{"a.eml" + kFailure6, "b.eml(0000003)->[x.bin]->ok!"}));
    EXPECT_EQ(test::Sha256Hex(run.dir.Read("outemlMT/b_x.bin")), test::Sha256Hex(data));
}

TEST(LongLines, TextPartLineLongerThanABlockIsReadWhole) {
    // below the bound: the line is read as any other, the next part is found
    Lines lines = {kHead[0], "", "--b1", "Content-Type: text/plain", "",
                   std::string(kMax - 1, 't'), "--b1"};
    lines.insert(lines.end(), kHead.begin() + 3, kHead.end());
    lines.push_back("QUJD");
    lines.push_back("--b1--");
    Scan scan(test::CrLf(lines));
    ASSERT_EQ(scan.sink.events.size(), 2u);
    EXPECT_EQ(scan.First().code, code::kNoEncoding);
    EXPECT_EQ(scan.sink.events[1].text, "m.eml(0000007)->[x.bin]->ok!");
    EXPECT_EQ(scan.sink.events[1].bytes, "ABC");
}

}  // namespace
}  // namespace mervola
