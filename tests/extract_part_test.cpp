// A part's headers: how each part ends before its body, which values the
// header lines give, and what name its output file gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "run/Report.h"
#include "text/TextUtil.h"
#include "mail/ExtractPart.h"
#include "platform/System.h"
#include "run/RunExtraction.h"
#include "tests/support/MailRun.h"
#include "tests/support/PartCall.h"
#include "tests/support/RecordingHost.h"

namespace mervola {
namespace {

using test::PartCall;
using Lines = std::vector<std::string>;

// With this line a part's body is read as base64; the header cases leave it out or give another
// value to reach the other ends.
const std::string kB64 = "Content-Transfer-Encoding: base64";

// depth is the nesting level the part is read at, counted from 0. used_names has a '?' before,
// between and after the names, so "?" alone means that none is taken. No name can hold that mark
// itself, since BareFileName cuts at it.
struct HeaderCase {
    const char* what;
    Lines lines;
    int depth;
    ReportCode code;
    std::string text;
    std::string used_names = "?";  // this mail's names before the part
};

// a.gif and its 255 numbered forms, all taken.
std::string AllOfAGif() {
    std::string used = "?a.gif?";
    // The counter runs from 0 to 254, which makes 255 numbered forms and, with a.gif, 256 names.
    // One form less would leave a name free, and the part would give a file instead of
    // kNameExhausted.
    for (int k = 0; k <= 254; ++k) used += "a(" + std::to_string(k) + ").gif?";
    return used;
}

// The names of a "?name?name?" text.
Lines Entries(const std::string& used) {
    Lines names;
    // Starts at 1 to step over the leading '?'. For "?" the loop does not run and the list is
    // empty. For "?a.gif?a(0).gif?" the first name runs from 1 to the mark at 6, the second from 7
    // to the mark at 15, and start becomes 16, the size.
    for (std::size_t start = 1; start < used.size();) {
        // The text has to close with '?'. Without it find returns npos, and end + 1 wraps round to
        // 0.
        const std::size_t end = used.find('?', start);
        names.push_back(used.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Every way a part can end before its body; no output file in any of them.
TEST(ExtractPart, PartsThatEndInTheirHeaders) {
    // Depth 3 already means four open levels, so one more boundary is the fifth and overflows. A
    // boundary ends the part at once, even when no empty line follows, as in the folded case. The
    // messages add up: a missing name is noted first and the encoding's message follows it. An
    // encoding of blanks only counts as none, and base64x is a different encoding, because the
    // whole value is compared. Of several encoding lines the last one counts, whereas for names
    // and types the first does.
    const std::vector<HeaderCase> cases = {
        {"nested boundary, quoted", {"Content-Type: multipart/alternative; boundary=\"b2\"", ""}, 0,
         code::kPartBoundary, "found new boundary!"},
        {"nested boundary on a folded line", {"Content-Type: multipart/related;", " boundary=b2; type=x"},
         2, code::kPartBoundary, "found new boundary!"},
        {"a fifth level", {"Content-Type: multipart/mixed; boundary=b2", ""}, 3,
         code::kBoundaryOverflow, "over new boundary!"},
        {"name, no encoding", {"Content-Type: image/gif; name=a.gif", ""}, 0, code::kNoEncoding,
         "not found encoding info!"},
        {"neither name nor encoding", {"Content-Type: text/plain", ""}, 0, code::kNoEncoding,
         "not found name info!not found encoding info!"},
        {"7bit without name", {"Content-Type: text/plain", "Content-Transfer-Encoding: 7bit", ""}, 0,
         code::kNotBase64, "not found name info!not base64(7bit)!"},
        {"the encoding as written", {"Content-Transfer-Encoding: Quoted-Printable ",
                                     "Content-Disposition: attachment; filename=a.txt", ""},
         0, code::kNotBase64, "not base64(Quoted-Printable)!"},
        {"a later encoding line wins", {kB64, "Content-Transfer-Encoding: 8bit", "Content-Type: x/y; name=a", ""},
         0, code::kNotBase64, "not base64(8bit)!"},
        {"base64 as a word in a longer value", {"Content-Transfer-Encoding: base64x", "name=a", ""}, 0,
         code::kNotBase64, "not base64(base64x)!"},
        {"a colon and nothing after it", {"Content-Transfer-Encoding:", "Content-Type:", ""}, 0,
         code::kNoEncoding, "not found name info!not found encoding info!"},
        {"a colon and blanks only", {"Content-Transfer-Encoding: \t ", "name=a", ""}, 0,
         code::kNoEncoding, "not found encoding info!"},
        {"the mail ends in the headers", {"Content-Type: image/gif; name=a.gif", kB64}, 0,
         code::kHeaderUnterminated, "not found content-type end cr/lf!"},
        {"the mail ends at the delimiter", {}, 0, code::kHeaderUnterminated,
         "not found content-type end cr/lf!"},
        {"every form of the name taken", {"Content-Type: image/gif; name=a.gif", kB64, "", "QUJD"}, 0,
         code::kNameExhausted, "same file name 255 over!", AllOfAGif()},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own call, so names, files and counts start empty.
        PartCall call;
        // Has to come before Run: the names count as taken by earlier parts of the same mail.
        call.UseNames(Entries(c.used_names));
        EXPECT_EQ(call.Run(c.lines, c.depth), c.code);
        EXPECT_EQ(call.Text(), c.text);
        EXPECT_TRUE(call.OutNames().empty());
        // The count goes up with created files, and a part that ends in its header creates none.
        EXPECT_EQ(call.run_state.extract_count, 0);
    }
}

TEST(ExtractPart, NestedBoundaryIsPushed) {
    struct Case {
        std::string line;
        std::string value;
    };
    // An unquoted value ends at the semicolon and keeps the blank before it, so "b2 ;x=y" gives
    // "b2 " with the blank. A quoted value ends at its closing quote; without one it runs to the
    // end of the line, semicolon included. The keyword matches in any case.
    for (const Case& c : std::vector<Case>{
             {"Content-Type: multipart/alternative; boundary=\"b2\"", "b2"},
             {"Content-Type: multipart/alternative; boundary=b2", "b2"},
             {"Content-Type: multipart/alternative; BOUNDARY=b2; x=y", "b2"},
             {"Content-Type: multipart/alternative; boundary=b2 ;x=y", "b2 "},
             {"Content-Type: multipart/alternative; boundary=\"b2; x", "b2; x"},  // unclosed quote
         }) {
        SCOPED_TRACE(c.line);
        PartCall call;
        // Read at depth 1, the part leaves depth at 2 with the new value in boundaries[2]. The
        // outer boundary b1 stays below it, since the outer level still has to be recognised
        // later.
        EXPECT_EQ(call.Run({c.line, "", "--b2"}, 1), code::kPartBoundary);
        EXPECT_EQ(call.Scan().depth, 2);
        EXPECT_EQ(call.Scan().boundaries[2], c.value);
        EXPECT_EQ(call.Scan().boundaries[1], "b1");
        // The empty line and --b2 have not been read yet.
        EXPECT_EQ(call.Scan().cur_line, c.line);  // the rest of the part is the walker's
    }
    PartCall over;
    // At depth 3 the new level is refused, yet depth still becomes 4. The value b5 is not written
    // over the innermost boundary, so boundaries[3] keeps b1.
    EXPECT_EQ(over.Run({"Content-Type: multipart/mixed; boundary=b5"}, 3), code::kBoundaryOverflow);
    EXPECT_EQ(over.Scan().depth, 4);
    EXPECT_EQ(over.Scan().boundaries[3], "b1");
}

// file and shown are given apart because the log shows the attachment's name alone, while the
// file's name also carries the mail's base.
struct NameCase {
    const char* what;
    Lines headers;       // followed by an empty line and the body QUJD
    std::string file;    // the output file created (rule MT, mail base m); "" not checked
    std::string shown;   // "[" + name + extension + "]"
};

// Where the name, type and encoding come from, and how the name is split and stripped.
TEST(ExtractPart, NamesAndTypesOfBase64Parts) {
    // The name comes from the first name= or filename= in the header, whichever line it is on. It
    // is split at its last dot, unless that dot is its first character. Without a usable name the
    // part becomes untitled(0), with an extension where its type has one: image/gif gives .gif,
    // while a missing type gives none. A name that ends in a slash is no such case: it leaves an
    // empty name, so the file is m_ and the log shows [].
    const std::vector<NameCase> cases = {
        {"quoted name", {"Content-Type: image/jpeg; name=\"a.jpg\"", kB64}, "m_a.jpg", "[a.jpg]"},
        {"unquoted name up to ;", {"Content-Type: image/jpeg; name=a.jpg; x=y", kB64}, "m_a.jpg", "[a.jpg]"},
        {"blank after name= is kept", {"Content-Type: image/jpeg; name= a.jpg", kB64}, "m_ a.jpg", "[ a.jpg]"},
        {"the first name wins", {"Content-Type: text/plain; name=x.txt", kB64,
                                 "Content-Disposition: attachment; filename=y.txt"},
         "m_x.txt", "[x.txt]"},
        {"filename= alone", {"Content-Disposition: attachment; filename=\"y.txt\"", kB64}, "m_y.txt", "[y.txt]"},
        {"filename*= is no name", {"Content-Type: image/gif", "Content-Disposition: attachment; filename*=utf-8''a.txt", kB64},
         "m_untitled(0).gif", "[untitled(0).gif]"},
        {"unclosed quote runs to the end of the line",
         {"Content-Type: application/octet-stream; name=\"long name.bin", kB64},
         "m_long name.bin", "[long name.bin]"},
        {"path stripped", {"name=\"C:\\tmp\\a.txt\"", kB64}, "m_a.txt", "[a.txt]"},
        {"last dot splits", {"name=a.tar.gz", kB64}, "m_a.tar.gz", "[a.tar.gz]"},
        {"leading dot is no extension", {"name=.profile", kB64}, "m_.profile", "[.profile]"},
        {"trailing dot", {"name=x.", kB64}, "", "[x.]"},  // Windows drops a trailing dot
        {"name ending in a slash", {"Content-Type: image/jpeg; name=\"dir/\"", kB64}, "m_", "[]"},
        {"a UTF-8 encoded word", {"name=\"=?utf-8?B?w6k=?=\"", kB64}, "m_é", "[é]"},
        {"an encoded word of an unknown charset", {"name=\"=?x-none?B?w6k=?=\"", kB64}, "m_untitled(0)", "[untitled(0)]"},
        {"ISO-2022-JP encoded word",
         {"Content-Type: text/plain; name=\"=?iso-2022-jp?b?GyRCRnxLXDhsJE5MPkEwGyhCLnR4dA==?=\"", kB64},
         "m_日本語の名前.txt", "[日本語の名前.txt]"},
        // The values after the colon start after its blanks and end before trailing blanks.
        {"no blank after the colons", {"Content-Type:image/gif", "Content-Transfer-Encoding:base64"},
         "m_untitled(0).gif", "[untitled(0).gif]"},
        {"tabs and trailing blanks", {"Content-Type:\t IMAGE/GIF \t; x=1", "Content-Transfer-Encoding:\tBASE64 "},
         "m_untitled(0).gif", "[untitled(0).gif]"},
        {"keywords anywhere, in any case", {"X-Old-CONTENT-TYPE: video/mpeg", "x-content-transfer-encoding: Base64"},
         "m_untitled(0).mpg", "[untitled(0).mpg]"},
        {"a type beginning with ;", {"Content-Type: ;image/jpeg", kB64}, "m_untitled(0)", "[untitled(0)]"},
        {"a type with nothing after the colon", {"Content-Type:", kB64}, "m_untitled(0)", "[untitled(0)]"},
        {"a later type line is not read", {"Content-Type: image/gif", "Content-Type: image/jpeg", kB64},
         "m_untitled(0).gif", "[untitled(0).gif]"},
        {"type, name and encoding on one line",
         {"Content-Type: image/jpeg; name=p.jpg; Content-Transfer-Encoding: base64"}, "m_p.jpg", "[p.jpg]"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        PartCall call;
        Lines lines = c.headers;
        lines.push_back("");
        // QUJD decodes to ABC.
        lines.push_back("QUJD");
        // The end mark of the boundary b1 ends the body and gives kOkBoundary; with no line after
        // the body the part would be unterminated.
        lines.push_back("--b1--");
        EXPECT_EQ(call.Run(lines), code::kOkBoundary);
        EXPECT_EQ(call.Text(), c.shown + "->ok!");
        const Lines names = call.OutNames();
        // The lines below read names[0], so there must be exactly one file before they run.
        ASSERT_EQ(names.size(), 1u);
        // An empty file skips the check of the name, because for "x." the stored name depends on
        // the system.
        if (!c.file.empty()) {
            EXPECT_EQ(names[0], c.file);
        }
        // Read through the name that the folder lists, so this also holds where a trailing dot was
        // dropped.
        EXPECT_EQ(call.Out(names[0]), "ABC");
        EXPECT_EQ(call.run_state.extract_count, 1);
    }
}

TEST(ExtractPart, ExtensionForTypeAndBareFileName) {
    EXPECT_EQ(ExtensionForType("image/jpeg"), ".jpg");
    EXPECT_EQ(ExtensionForType("Image/JPEG"), ".jpg");
    EXPECT_EQ(ExtensionForType("image/gif"), ".gif");
    EXPECT_EQ(ExtensionForType("VIDEO/MPEG"), ".mpg");
    EXPECT_EQ(ExtensionForType("image/png"), "");
    // The whole value must match, ignoring case. A single trailing blank gives no extension, so
    // the type has to be trimmed before the call.
    EXPECT_EQ(ExtensionForType("image/jpeg "), "");
    EXPECT_EQ(ExtensionForType(""), "");
    // Each of these nine characters separates like a path separator, and what follows the last one
    // is the name. "a:b:c.txt" gives "c.txt", and a text that ends in one gives an empty name.
    for (const char* c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(BareFileName(std::string("a") + c + "b" + c + "c.txt"), "c.txt");
        EXPECT_EQ(BareFileName(std::string("a") + c), "");
    }
    EXPECT_EQ(BareFileName("plain.txt"), "plain.txt");
    // In Shift_JIS the second byte of the first character here is 0x5C, the backslash. A search by
    // bytes in that encoding would cut the name there; it has to stay whole.
    EXPECT_EQ(BareFileName("表示.txt"), "表示.txt");
}

// Unique names in one mail under both rules; the next mail starts afresh.
TEST(ExtractPart, CountersUnderBothRules) {
    const Lines part = {"Content-Type: image/jpeg; name=\"a.jpg\"", kB64, "", "QUJD", "--b1"};
    // MT puts the mail's base before the attachment's name, m_a.jpg, and TM puts it after the name
    // and before the extension, a_m.jpg. The counter stays with the attachment's name under both:
    // m_a(0).jpg and a(0)_m.jpg.
    for (const bool mt : {true, false}) {
        SCOPED_TRACE(mt ? "MT" : "TM");
        PartCall call;
        call.SetRule(mt);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(call.Run(part), code::kOkBoundary);
            // The log shows the name that the header gave, without the counter that its file got.
            EXPECT_EQ(call.Text(), "[a.jpg]->ok!");
        }
        EXPECT_EQ(call.UsedNames(), "?a.jpg?a(0).jpg?a(1).jpg?");
        // Clears the names taken, but neither the output folder nor the count of the run. The next
        // a.jpg therefore needs no counter, its file n_a.jpg stands beside the first three, and
        // the count reaches 4.
        call.NewMail("n");
        EXPECT_EQ(call.Run(part), code::kOkBoundary);
        EXPECT_EQ(call.UsedNames(), "?a.jpg?");
        // In byte order: '(' comes before '.', so the numbered files are listed ahead of the plain
        // one.
        const Lines expected = mt ? Lines{"m_a(0).jpg", "m_a(1).jpg", "m_a.jpg", "n_a.jpg"}
                                  : Lines{"a(0)_m.jpg", "a(1)_m.jpg", "a_m.jpg", "a_n.jpg"};
        EXPECT_EQ(call.OutNames(), expected);
        EXPECT_EQ(call.run_state.extract_count, 4);
    }
}

TEST(ExtractPart, UntitledNamesCountPerMail) {
    PartCall call;
    EXPECT_EQ(call.Run({"Content-Type: image/gif", kB64, "", "R0lG", "--b1"}), code::kOkBoundary);
    EXPECT_EQ(call.Text(), "[untitled(0).gif]->ok!");
    // The number goes on across types: the second unnamed part is untitled(1), although untitled
    // without an extension had not been used with 0. This type has no extension of its own.
    EXPECT_EQ(call.Run({"Content-Type: application/pdf", kB64, "", "QUJD", "--b1"}), code::kOkBoundary);
    EXPECT_EQ(call.Text(), "[untitled(1)]->ok!");
    EXPECT_EQ(call.Run({"Content-Type: image/gif; name=\"photo.gif\"", kB64, "", "QUJD", "--b1"}),
              code::kOkBoundary);
    EXPECT_EQ(call.UsedNames(), "?untitled(0).gif?untitled(1)?photo.gif?");
    // Two unnamed parts used 0 and 1. The part named photo.gif took no number.
    EXPECT_EQ(call.UntitledNo(), 2);
    EXPECT_EQ(call.Out("m_untitled(0).gif"), "GIF");
}

// One mail can yield 256 files of one name; the 257th ends the mail with 32.
TEST(ExtractPart, NameExhaustedAfter256Files) {
    test::MailRun run;
    Lines mail = {"Content-Type: multipart/mixed; boundary=b1", ""};
    // 258 parts, two more than there are names for a.gif. The 257th fails, and the 258th is there
    // to show that nothing after the failure is read.
    for (int i = 0; i < 258; ++i)
        for (const char* l : {"--b1", "Content-Type: image/gif; name=\"a.gif\"", kB64.c_str(), "", "QUJD"})
            mail.push_back(l);
    mail.push_back("--b1--");
    run.AddMail("m.eml", mail);
    run.Start();
    const Lines lines = run.MailLines();
    // 256 files and the one failure. The 258th part and the end mark have no line, so the mail
    // ended at the failure.
    ASSERT_EQ(lines.size(), 257u);
    EXPECT_EQ(lines[0], "m.eml(0000003)->[a.gif]->ok!");
    EXPECT_EQ(lines[255], "m.eml(" + Pad7(3 + 255 * 5) + ")->[a.gif]->ok!");
    EXPECT_EQ(lines[256], "m.eml(" + Pad7(3 + 256 * 5) + ")->same file name 255 over!");
    const Lines names = run.dir.Names("outemlMT");
    EXPECT_EQ(names.size(), 256u);
    EXPECT_TRUE(run.dir.Exists("outemlMT/m_a(254).gif"));
    // The plain name and the counters 0 to 254 make up the 256 files; 255 is never used as a
    // counter.
    EXPECT_FALSE(run.dir.Exists("outemlMT/m_a(255).gif"));
    EXPECT_EQ(run.form.last_run.extract_count, 256);
}

// Letter case: different names in used_names; one name where the file system ignores case.
// Names that the file system takes as one (Windows: any letter's case, and
// trailing dots and blanks) never replace one another in a run.
TEST(ExtractPart, NamesThatTheFileSystemTakesAsOne) {
    struct Case {
        const char* first;        // the names as the log shows them
        const char* second;
        const char* first_word;   // ... and as the header gives them
        const char* second_word;
        const char* second_file_windows;  // where the file system takes them as one
    };
    // The words in UTF-8 are the names in base64, which keeps the header lines in ASCII. Case is
    // folded beyond ASCII here, for letters with accents and for full-width ones. The counter goes
    // before the last dot, so "a." becomes "a(0)." with its dot kept.
    const Case cases[] = {
        {"A.JPG", "a.jpg", "A.JPG", "a.jpg", "m_a(0).jpg"},
        {"Ä.txt", "ä.txt", "=?utf-8?B?w4QudHh0?=", "=?utf-8?B?w6QudHh0?=", "m_ä(0).txt"},
        {"Ａ.txt", "ａ.txt", "=?utf-8?B?77yhLnR4dA==?=", "=?utf-8?B?772BLnR4dA==?=", "m_ａ(0).txt"},
        {"a", "a.", "a", "a.", "m_a(0)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        PartCall call;
        EXPECT_EQ(call.Run({std::string("name=\"") + c.first_word + "\"", kB64, "", "QUJD", "--b1"}), code::kOkBoundary);
        EXPECT_EQ(call.Run({std::string("name=\"") + c.second_word + "\"", kB64, "", "QUFB", "--b1"}), code::kOkBoundary);
        // Read after the second part has written AAA: if the second file had replaced the first,
        // ABC would be gone.
        EXPECT_EQ(call.Out(std::string("m_") + c.first), "ABC");
#ifdef _WIN32
        // The counter shows in the file's name, not in the log.
        EXPECT_EQ(call.Text(), std::string("[") + c.second + "]->ok!");
        EXPECT_EQ(call.OutNames().size(), 2u);
        const std::string second = c.second_file_windows;
        // Windows stores a name without its trailing dots.
        EXPECT_EQ(call.Out(second.back() == '.' ? second.substr(0, second.size() - 1) : second), "AAA");
#else
        EXPECT_EQ(call.Out(std::string("m_") + c.second), "AAA");
#endif
    }
}

struct FoldPart {
    std::string name;  // the name parameter as the header gives it
    std::string base64;
    // Matters when the name cannot be used: the fallback untitled(n) takes its extension from the
    // type.
    std::string type = "text/plain";
};
struct FoldMail {
    std::string file;
    std::vector<FoldPart> parts;
};
using Files = std::map<std::string, std::string>;  // name -> bytes

void AddFoldMail(const test::MailRun& run, const FoldMail& mail) {
    Lines lines = {"Content-Type: multipart/mixed; boundary=b1", ""};
    for (const FoldPart& p : mail.parts)
        lines.insert(lines.end(), {"--b1", "Content-Type: " + p.type + "; name=\"" + p.name + "\"", kB64, "", p.base64});
    // The empty line after the end mark keeps it off the last line of the mail.
    lines.insert(lines.end(), {"--b1--", ""});
    run.AddMail(mail.file, lines);
}

// An output folder that takes names differing only in case as one file (a FAT
// or exFAT stick, a Windows share, a case-folding folder): the second name
// gets its counter or fallback as it does on Windows, instead of replacing the
// first. The answer of the folder is given here, the files land in a real
// folder that keeps every name; on one that does not fold, nothing changes.
TEST(ExtractPart, NamesThatDifferOnlyInCaseOnAFoldingOutputFolder) {
    struct Case {
        const char* what;
        bool rule_mt;
        std::vector<FoldMail> mails;
        Lines lines;       // where the output folder folds case (the log shows no counter)
        Files files;
        // Compared with the keys of a map, so these have to be listed in byte order, capitals
        // before small letters.
        Lines files_kept;  // the file names where it does not
    };
    // The counter is sought by the folded name: REPORT.txt meets Report.txt and takes (0), and
    // report.TXT then meets both and takes (1). Names of two mails can meet as whole files only:
    // a.eml's B_c.txt gives a_B_c.txt and a_b.eml's C.txt gives a_b_C.txt. In the last case
    // "a.x|y" cannot be a file name and falls back to untitled(0).gif, which meets
    // UNTITLED(0).GIF; the number belongs to the fallback itself, so the log shows
    // untitled(1).gif.
    const Case cases[] = {
#ifndef _WIN32  // a Windows mail folder cannot hold both mails
        {"two mails that differ in case only, MT", true,
         {{"A.eml", {{"x.txt", "QUJD"}}}, {"a.eml", {{"x.txt", "QUFB"}}}},
         {"A.eml(0000003)->[x.txt]->ok!", "A.eml(0000008)->end mark",
          "a.eml(0000003)->[x.txt]->ok!", "a.eml(0000008)->end mark"},
         {{"A_x.txt", "ABC"}, {"a_x(0).txt", "AAA"}},
         {"A_x.txt", "a_x.txt"}},
        {"two mails that differ in case only, TM", false,
         {{"A.eml", {{"x.txt", "QUJD"}}}, {"a.eml", {{"x.txt", "QUFB"}}}},
         {"A.eml(0000003)->[x.txt]->ok!", "A.eml(0000008)->end mark",
          "a.eml(0000003)->[x.txt]->ok!", "a.eml(0000008)->end mark"},
         {{"x_A.txt", "ABC"}, {"x(0)_a.txt", "AAA"}},
         {"x_A.txt", "x_a.txt"}},
#endif
        {"three names of one mail, MT", true,
         {{"m.eml", {{"Report.txt", "QUJD"}, {"REPORT.txt", "QUFB"}, {"report.TXT", "QkJC"}}}},
         {"m.eml(0000003)->[Report.txt]->ok!", "m.eml(0000008)->[REPORT.txt]->ok!",
          "m.eml(0000013)->[report.TXT]->ok!", "m.eml(0000018)->end mark"},
         {{"m_Report.txt", "ABC"}, {"m_REPORT(0).txt", "AAA"}, {"m_report(1).TXT", "BBB"}},
         {"m_REPORT.txt", "m_Report.txt", "m_report.TXT"}},
        {"three names of one mail, TM", false,
         {{"m.eml", {{"Report.txt", "QUJD"}, {"REPORT.txt", "QUFB"}, {"report.TXT", "QkJC"}}}},
         {"m.eml(0000003)->[Report.txt]->ok!", "m.eml(0000008)->[REPORT.txt]->ok!",
          "m.eml(0000013)->[report.TXT]->ok!", "m.eml(0000018)->end mark"},
         {{"Report_m.txt", "ABC"}, {"REPORT(0)_m.txt", "AAA"}, {"report(1)_m.TXT", "BBB"}},
         {"REPORT_m.txt", "Report_m.txt", "report_m.TXT"}},
        {"names of two mails that meet, MT", true,
         {{"a.eml", {{"B_c.txt", "QUJD"}}}, {"a_b.eml", {{"C.txt", "QUFB"}}}},
         {"a.eml(0000003)->[B_c.txt]->ok!", "a.eml(0000008)->end mark",
          "a_b.eml(0000003)->[C.txt]->ok!", "a_b.eml(0000008)->end mark"},
         {{"a_B_c.txt", "ABC"}, {"a_b_C(0).txt", "AAA"}},
         {"a_B_c.txt", "a_b_C.txt"}},
        {"names of two mails that meet, TM", false,
         {{"A_b.eml", {{"x.txt", "QUJD"}}}, {"b.eml", {{"x_a.txt", "QUFB"}}}},
         {"A_b.eml(0000003)->[x.txt]->ok!", "A_b.eml(0000008)->end mark",
          "b.eml(0000003)->[x_a.txt]->ok!", "b.eml(0000008)->end mark"},
         {{"x_A_b.txt", "ABC"}, {"x_a(0)_b.txt", "AAA"}},
         {"x_A_b.txt", "x_a_b.txt"}},
        {"letters beyond ASCII", true,
         {{"m.eml", {{"=?utf-8?B?0JYudHh0?=", "QUJD"}, {"=?utf-8?B?0LYudHh0?=", "QUFB"},
                     {"=?utf-8?B?77yhLnR4dA==?=", "QkJC"}, {"=?utf-8?B?772BLnR4dA==?=", "Q0ND"}}}},
         {"m.eml(0000003)->[Ж.txt]->ok!", "m.eml(0000008)->[ж.txt]->ok!",
          "m.eml(0000013)->[Ａ.txt]->ok!", "m.eml(0000018)->[ａ.txt]->ok!", "m.eml(0000023)->end mark"},
         {{"m_Ж.txt", "ABC"}, {"m_ж(0).txt", "AAA"}, {"m_Ａ.txt", "BBB"}, {"m_ａ(0).txt", "CCC"}},
         {"m_Ж.txt", "m_ж.txt", "m_Ａ.txt", "m_ａ.txt"}},
        {"a fallback taken in another case", true,
         {{"m.eml", {{"UNTITLED(0).GIF", "QUJD", "image/gif"}, {"a.x|y", "QUFB", "image/gif"}}}},
         {"m.eml(0000003)->[UNTITLED(0).GIF]->ok!", "m.eml(0000008)->[untitled(1).gif]->ok!",
          "m.eml(0000013)->end mark"},
         {{"m_UNTITLED(0).GIF", "ABC"}, {"m_untitled(1).gif", "AAA"}},
         {"m_UNTITLED(0).GIF", "m_untitled(0).gif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice in a folder of its own, once told that the output folds case and
        // once left to find out.
        for (const bool folds : {true, false}) {
            SCOPED_TRACE(folds ? "folds case" : "the folder asked");
            test::MailRun run;
            for (const FoldMail& mail : c.mails) AddFoldMail(run, mail);
            // Starts from the form's options for this run, so the mail folder is set and only the
            // rule and the folding differ.
            RunOptions options = run.form.ReadOptions();
            options.rule_mt = c.rule_mt;
            if (folds) options.output_folds_case = true;  // else the real folder answers
            test::RecordingHost host;
            EXPECT_EQ(RunExtraction(options, host).outcome, RunOutcome::Completed);
            const std::string out = c.rule_mt ? "outemlMT" : "outemlTM";
            Files files;
            for (const std::string& name : run.dir.Names(out)) files[name] = run.dir.Read(out + "/" + name);
#ifdef _WIN32
            // On Windows the second pass, where the real folder is asked, must give the folded
            // result too.
            const bool folded = true;  // Windows folds case always
#else
            const bool folded = folds;
#endif
            Lines names;
            for (const auto& [name, bytes] : files) names.push_back(name);
            // Each ok! line of the list opens its own file.
            Lines listed;
            // Joining an empty name leaves the folder's path with its separator at the end, so
            // cutting the prefix off a listed path leaves the bare file name.
            const std::string prefix = sys::Join(sys::Join(options.mail_folder, out), "");
            // Lines of the list without a file have an empty path here and are passed over.
            for (const std::string& path : host.list_files)
                if (!path.empty()) listed.push_back(path.substr(prefix.size()));
            std::sort(listed.begin(), listed.end());
            // If two ok! lines opened the same file, its name would be in listed twice but in the
            // folder once. The map gives names in sorted order, hence the sort above.
            EXPECT_EQ(listed, names);
            if (folded) {
                EXPECT_EQ(run.MailLines(), c.lines);
                EXPECT_EQ(files, c.files);
            } else {
                // The log is not compared here, because c.lines holds for the folding case:
                // without folding the last case would show untitled(0).gif.
                EXPECT_EQ(names, c.files_kept);
            }
        }
    }
}

// m.eml's b_c.jpg and m_b.eml's c.jpg both give m_b_c.jpg under MT: the
// second takes a counter instead of replacing the first.
TEST(ExtractPart, FilesOfOneRunNeverReplaceOneAnother) {
    test::MailRun run;
    run.AddMail("m.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                          "Content-Type: image/jpeg; name=b_c.jpg", kB64, "", "QUJD", "--b1--", ""});
    run.AddMail("m_b.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                            "Content-Type: image/jpeg; name=c.jpg", kB64, "", "QUFB", "--b1--", ""});
    // Lies where the second mail's file will land. Files from before the run do not count as
    // taken, so the counter does not move on to (1).
    run.dir.Write("outemlMT/m_b_c(0).jpg", "an earlier run's file, replaced");
    // Queued before Start, which asks about the existing folder while it runs.
    run.window.answers.push_back(Answer::Yes);  // the output folder exists
    run.Start();
    EXPECT_EQ(run.MailLines(), (Lines{"m.eml(0000003)->[b_c.jpg]->ok!", "m.eml(0000008)->end mark",
                                      "m_b.eml(0000003)->[c.jpg]->ok!", "m_b.eml(0000008)->end mark"}));
    EXPECT_EQ(run.dir.Read("outemlMT/m_b_c.jpg"), "ABC");
    EXPECT_EQ(run.dir.Read("outemlMT/m_b_c(0).jpg"), "AAA");

    // A second run starts with no names taken: it replaces its own earlier files.
    run.window.answers.push_back(Answer::Yes);
    run.Start();
    // Still the same two files: had the first run's names counted as taken, there would be further
    // counters.
    EXPECT_EQ(run.dir.Names("outemlMT"), (Lines{"m_b_c(0).jpg", "m_b_c.jpg"}));
    EXPECT_EQ(run.dir.Read("outemlMT/m_b_c(0).jpg"), "AAA");
}

// The status reads mails->files, and is set when a file is created rather than for each part.
// a.eml and b.eml give two files each and c.eml one, so the mail number repeats while the file
// number runs from 1 to 5.
TEST(ExtractPart, ProgressAfterEveryCreatedFile) {
    test::MailRun run;
    const Lines head = {"Content-Type: multipart/mixed; boundary=b1", ""};
    const Lines part = {"--b1", "Content-Type: image/gif", kB64, "", "QUJD"};
    Lines two = head;
    two.insert(two.end(), part.begin(), part.end());
    two.insert(two.end(), part.begin(), part.end());
    two.push_back("--b1--");
    run.AddMail("a.eml", two);
    run.AddMail("b.eml", two);
    // The first part has no encoding and gives no file, so it adds no status line; 3->5 comes from
    // the second part alone.
    run.AddMail("c.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: text/plain", "",
                          "--b1", "Content-Type: image/gif", kB64, "", "QUJD", "--b1--"});
    run.Start();
    EXPECT_EQ(run.window.status_history,
              (Lines{"抽出中(1->1)", "抽出中(1->2)", "抽出中(2->3)", "抽出中(2->4)", "抽出中(3->5)"}));
    // Counts mails, not files: three mails have been worked through.
    EXPECT_EQ(run.window.ProgressValue(), 3.0f);
    const auto& list = run.window.List();
    EXPECT_NE(std::find(list.begin(), list.end(), "対象ファイル3個から5個のファイルを抽出しました"), list.end());
}

// Outside input chooses a path: every name lands inside the output folder or
// takes the fallback; nothing is created elsewhere.
TEST(ExtractPart, HostileNamesStayInsideTheOutputFolder) {
    struct Case {
        std::string name_line;
        std::string file;
        std::string shown;
    };
    // Longer than common file systems allow for one name, so creating the file is refused and the
    // fallback is used.
    const std::string long_name(300, 'x');
    // The last dot splits the name before the path is stripped, and the strip touches the name
    // alone. "../../x" thus keeps the extension "./x" and is refused, while "..\\..\\x.gif" splits
    // before gif and is stripped to x. The literals are cut after \x01 and \x7f because the b that
    // follows is a hex digit and would join the escape. The name with a NUL gives its length, 14,
    // since the string would otherwise end there.
    const std::vector<Case> cases = {
        {"name=\"../../x\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},     // extension "./x"
        {"name=\"..\\..\\x\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},   // extension ".\x"
        {"name=\"..\\..\\x.gif\"", "m_x.gif", "[x.gif]"},
        {"name=\"C:\\x\"", "m_x", "[x]"},
        {"name=\"/etc/passwd\"", "m_passwd", "[passwd]"},
        {"name=\"" + long_name + ".gif\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {std::string("name=\"a\x01" "b.gif\""), "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {std::string("name=\"a.g\x1fif\""), "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {std::string("name=\"a\x7f" "b.gif\""), "m_untitled(0).jpg", "[untitled(0).jpg]"},  // DEL
        {std::string("name=\"a\0b.gif\"", 14), "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"a.x|y\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"a.x<y>\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        // Bidirectional and C1 controls, from UTF-8 words.
        {"name=\"=?utf-8?q?invoice=E2=80=AEtxt.exe?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"=?utf-8?q?a=E2=80=8Eb.gif?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"=?utf-8?q?a=E2=80=8Fb.gif?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"=?utf-8?q?a=E2=80=AAb.gif?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"=?utf-8?q?a=E2=81=A6b.gif?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"=?utf-8?q?a.g=E2=81=A9if?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"=?utf-8?q?a=C2=9Bb.gif?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        {"name=\"=?utf-8?q?a=C2=80b.gif?=\"", "m_untitled(0).jpg", "[untitled(0).jpg]"},
        // Their neighbours are letters like any other.
        {"name=\"=?utf-8?q?a=E2=80=8Db.gif?=\"", "m_a\u200Db.gif", "[a\u200Db.gif]"},
        {"name=\"=?utf-8?q?a=E2=80=AFb.gif?=\"", "m_a\u202Fb.gif", "[a\u202Fb.gif]"},
        {"name=\"=?utf-8?q?a=C2=A0b.gif?=\"", "m_a\u00A0b.gif", "[a\u00A0b.gif]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name_line);
        PartCall call;
        // The type is image/jpeg while the names end in .gif or other forms, so a .jpg in the
        // result shows that the fallback was taken.
        EXPECT_EQ(call.Run({"Content-Type: image/jpeg", c.name_line, kB64, "", "QUJD", "--b1"}),
                  code::kOkBoundary);
        EXPECT_EQ(call.Text(), c.shown + "->ok!");
        EXPECT_EQ(call.OutNames(), Lines{c.file});
        // The folder above the output still holds just the mail and out, so no name climbed out of
        // it.
        EXPECT_EQ(call.dir.Names(), (Lines{"m.eml", "out"}));
        // One refused name uses up one untitled number; names that were kept are not checked for
        // it.
        if (c.shown.rfind("[untitled", 0) == 0) {
            EXPECT_EQ(call.UntitledNo(), 1);
        }
    }
}

// A fallback name already taken takes the next untitled number.
TEST(ExtractPart, FallbackSkipsTakenNames) {
    PartCall call;
    // This part brings the name untitled(0).gif itself, which takes the name but leaves the
    // counter at 0.
    EXPECT_EQ(call.Run({"Content-Type: image/gif; name=\"untitled(0).gif\"", kB64, "", "QUJD", "--b1"}),
              code::kOkBoundary);
    // The '|' is in the extension, so it is not stripped and the name is refused. The fallback
    // tries 0, finds it taken and goes on to 1.
    EXPECT_EQ(call.Run({"Content-Type: image/gif; name=\"a.g|f\"", kB64, "", "QUFB", "--b1"}),
              code::kOkBoundary);
    EXPECT_EQ(call.Text(), "[untitled(1).gif]->ok!");
    EXPECT_EQ(call.Out("m_untitled(1).gif"), "AAA");
    EXPECT_EQ(call.Out("m_untitled(0).gif"), "ABC");
    EXPECT_EQ(call.UsedNames(), "?untitled(0).gif?untitled(1).gif?");
    // Both numbers are used up, the skipped 0 as well as the 1.
    EXPECT_EQ(call.UntitledNo(), 2);
}

// A fallback that the file system refuses as well ends the part.
TEST(ExtractPart, FallbackRefusedAgainEndsThePart) {
    // The mail's base is part of every output name, so the fallback m...m_untitled(0).gif is
    // refused for its length just like m...m_a.gif.
    PartCall call(std::string(300, 'm'));  // every name of this mail is too long
    EXPECT_EQ(call.Run({"Content-Type: image/gif; name=\"a.gif\"", kB64, "", "QUJD", "--b1"}),
              code::kUnexpected);
    EXPECT_EQ(call.Text(), "(不明エラー)*52");
    // Neither the refused name nor its fallback stays among the names taken.
    EXPECT_EQ(call.UsedNames(), "?");
    EXPECT_EQ(call.run_state.extract_count, 0);
    EXPECT_TRUE(call.OutNames().empty());
}

TEST(ExtractPart, OtherFileSystemFailuresKeepTheirNumber) {
    PartCall call;
    // Writing a file below m_a.gif makes that name a folder, so the name is valid but opening it
    // as a file fails. That failure takes no fallback and ends the part.
    call.dir.Write("out/m_a.gif/inside", "");  // a folder where the file should go
    EXPECT_EQ(call.Run({"Content-Type: image/gif; name=\"a.gif\"", kB64, "", "QUJD", "--b1"}),
              code::kUnexpected);
    const std::string text = call.Text();
    // rfind from position 0 matches at the start alone, so this tests the prefix.
    ASSERT_EQ(text.rfind("(不明エラー)*", 0), 0u) << text;
    // 52 is what a refused name gives in the test above. The number of this failure can differ
    // between systems, so it is only checked to be neither 52 nor 0.
    EXPECT_NE(text, "(不明エラー)*52");
    EXPECT_NE(text, "(不明エラー)*0");
    EXPECT_EQ(call.UsedNames(), "?");
}

}  // namespace
}  // namespace mervola
