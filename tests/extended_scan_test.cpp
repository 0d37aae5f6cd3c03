// The extended mode over one mail in memory: every path that the strict rules
// leave gives its attachment, named from its headers, with the ending that
// says how it was read; the events come in the mail's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Base64Text.h"
#include "tests/support/ExtendedScan.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Lines = std::vector<std::string>;
using Event = test::RecordingSink::Event;

const Lines kMultipart = {"Content-Type: multipart/mixed; boundary=b1", "", "--b1"};

// A multipart mail: its header, the part's lines, and an empty last line (an
// end mark on the mail's last line is not reported).
Lines Join(Lines a, const Lines& b) {
    // a is a copy, so kMultipart itself stays as it is for the next case.
    a.insert(a.end(), b.begin(), b.end());
    a.push_back("");
    return a;
}

// One mail and what the sink must hold after the scan. An event's three values are its text, its
// code and the attachment's decoded bytes, which are empty for events that give no attachment,
// such as an end mark.
struct Case {
    const char* what;
    Lines mail;
    std::vector<Event> events;  // in order; a part's text is "[name]->" + ending after its head
};

const std::vector<Case> kCases = {
    {"a single-part base64 mail",
     {"Subject: x", "Content-Type: image/jpeg; name=\"a.jpg\"",
      "Content-Transfer-Encoding: base64", "", "QUJD", "QUJD"},
     {{"m.eml(0000004)->[a.jpg]->ok!", code::kOkPadOrEmpty, "ABCABC"}}},
    {"the encoding before the type (no name: untitled)",
     {"Content-Transfer-Encoding: base64", "Content-Type: image/jpeg", "", "QUI="},
     {{"m.eml(0000003)->[(untitled)]->ok!", code::kOkPadOrEmpty, "AB"}}},
    {"a single-part text without attachment",
     {"Content-Type: text/plain", "", "hello"},
     {{"m.eml(添付ファイル情報なし)", code::kNoAttachmentInfo, ""}}},
    {"a mail without any header of its kind",
     {"Subject: x", "", "hello"},
     {{"m.eml(content-type情報なし)", code::kNoAttachmentInfo, ""}}},
    {"base64 with blanks, a stray character, an empty line, trailing blanks",
     Join(kMultipart, {"Content-Type: application/octet-stream; name=x.bin",
                       "Content-Transfer-Encoding: base64", "", "QU JD", "", "Q.UJD  ", "QUJD",
                       "--b1--"}),
     {{"m.eml(0000003)->[x.bin]->ok!(skipped 4 chr)", code::kOkBoundary, "ABCABCABC"},
      {"m.eml(0000011)->end mark", code::kEndMark, ""}}},
    {"8-bit bytes in base64 are skipped one by one",
     Join(kMultipart, {"Content-Type: image/gif; name=g.gif", "Content-Transfer-Encoding: base64",
                       "", "QU\x82\xa0JD", "--b1--"}),
     {{"m.eml(0000003)->[g.gif]->ok!(skipped 2 chr)", code::kOkBoundary, "ABC"},
      {"m.eml(0000008)->end mark", code::kEndMark, ""}}},
    {"a lead byte does not swallow the digit after it",
     Join(kMultipart, {"Content-Type: image/gif; name=g.gif", "Content-Transfer-Encoding: base64",
                       "", "QU\x83JD", "\x88QUJD", "QUJD\x82", "QUJD", "--b1--"}),
     {{"m.eml(0000003)->[g.gif]->ok!(skipped 3 chr)", code::kOkBoundary, "ABCABCABCABC"},
      {"m.eml(0000011)->end mark", code::kEndMark, ""}}},
    {"delimiter and end mark with transport padding",
     Join(kMultipart, {"Content-Type: image/gif; name=g.gif", "Content-Transfer-Encoding: base64",
                       "", "QUJD", "--b1 \t", "Content-Type: image/gif; name=h.gif",
                       "Content-Transfer-Encoding: base64", "", "QUJD", "--b1--  "}),
     {{"m.eml(0000003)->[g.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000008)->[h.gif]->ok!", code::kOkBoundary, "ABC"},
      {"m.eml(0000013)->end mark", code::kEndMark, ""}}},
    {"a base64 part ended by the mail's end",
     Join(kMultipart, {"Content-Type: image/gif; name=g.gif", "Content-Transfer-Encoding: base64",
                       "", "QUJD"}),
     {{"m.eml(0000003)->[g.gif]->not found base64 data end mark!", code::kBodyUnterminated,
       "ABC"}}},
    {"quoted-printable: =XY, soft breaks, trailing blanks dropped, line ends kept",
     Join(kMultipart, {"Content-Type: text/plain; name=\"q.txt\"",
                       "Content-Transfer-Encoding: quoted-printable", "", "a=3Db  ", "soft=",
                       "line=C3=A9", "=ZZ", "--b1--"}),
     {{"m.eml(0000003)->[q.txt]->ok!(quoted-printable)", code::kOkBoundary,
       "a=b\r\nsoftline\xC3\xA9\r\n=ZZ"},
      {"m.eml(0000011)->end mark", code::kEndMark, ""}}},
    {"7bit attachment by its disposition: bytes as in the mail",
     Join(kMultipart, {"Content-Disposition: attachment; filename=\"t.txt\"",
                       "Content-Transfer-Encoding: 7bit", "", "x  ", "", "y", "--b1--"}),
     {{"m.eml(0000003)->[t.txt]->ok!(7bit)", code::kOkBoundary, "x  \r\n\r\ny"},
      {"m.eml(0000010)->end mark", code::kEndMark, ""}}},
    {"8bit attachment without a name: untitled",
     Join(kMultipart, {"Content-Type: application/pdf", "Content-Disposition: attachment",
                       "Content-Transfer-Encoding: 8bit", "", "\x82\xa0", "--b1--"}),
     {{"m.eml(0000003)->[(untitled)]->ok!(8bit)", code::kOkBoundary, "\x82\xa0"},
      {"m.eml(0000009)->end mark", code::kEndMark, ""}}},
    {"a single-part quoted-printable attachment keeps its last line end",
     {"Content-Type: text/plain; name=q.txt", "Content-Transfer-Encoding: quoted-printable", "",
      "a=41", ""},
     {{"m.eml(0000003)->[q.txt]->ok!(quoted-printable)", code::kOkPadOrEmpty, "aA\r\n\r\n"}}},
    {"uuencode in a text part, after the part's own message",
     Join(kMultipart, {"Content-Type: text/plain", "Content-Transfer-Encoding: 7bit", "", "hello",
                       "begin 644 dir/u.bin", "#04)#", "`", "end", "bye", "--b1--"}),
     {{"m.eml(0000003)->not found name info!not base64(7bit)!", code::kNotBase64, ""},
      {"m.eml(0000008)->[u.bin]->ok!(uuencode)", code::kOkPadOrEmpty, "ABC"},
      {"m.eml(0000013)->end mark", code::kEndMark, ""}}},
    {"uuencode in a single-part mail, a line cut short by a mailer",
     {"Subject: x", "", "begin 600 a b.txt", "$04)#1```", "end"},
     {{"m.eml(0000003)->[a b.txt]->ok!(uuencode)", code::kOkPadOrEmpty, "ABCD"}}},
    {"a part in uuencode, named by its headers",
     Join(kMultipart, {"Content-Type: application/octet-stream",
                       "Content-Transfer-Encoding: x-uuencode",
                       "Content-Disposition: attachment; filename=\"h.txt\"", "",
                       "begin 644 other.txt", "#04)#", "end", "--b1--"}),
     {{"m.eml(0000008)->[h.txt]->ok!(uuencode)", code::kOkPadOrEmpty, "ABC"},
      {"m.eml(0000011)->end mark", code::kEndMark, ""}}},
    {"a uuencode name keeps a time and a question in it",
     {"Subject: x", "", "begin 644 12:30 memo?.txt", "#04)#", "end"},
     {{"m.eml(0000003)->[12_30 memo_.txt]->ok!(uuencode)", code::kOkPadOrEmpty, "ABC"}}},
    {"uuencode without its end",
     {"Subject: x", "", "begin 644 u.bin", "#04)#"},
     {{"m.eml(0000003)->[u.bin]->not found uuencode end mark!", code::kBodyUnterminated,
       "ABC"}}},
    {"an attached multipart message is walked into",
     Join(kMultipart, {"Content-Type: message/rfc822", "", "Subject: inner",
                       "Content-Type: multipart/mixed; boundary=b2", "", "--b2",
                       "Content-Type: image/gif; name=g.gif", "Content-Transfer-Encoding: base64",
                       "", "R0lG", "--b2--", "--b1--"}),
     {{"m.eml(0000003)->found new boundary!", code::kPartBoundary, ""},
      {"m.eml(0000009)->[g.gif]->ok!", code::kOkBoundary, "GIF"},
      {"m.eml(0000014)->end mark", code::kEndMark, ""},
      {"m.eml(0000015)->end mark", code::kEndMark, ""}}},
    {"an attached single-part base64 message",
     Join(kMultipart, {"Content-Type: message/rfc822", "", "Content-Type: image/gif; name=g.gif",
                       "Content-Transfer-Encoding: base64", "", "R0lG", "--b1--"}),
     {{"m.eml(0000003)->[g.gif]->ok!", code::kOkBoundary, "GIF"},
      {"m.eml(0000010)->end mark", code::kEndMark, ""}}},
};

// The code tells what ended the body. A delimiter or end mark gives kOkBoundary; the end of a
// single-part mail, or uuencode's end line, gives kOkPadOrEmpty; a mail that stops inside a
// multipart's part or before uuencode's end line gives kBodyUnterminated, with the bytes decoded
// so far still expected. An attached multipart message adds a "found new boundary!" event before
// its parts, while an attached single-part one is reported under the outer delimiter's number.
TEST(ExtendedScan, EveryPathGivesItsAttachment) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new scan for each case, so that the sink holds the events of this mail alone.
        test::ExtendedScan scan;
        scan.Run(test::CrLf(c.mail));
        // The loop below indexes the sink by the expected count, so a wrong number of events has
        // to stop the test here.
        ASSERT_EQ(scan.sink.events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(scan.sink.events[i].text, c.events[i].text);
            EXPECT_EQ(scan.sink.events[i].code, c.events[i].code);
            // Skipped characters leave no byte: in the case with blanks, the blank in "QU JD", the
            // dot and the two trailing blanks make the 4 of its text, and the empty line adds
            // nothing. In a multipart mail the line end before a delimiter is not part of the
            // body, so "x  ", an empty line and "y" give "x  \r\n\r\ny". A single-part mail has no
            // delimiter and keeps its last line end.
            EXPECT_EQ(scan.sink.events[i].bytes, c.events[i].bytes);
        }
        EXPECT_TRUE(scan.sink.notices.empty()) << "no box in the extended mode";
    }
}

TEST(ExtendedScan, LineEndsStayAsInTheMail) {
    // Written out instead of built from lines, because the body needs a bare LF and a bare CR
    // among its CR/LF pairs.
    const std::string mail =
        "Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\n"
        "Content-Type: application/octet-stream; name=r.bin\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n"
        "a\nb\rc\r\n\r\n--b1--\r\n";
    test::ExtendedScan scan;
    scan.Run(mail);
    ASSERT_FALSE(scan.sink.events.empty());
    EXPECT_EQ(scan.sink.events[0].text, "m.eml(0000003)->[r.bin]->ok!(binary)");
    // The body is followed by two CR/LF pairs. The second belongs to the delimiter and is dropped;
    // the first stays, as do the lone LF and CR.
    EXPECT_EQ(scan.sink.events[0].bytes, "a\nb\rc\r\n");
}

}  // namespace
}  // namespace mervola

namespace mervola {
namespace {

// A message/rfc822 part whose body is base64 around message.
std::string AttachedInBase64(const std::string& message) {
    Lines mail = Join(kMultipart, {"Content-Type: message/rfc822",
                                   "Content-Transfer-Encoding: base64", ""});
    // Left in place, it would put an empty line between the header's end and the base64 text.
    mail.pop_back();  // Join's last empty line
    for (const std::string& line : test::Base64Lines(message)) mail.push_back(line);
    mail.push_back("--b1--");
    // Keeps the end mark off the mail's last line, where it would not be reported.
    mail.push_back("");
    return test::CrLf(mail);
}

TEST(ExtendedScan, AttachedMessageInBase64IsDecodedAndWalked) {
    const std::string inner = test::CrLf({"Content-Type: multipart/mixed; boundary=i1", "", "--i1",
                                          "Content-Type: image/gif; name=g.gif",
                                          "Content-Transfer-Encoding: base64", "", "R0lG",
                                          "--i1--", ""});
    test::ExtendedScan scan;
    const std::string mail = AttachedInBase64(inner);
    scan.Run(mail);
    ASSERT_EQ(scan.sink.events.size(), 3u);
    // Two numbers in a row: the outer part's delimiter in the mail, then the line within the
    // decoded message. Unlike an attached message in plain text, this one gives no event for its
    // new boundary, so three events are the whole list.
    EXPECT_EQ(scan.sink.events[0].text, "m.eml(0000003)->(0000003)->[g.gif]->ok!");
    EXPECT_EQ(scan.sink.events[0].bytes, "GIF");
    EXPECT_EQ(scan.sink.events[1].text, "m.eml(0000003)->(0000008)->end mark");
    // The outer end mark's line depends on how many lines the base64 text takes, so the code and
    // the ending are checked and the number is left open.
    EXPECT_EQ(scan.sink.events[2].code, code::kEndMark);
    EXPECT_TRUE(scan.sink.events[2].text.ends_with(")->end mark"));
}

TEST(ExtendedScan, AttachedMessageTooLargeToHoldIsWrittenOut) {
    // 16 bytes of header and line ends plus 16 MiB and 1000 bytes of noise, 16778232 bytes in all.
    const std::string inner = "Subject: big\r\n\r\n" + test::NoiseBytes((16u << 20) + 1000);
    test::ExtendedScan scan;
    scan.Run(AttachedInBase64(inner));
    // The written file and the outer end mark. Nothing inside the message is reported, because it
    // is not walked.
    ASSERT_EQ(scan.sink.events.size(), 2u);
    // The part's header gives no name, hence the untitled form; the message is treated as an
    // ordinary base64 attachment.
    EXPECT_EQ(scan.sink.events[0].text, "m.eml(0000003)->[(untitled)]->ok!");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, over 16 MiB each, on
    // a mismatch.
    EXPECT_TRUE(scan.sink.events[0].bytes == inner) << "the message's bytes, whole";
}

}  // namespace
}  // namespace mervola
