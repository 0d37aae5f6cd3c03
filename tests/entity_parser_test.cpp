// The extended mode's entity parser over small mails of every shape real
// mail has: boundaries in all their forms and only from a multipart type,
// delimiters of an enclosing multipart, deep nesting and its limit, a header
// that runs into its body, unknown encodings, a header past its bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/console/CliMain.h"
#include "mail/ScanContext.h"
#include "tests/support/Base64Text.h"
#include "tests/support/ExtendedScan.h"
#include "tests/support/KeptSignals.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Lines = std::vector<std::string>;
using Event = test::RecordingSink::Event;

// A base64 part named n holding "ABC".
Lines Gif(const std::string& n) {
    return {"Content-Type: image/gif; name=" + n, "Content-Transfer-Encoding: base64", "", "QUJD"};
}

// Puts the pieces end to end in the order given and adds nothing between them, so a blank line
// that must end a header has to be in one of the pieces. The result still has no line ends; the
// callers pass it through CrLf.
Lines Join(std::initializer_list<Lines> pieces) {
    Lines out;
    for (const Lines& p : pieces) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One row of the table: the events must match in order and in number, so an event too many fails
// the row just as a missing one does.
struct Case {
    const char* what;
    Lines mail;
    std::vector<Event> events;  // a part's text is "[name]->" + ending after its head
};

const std::vector<Case> kCases = {
    {"a quoted boundary",
     Join({{"Content-Type: multipart/mixed; boundary=\"=_b 1\"", "", "--=_b 1"}, Gif("a.gif"),
           {"--=_b 1--", ""}}),
     {{"m.eml(0000003)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000008)->end mark", code::kEndMark, ""}}},
    {"an unquoted boundary with blanks after it",
     Join({{"Content-Type: multipart/mixed; boundary=b1  ", "", "--b1"}, Gif("a.gif"),
           {"--b1--", ""}}),
     {{"m.eml(0000003)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000008)->end mark", code::kEndMark, ""}}},
    {"a boundary folded onto the next line, blanks around the =",
     Join({{"Content-Type: multipart/mixed;", "\tboundary = \"b1\"", "", "--b1"}, Gif("a.gif"),
           {"--b1--", ""}}),
     {{"m.eml(0000004)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000009)->end mark", code::kEndMark, ""}}},
    {"a boundary in RFC 2231 sections",
     Join({{"Content-Type: multipart/mixed;", " boundary*0*=us-ascii''%3D_88;", " boundary*1*=24f3",
            "", "--=_8824f3"},
           Gif("a.gif"), {"--=_8824f3--", ""}}),
     {{"m.eml(0000005)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000010)->end mark", code::kEndMark, ""}}},
    {"a boundary= on a text/plain part opens nothing (a delivery report)",
     Join({{"Content-Type: multipart/report; boundary=b1", "", "--b1",
            "Content-Type: text/plain; boundary=zz", "", "undelivered", "--b1"},
           Gif("a.gif"), {"--b1--", ""}}),
     {{"m.eml(0000003)->not found name info!not found encoding info!", code::kNoEncoding, ""},
      {"m.eml(0000007)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000012)->end mark", code::kEndMark, ""}}},
    {"a boundary= in a body opens nothing (a quoted script)",
     Join({{"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: text/html",
            "Content-Transfer-Encoding: 7bit", "", "var boundary=\"zz\";", "--b1"},
           Gif("a.gif"), {"--b1--", ""}}),
     {{"m.eml(0000003)->not found name info!not base64(7bit)!", code::kNotBase64, ""},
      {"m.eml(0000008)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000013)->end mark", code::kEndMark, ""}}},
    {"an inner multipart never closed is ended by the outer delimiter",
     Join({{"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
            "Content-Type: multipart/alternative; boundary=b2", "", "--b2"},
           Gif("a.gif"), {"--b1"}, Gif("b.gif"), {"--b1--", ""}}),
     {{"m.eml(0000003)->found new boundary!", code::kPartBoundary, ""},
      {"m.eml(0000006)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000011)->[b.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000016)->end mark", code::kEndMark, ""}}},
    {"an outer end mark closes the inner multipart too",
     Join({{"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
            "Content-Type: multipart/related; boundary=b2", "", "--b2"},
           Gif("a.gif"), {"--b1--", ""}}),
     {{"m.eml(0000003)->found new boundary!", code::kPartBoundary, ""},
      {"m.eml(0000006)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000011)->end mark", code::kEndMark, ""}}},
    {"a part's header running into its delimiter has no body",
     Join({{"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
            "Content-Type: image/gif; name=x.gif", "--b1"},
           Gif("a.gif"), {"--b1--", ""}}),
     {{"m.eml(0000003)->not found content-type end cr/lf!", code::kHeaderUnterminated, ""},
      {"m.eml(0000005)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000010)->end mark", code::kEndMark, ""}}},
    {"a header running straight into base64 starts the body there",
     {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: image/gif; name=a.gif",
      "Content-Transfer-Encoding: base64", "QUJD", "QUJD", "--b1--", ""},
     {{"m.eml(0000003)->[a.gif]->ok!", code::kOkBoundary, "ABCABC"},
      {"m.eml(0000008)->end mark", code::kEndMark, ""}}},
    {"a single-part mail whose header runs into base64",
     {"Content-Transfer-Encoding: base64", "Content-Type: image/gif; name=a.gif", "QUJD"},
     {{"m.eml(0000002)->[a.gif]->ok!", code::kOkPadOrEmpty, "ABC"}}},
    {"an unknown transfer encoding is taken as binary, and said so",
     Join({{"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
            "Content-Type: application/octet-stream; name=z.gz",
            "Content-Transfer-Encoding: x-gzip64", "", "a=3D", "b", "--b1--", ""}}),
     {{"m.eml(0000003)->[z.gz]->ok!(x-gzip64 as binary)", code::kOkBoundary, "a=3D\r\nb"},
      {"m.eml(0000009)->end mark", code::kEndMark, ""}}},
    {"a delimiter with a blank after it",
     Join({{"Content-Type: multipart/mixed; boundary=b1", "", "--b1 "}, Gif("a.gif"),
           {"--b1--\t", ""}}),
     {{"m.eml(0000003)->[a.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000008)->end mark", code::kEndMark, ""}}},
    {"a group open at a line's end goes on over a line of whole groups",
     {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: image/gif; name=a.gif",
      "Content-Transfer-Encoding: base64", "", "QUJDRE", "RkdI", "SQ", "--b1--", ""},
     {{"m.eml(0000003)->[a.gif]->ok!", code::kOkBoundary, "ABCDDdt\x84\x90"},
      {"m.eml(0000010)->end mark", code::kEndMark, ""}}},
    {"an 8-bit byte between lines of whole groups is skipped alone",
     {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: image/gif; name=a.gif",
      "Content-Transfer-Encoding: base64", "", "QUJD", "QU\x82JD", "QUJD", "--b1--", ""},
     {{"m.eml(0000003)->[a.gif]->ok!(skipped 1 chr)", code::kOkBoundary, "ABCABCABC"},
      {"m.eml(0000010)->end mark", code::kEndMark, ""}}},
    {"mixed > message > signed > mixed > related > alternative: six levels",
     Join({{"Content-Type: multipart/mixed; boundary=L1", "", "--L1", "Content-Type: message/rfc822",
            "", "Content-Type: multipart/signed; boundary=L2", "", "--L2",
            "Content-Type: multipart/mixed; boundary=L3", "", "--L3",
            "Content-Type: multipart/related; boundary=L4", "", "--L4",
            "Content-Type: multipart/alternative; boundary=L5", "", "--L5"},
           Gif("deep.gif"), {"--L5--", "--L4--", "--L3--", "--L2--", "--L1--", ""}}),
     {{"m.eml(0000003)->found new boundary!", code::kPartBoundary, ""},
      {"m.eml(0000008)->found new boundary!", code::kPartBoundary, ""},
      {"m.eml(0000011)->found new boundary!", code::kPartBoundary, ""},
      {"m.eml(0000014)->found new boundary!", code::kPartBoundary, ""},
      {"m.eml(0000017)->[deep.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000022)->end mark", code::kEndMark, ""},
      {"m.eml(0000023)->end mark", code::kEndMark, ""},
      {"m.eml(0000024)->end mark", code::kEndMark, ""},
      {"m.eml(0000025)->end mark", code::kEndMark, ""},
      {"m.eml(0000026)->end mark", code::kEndMark, ""}}},
};

// Compares everything a scan reported with the expected list. It is a function of its own so that
// a fatal failure leaves only this function, and the loop over the table still goes on to the next
// row.
void ExpectEvents(const test::ExtendedScan& scan, const std::vector<Event>& events) {
    // Has to be fatal: the loop below indexes both lists by the same i, and a shorter list of
    // reported events would be read past its end.
    ASSERT_EQ(scan.sink.events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        // The whole text is compared, line number included, so a part found at the wrong delimiter
        // fails even when its name and bytes are right.
        EXPECT_EQ(scan.sink.events[i].text, events[i].text);
        EXPECT_EQ(scan.sink.events[i].code, events[i].code);
        EXPECT_EQ(scan.sink.events[i].bytes, events[i].bytes);
    }
}

TEST(EntityParser, EveryShapeGivesItsParts) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new scan for each row, so that the events of one mail are not counted with those of
        // the next.
        test::ExtendedScan scan;
        scan.Run(test::CrLf(c.mail));
        ExpectEvents(scan, c.events);
    }
}

// n multiparts, each the only part of the one around it, the last holding a.gif.
std::string Nested(int n) {
    // The outermost level is written before the loop, so an n of 1 or less still gives one
    // multipart.
    Lines mail = {"Content-Type: multipart/mixed; boundary=n0", "", "--n0"};
    for (int i = 1; i < n; ++i) {
        const std::string b = "n" + std::to_string(i);
        // From eleven levels on, some delimiters begin with the whole of another, as --n10 does
        // with --n1, so a parser that compared only the beginning could take one for the other.
        mail.insert(mail.end(), {"Content-Type: multipart/mixed; boundary=" + b, "", "--" + b});
    }
    for (const std::string& line : Gif("a.gif")) mail.push_back(line);
    // No closing delimiter is written for any level, so the innermost part can only end with the
    // mail itself.
    mail.push_back("");
    return test::CrLf(mail);
}

// Tries one depth well inside the limit and one far past it. The first must still reach the part
// at the bottom; the second must stop with a single overflow event as its last.
TEST(EntityParser, NestingHasOneLimit) {
    {
        test::ExtendedScan scan;
        scan.Run(Nested(32));  // within the limit: the part is found
        // back() on an empty vector is undefined, so an empty list must end the test here.
        ASSERT_FALSE(scan.sink.events.empty());
        // (the mail ends before its delimiters)
        EXPECT_EQ(scan.sink.events.back().text,
                  "m.eml(0000096)->[a.gif]->not found base64 data end mark!");
    }
    test::ExtendedScan scan;
    scan.Run(Nested(200));
    ASSERT_FALSE(scan.sink.events.empty());
    const Event& last = scan.sink.events.back();
    EXPECT_EQ(last.code, code::kBoundaryOverflow);
    // Only the ending is compared, so the line at which the limit is met is not fixed by this
    // check; the count of events below fixes the depth.
    EXPECT_TRUE(last.text.ends_with(")->over new boundary!")) << last.text;
    // The 64 include the overflow event itself: 63 events come before it and none after, though
    // the mail goes on for many more levels.
    EXPECT_EQ(scan.sink.events.size(), 64u) << "one message per level within the limit";
}

TEST(EntityParser, HeaderPastItsBoundFailsTheMail) {
    // Two million folded lines would take gigabytes if kept: the part's
    // header is cut off at its bound, and nothing more of the mail is read.
    std::string mail = test::CrLf({"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                                   "Content-Type: image/gif; name=a.gif"});
    // The leading blank makes each of these lines a continuation of the Content-Type header, so
    // the loop grows one single header to 3 MiB instead of adding new ones.
    const std::string folded = " x-unused-parameter=yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy;\r\n";
    while (mail.size() < (std::size_t{3} << 20)) mail += folded;
    // The rest is well formed on purpose: the header ends, a body follows, and then a second part
    // and an end mark. Had the scan gone on past the bound, b.gif or the end mark would show up as
    // further events.
    mail += test::CrLf(Join({{""}, {"QUJD", "--b1"}, Gif("b.gif"), {"--b1--", ""}}));
    test::ExtendedScan scan;
    scan.Run(mail);
    // Exactly one event, the failed part's own; it is also what makes the two reads of events[0]
    // below valid.
    ASSERT_EQ(scan.sink.events.size(), 1u);
    EXPECT_EQ(scan.sink.events[0].text, "m.eml(0000003)->(不明エラー)*6");
    EXPECT_EQ(scan.sink.events[0].code, code::kUnexpected);
}

}  // namespace
}  // namespace mervola

namespace mervola {
namespace {

// A multipart mail whose one part is a message/rfc822 in base64 around message.
std::string AttachedInBase64(const std::string& message, const std::string& b = "b1") {
    Lines mail = {"Content-Type: multipart/mixed; boundary=" + b, "", "--" + b,
                  "Content-Type: message/rfc822", "Content-Transfer-Encoding: base64", ""};
    // The base64 alphabet has no hyphen, so no line of the encoded message can be taken for a
    // delimiter, whatever bytes the message holds.
    for (const std::string& line : test::Base64Lines(message)) mail.push_back(line);
    mail.push_back("--" + b + "--");
    mail.push_back("");
    return test::CrLf(mail);
}

TEST(EntityParser, AttachedMessagesShareOneRoomPerMail) {
    // The outer message (about 11 MB) is held; the one inside it (7 MB) no
    // longer fits in what is left of the mail's room and is written out whole.
    const std::string inner = "Subject: inner\r\n\r\n" + test::NoiseBytes(7u << 20);
    const std::string outer = "Subject: outer\r\n" + AttachedInBase64(inner, "i1");
    // These two checks guard the sizes the test depends on: outer must fit by itself, and outer
    // and inner together must not. If the bound or the sizes change, the test stops here instead
    // of passing through a different path.
    ASSERT_LT(outer.size(), kAttachedMessagesInMemory);
    ASSERT_GT(outer.size() + inner.size(), kAttachedMessagesInMemory);
    test::ExtendedScan scan;
    // The second wrapping, with the default boundary b1, so the noise is under two layers of
    // base64.
    scan.Run(AttachedInBase64(outer));
    ASSERT_EQ(scan.sink.events.size(), 3u);
    // Line numbers are chained from the outside in: 3 is the delimiter in the mail, 4 the one in
    // the decoded outer message.
    EXPECT_EQ(scan.sink.events[0].text, "m.eml(0000003)->(0000004)->[(untitled)]->ok!");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a failure,
    // megabytes of noise.
    EXPECT_TRUE(scan.sink.events[0].bytes == inner) << "the inner message, whole";
    // The end mark of the outer message's multipart. Its line number depends on how many base64
    // lines come before it, so only the text around the number is checked.
    EXPECT_TRUE(scan.sink.events[1].text.starts_with("m.eml(0000003)->(")) << scan.sink.events[1].text;
    EXPECT_TRUE(scan.sink.events[1].text.ends_with(")->end mark"));
}

// Through the run, in a real folder: a mail that fails (too deep, a header
// past its bound) ends with its line and the run goes on to the next; an
// attached message too large to hold is named ".eml".
TEST(EntityParserRun, FailedMailsEndAloneAndLargeMessagesAreEml) {
    test::TempDir dir;
    // A hundred levels are past the limit, since the test above sees the overflow as its 64th
    // event.
    dir.Write("a.eml", Nested(100));
    std::string bounded = test::CrLf({"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                                      "Content-Type: image/gif; name=x.gif"});
    while (bounded.size() < (std::size_t{2} << 20)) bounded += " y=zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz;\r\n";
    dir.Write("b.eml", bounded + test::CrLf({"", "QUJD", "--b1--", ""}));
    dir.Write("c.eml", AttachedInBase64("Subject: big\r\n\r\n" + test::NoiseBytes((16u << 20) + 10)));
    // A sound mail beside the failing ones: its file must appear with its full content.
    dir.Write("d.eml", test::CrLf(Join({{"Content-Type: multipart/mixed; boundary=b1", "", "--b1"},
                                        Gif("d.gif"), {"--b1--", ""}})));
    const test::KeptSignals kept;  // the run watches signals and ignores SIGPIPE
    // Nothing between this and GetCapturedStdout may leave the test early, or the capture would
    // stay on and swallow later output.
    testing::internal::CaptureStdout();
    RunCli({"--extended", "--report", "2", dir.Path()});
    const std::string out = testing::internal::GetCapturedStdout();
    // The list is exact, so it also shows that the two failing mails left no file, not even the
    // x.gif named in the header of b.eml.
    EXPECT_EQ(dir.Names("outemlMT"), (Lines{"c_untitled(0).eml", "d_d.gif"}));
    EXPECT_EQ(dir.Read("outemlMT/d_d.gif"), "ABC");
    EXPECT_NE(out.find("->over new boundary!"), std::string::npos) << out;
    // The console's text is in its own code page (CP932 on Windows): the
    // failure's line is found by its ASCII ends.
    const std::size_t b = out.find("b.eml(0000003)->(");
    // Fatal because substr below throws when its start is npos.
    ASSERT_NE(b, std::string::npos) << out;
    // If no newline follows, npos - b is still larger than what remains, and substr cuts it down
    // to the end of the output.
    const std::string line = out.substr(b, out.find('\n', b) - b);
    // The second form is for output whose lines end in CR LF: the cut at the newline leaves the CR
    // on the line.
    EXPECT_TRUE(line.ends_with(")*6") || line.ends_with(")*6\r")) << line;
}

}  // namespace
}  // namespace mervola
