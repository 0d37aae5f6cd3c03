// The multipart walker, end to end through the run: which events of a mail
// are logged, with which line numbers, and where the walk ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Base64Text.h"
#include "tests/support/MailRun.h"

namespace mervola {
namespace {

using test::MailRun;
using Lines = std::vector<std::string>;

// Joins literal header lines and generated body lines into one mail, in argument order. The
// expected log numbers are positions in the joined list counted from 1, so a change in one part's
// length shifts the numbers of what follows it.
Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The road of one attachment: delimiter on line 5, end mark on line 31.
TEST(WalkParts, OneAttachmentFromDelimiterToEndMark) {
    MailRun run;
    // A full base64 line carries 57 bytes in 76 characters, so this is 21 full lines and a last
    // one of 54 bytes in 72 characters. 54 is a multiple of 3, which is what keeps '=' out of that
    // last line.
    const std::string photo = test::NoiseBytes(21 * 57 + 54);  // no pad: the end mark ends the body
    const Lines body = test::Base64Lines(photo);
    ASSERT_EQ(body.size(), 22u);
    run.AddMail("a.eml", Concat({{"From: sender@example.com",
                                  "Content-Type: multipart/mixed; boundary=b1", "",
                                  "This is a multi-part message.", "--b1",
                                  "Content-Type: image/jpeg; name=\"photo.jpg\"",
                                  "Content-Transfer-Encoding: base64", ""},
                                 body,
                                 {"--b1--", ""}}));
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{"a.eml(0000005)->[photo.jpg]->ok!", "a.eml(0000031)->end mark"}));
    // Report level 2 lists both; the body ended at the end mark (code 1), so
    // the end mark carries that same line's number.
    ASSERT_GE(run.window.List().size(), 2u);
    // The list is compared entry by entry and not as a whole, since more entries may follow these
    // two. The size assertion above keeps both indexes in range.
    EXPECT_EQ(run.window.List()[0], "a.eml(0000005)->[photo.jpg]->ok!");
    EXPECT_EQ(run.window.List()[1], "a.eml(0000031)->end mark");
    // The file's name is built from the mail's name without its extension and the attachment's
    // name: a.eml and photo.jpg give a_photo.jpg. Comparing the whole content also covers the
    // joins between the 22 decoded lines.
    EXPECT_EQ(run.dir.Read("outemlMT/a_photo.jpg"), photo);
    EXPECT_EQ(run.window.status_history.front(), "抽出中(1->1)");
    EXPECT_EQ(run.window.ProgressValue(), 1.0f);
    EXPECT_EQ(run.form.last_run.extract_count, 1);
}

// Two things come together here: the end mark directly follows a decoded body, and no line follows
// the end mark. With a further empty line, as in OneAttachmentFromDelimiterToEndMark, it is
// reported. After a text part it is reported even on the last line, as in
// DelimitersMatchExactlyAndWholeLinesOnly. The trailing "" in other mails is therefore part of the
// test and must stay.
TEST(WalkParts, EndMarkOnTheLastLineAfterABodyIsNotReported) {
    MailRun run;
    run.AddMail("a.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                          "Content-Type: image/gif; name=x.gif",
                          "Content-Transfer-Encoding: base64", "", "QUJD", "--b1--"});
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{"a.eml(0000003)->[x.gif]->ok!"}));
    EXPECT_EQ(run.dir.Read("outemlMT/a_x.gif"), "ABC");
}

// Four levels are walked, each end mark popping one; an outer delimiter is
// not seen while an inner level is open; the top-level end mark ends the walk.
TEST(WalkParts, FourNestedLevelsAreWalkedAndPopped) {
    MailRun run;
    run.AddMail("m.eml", {
        "From: a",                                                  // 1
        "Content-Type: multipart/mixed; boundary=\"L0\"",           // 2
        "",                                                         // 3
        "--L0",                                                     // 4
        "Content-Type: multipart/alternative; boundary=\"L1\"",     // 5
        "",                                                         // 6
        "--L1",                                                     // 7
        "Content-Type: multipart/related; boundary=L2",             // 8
        "",                                                         // 9
        "--L2",                                                     // 10
        "Content-Type: multipart/mixed; boundary=L3",               // 11
        "",                                                         // 12
        "--L3",                                                     // 13
        "Content-Type: text/plain; charset=us-ascii",               // 14
        "",                                                         // 15
        "--L0",                                                     // 16 not the innermost
        "--L3--",                                                   // 17
        "--L2--",                                                   // 18
        "--L1",                                                     // 19
        "Content-Transfer-Encoding: 7bit",                          // 20
        "",                                                         // 21
        "--L1--",                                                   // 22
        "--L0--",                                                   // 23
        "--L0",                                                     // 24 after the end
        "Content-Type: text/plain",                                 // 25
        "",                                                         // 26
    });
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{
                                   "m.eml(0000004)->found new boundary!",
                                   "m.eml(0000007)->found new boundary!",
                                   "m.eml(0000010)->found new boundary!",
                                   "m.eml(0000013)->not found name info!not found encoding info!",
                                   "m.eml(0000017)->end mark",
                                   "m.eml(0000018)->end mark",
                                   "m.eml(0000019)->not found name info!not base64(7bit)!",
                                   "m.eml(0000022)->end mark",
                                   "m.eml(0000023)->end mark",
                               }));
}

TEST(WalkParts, FifthLevelEndsTheMail) {
    MailRun run;
    run.AddMail("m.eml", {
        "Content-Type: multipart/mixed; boundary=L0",   // 1
        "",                                             // 2
        "--L0",                                         // 3
        "Content-Type: multipart/mixed; boundary=L1",   // 4
        "--L1",                                         // 5
        "Content-Type: multipart/mixed; boundary=L2",   // 6
        "--L2",                                         // 7
        "Content-Type: multipart/mixed; boundary=L3",   // 8
        "X-Note: boundary=L4",                          // 9: the walker reads this header line
        "--L4",                                         // 10
        "Content-Type: image/gif; name=a.gif",          // 11
        "Content-Transfer-Encoding: base64",            // 12
        "",                                             // 13
        "QUJD",                                         // 14
    });
    run.Start();
    // The first three numbers are those of the delimiters, while 9 is the line of the declaration
    // itself, because no part was being read when it was met. Nothing is logged after it: the code
    // ends the mail.
    EXPECT_EQ(run.MailLines(), (Lines{
                                   "m.eml(0000003)->found new boundary!",
                                   "m.eml(0000005)->found new boundary!",
                                   "m.eml(0000007)->found new boundary!",
                                   "m.eml(0000009)->over new boundary!",
                               }));
    EXPECT_FALSE(run.dir.Exists("outemlMT/m_a.gif"));
}

TEST(WalkParts, FifthLevelInAPartHeaderIsReportedByThePart) {
    MailRun run;
    // The report level is chosen before Start so that it holds for the whole run.
    run.window.SetComboIndex(1);
    run.AddMail("m.eml", {"Content-Type: multipart/mixed; boundary=L0", "--L0",
                          "Content-Type: multipart/mixed; boundary=L1", "--L1",
                          "Content-Type: multipart/mixed; boundary=L2", "--L2",
                          "Content-Type: multipart/mixed; boundary=L3", "--L3",
                          "Content-Type: multipart/mixed; boundary=L4", "--L4"});
    run.Start();
    const Lines lines = run.MailLines();
    // This ASSERT also protects back() below, which must not be called on an empty vector.
    ASSERT_EQ(lines.size(), 4u);
    // The number is 8, the delimiter's line, and not 9, where L4 is declared. In
    // FifthLevelEndsTheMail the walker meets the declaration outside a part and reports the
    // declaration's own line.
    EXPECT_EQ(lines.back(), "m.eml(0000008)->over new boundary!");
    // Level 1 lists the important code 33 (and the summary), none of the codes 3
    ASSERT_EQ(run.window.List().size(), 2u);
    // MailLines still holds all four lines at this level, so the report level thins out the
    // window's list and not the lines compared above.
    EXPECT_EQ(run.window.List()[0], "m.eml(0000008)->over new boundary!");
}

TEST(WalkParts, EmbeddedMessageDeclaresItsOwnBoundary) {
    MailRun run;
    run.AddMail("m.eml", {
        "Content-Type: multipart/mixed; boundary=b1",         // 1
        "",                                                   // 2
        "--b1",                                               // 3
        "Content-Type: message/rfc822",                       // 4
        "",                                                   // 5
        "From: someone",                                      // 6
        "Content-Type: multipart/mixed; boundary=\"b2\"",     // 7
        "",                                                   // 8
        "--b2",                                               // 9
        "Content-Type: image/gif; name=\"e.gif\"",            // 10
        "Content-Transfer-Encoding: base64",                  // 11
        "",                                                   // 12
        "R0lG",                                               // 13
        "--b2--",                                             // 14
        "--b1--",                                             // 15
        "",                                                   // 16
    });
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{
                                   "m.eml(0000003)->not found name info!not found encoding info!",
                                   "m.eml(0000007)->found new boundary!",
                                   "m.eml(0000009)->[e.gif]->ok!",
                                   "m.eml(0000014)->end mark",
                                   "m.eml(0000015)->end mark",
                               }));
    // R0lG is one group of four characters and decodes to the three bytes 47 49 46, "GIF".
    EXPECT_EQ(run.dir.Read("outemlMT/m_e.gif"), "GIF");
}

TEST(WalkParts, BoundaryWordInATextBodyHidesTheOuterDelimiters) {
    MailRun run;
    run.AddMail("m.eml", {
        "Content-Type: multipart/mixed; boundary=b1",   // 1
        "",                                             // 2
        "--b1",                                         // 3
        "Content-Type: text/plain",                     // 4
        "Content-Transfer-Encoding: 7bit",              // 5
        "",                                             // 6
        "Set Boundary=zz; in the config",               // 7
        "--b1",                                         // 8
        "Content-Type: image/gif; name=x.gif",          // 9
        "Content-Transfer-Encoding: base64",            // 10
        "",                                             // 11
        "QUJD",                                         // 12
        "--b1--",                                       // 13
        "",                                             // 14
    });
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{"m.eml(0000003)->not found name info!not base64(7bit)!",
                                      "m.eml(0000007)->found new boundary!"}));
    EXPECT_TRUE(run.dir.Names("outemlMT").empty());
}

// The three tests of one line run in order against the stack as the earlier
// ones left it: an inner end mark "--x--" is then the outer delimiter "--x--".
TEST(WalkParts, EndMarkIsThenComparedWithTheOuterDelimiter) {
    MailRun run;
    run.AddMail("m.eml", {
        "Content-Type: multipart/mixed; boundary=\"x--\"",   // 1
        "",                                                  // 2
        "--x--",                                             // 3 delimiter of x--
        "Content-Type: multipart/alternative; boundary=x",   // 4
        "",                                                  // 5
        "--x--",                                             // 6 end mark of x, delimiter of x--
        "Content-Type: text/plain",                          // 7
        "",                                                  // 8
        "--x----",                                           // 9 end mark of x--
        "",                                                  // 10
    });
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{
                                   "m.eml(0000003)->found new boundary!",
                                   "m.eml(0000006)->end mark",
                                   "m.eml(0000006)->not found name info!not found encoding info!",
                                   "m.eml(0000009)->end mark",
                               }));
}

TEST(WalkParts, DelimitersMatchExactlyAndWholeLinesOnly) {
    MailRun run;
    run.AddMail("m.eml", {
        "Content-Type: multipart/mixed; boundary=Ab1",   // 1
        "",                                              // 2
        "--Ab1 ",                                        // 3 trailing blank
        "--ab1",                                         // 4 other case
        " --Ab1",                                        // 5
        "--Ab1x",                                        // 6
        "--Ab1",                                         // 7
        "Content-Type: text/plain",                      // 8
        "",                                              // 9
        "--Ab1-- ",                                      // 10 not an end mark
        "--Ab1--",                                       // 11
    });
    run.Start();
    // The first number is 7 and not 3, 4, 5 or 6, and the end mark is 11 and not 10. The end mark
    // is reported although it is the last line, as no decoded body precedes it.
    EXPECT_EQ(run.MailLines(), (Lines{"m.eml(0000007)->not found name info!not found encoding info!",
                                      "m.eml(0000011)->end mark"}));
}

TEST(WalkParts, MissingEndMarkWalksToTheEndSilently) {
    MailRun run;
    // The level of b1 is still open when the lines run out. The text lines after the part's
    // headers match neither delimiter nor end mark and leave no trace in the log.
    run.AddMail("m.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                          "Content-Type: text/plain", "", "text", "more text"});
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{"m.eml(0000003)->not found name info!not found encoding info!"}));
}

// After an important code the rest of the mail is not read; the next mail is.
TEST(WalkParts, ImportantCodeEndsOnlyThatMail) {
    MailRun run;
    // The blank in "QUJD QUJD" is the character that stops the decoding. The second attachment,
    // y.gif, is sound on purpose: if the walker read on after the code, it would be extracted and
    // logged.
    run.AddMail("a.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                          "Content-Type: image/gif; name=x.gif",
                          "Content-Transfer-Encoding: base64", "", "QUJD QUJD", "--b1",
                          "Content-Type: image/gif; name=y.gif",
                          "Content-Transfer-Encoding: base64", "", "QUJD", "--b1--", ""});
    // The second mail has the same form with a clean body, so whatever state the first mail left
    // behind, such as its open level b1, must not reach into it.
    run.AddMail("b.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                          "Content-Type: image/gif; name=z.gif",
                          "Content-Transfer-Encoding: base64", "", "QUJD", "--b1--", ""});
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{"a.eml(0000003)->[x.gif]->found abnormal chr in base64!",
                                      "b.eml(0000003)->[z.gif]->ok!",
                                      "b.eml(0000008)->end mark"}));
    // The group before the blank was decoded and is kept: QUJD gives ABC, and the file stays
    // although the part failed.
    EXPECT_EQ(run.dir.Read("outemlMT/a_x.gif"), "ABC");
    EXPECT_FALSE(run.dir.Exists("outemlMT/a_y.gif"));
    EXPECT_EQ(run.dir.Read("outemlMT/b_z.gif"), "ABC");
    EXPECT_EQ(run.window.status_history, (Lines{"抽出中(1->1)", "抽出中(2->2)"}));
}

}  // namespace
}  // namespace mervola

namespace mervola {
namespace {

// Blank lines between a part's headers and its data are passed over and
// counted; where no data follows, the walker still sees the next delimiter.
TEST(WalkParts, BlankLinesBeforeTheDataAreCountedAndPassedOver) {
    MailRun run;
    // The first part has three blank lines before its data, the second has two and then the end
    // mark. One blank line ends the headers; the others must not be taken for an empty body.
    run.AddMail("m.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",  // 1-3
                          "Content-Type: image/gif; name=a.gif", "Content-Transfer-Encoding: base64",
                          "", "", "", "QUJD", "--b1",                                    // 6-10
                          "Content-Type: image/gif; name=b.gif", "Content-Transfer-Encoding: base64",
                          "", "", "--b1--", ""});                                        // 13-16
    run.Start();
    EXPECT_EQ(run.MailLines(), (std::vector<std::string>{"m.eml(0000003)->[a.gif]->ok!",
                                                         "m.eml(0000010)->[b.gif]->ok!",
                                                         "m.eml(0000015)->end mark"}));
    EXPECT_EQ(run.dir.Read("outemlMT/m_a.gif"), "ABC");
    // No data counts as success here: the log says ok! and the content is empty.
    EXPECT_EQ(run.dir.Read("outemlMT/m_b.gif"), "");
}

}  // namespace
}  // namespace mervola
