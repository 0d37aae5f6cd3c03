// winmail.dat parts through a real run in the extended mode: the attachments
// inside come out as files of their own after the part, named, counted and
// logged as any part; damaged streams keep the part and say what is wrong;
// the strict mode keeps the part only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/console/CliMain.h"
#include "platform/Codepage.h"
#include "tests/support/Base64Text.h"
#include "tests/support/KeptSignals.h"
#include "tests/support/TempDir.h"
#include "tests/support/TnefWriter.h"

namespace mervola {
namespace {

namespace w = test::tnef;
using Lines = std::vector<std::string>;

// Runs the whole command line program over a folder with one mail and checks the files it leaves,
// its log and its printed summary. TnefMail wraps a TNEF stream as the second part of a mail,
// FourAttachments supplies a stream with the different sorts of names, and RunOver starts the
// program and cuts the log down to the lines between its start and end marks. The tests then
// compare those lines and the output folder, whose name ends in the naming rule. Apart from the
// strict mode test, the runs pass --extended, without which the attachments inside are not
// written.
const std::string kSjisShiryou = "\x8e\x91\x97\xbf.pdf";  // 資料.pdf in CP932

// A mail of a text part and the stream as a base64 part.
std::string TnefMail(const std::string& stream, const std::string& type = "application/ms-tnef",
                     const std::string& name = "winmail.dat") {
    // The second delimiter is the mail's eighth line, and kHead depends on that: adding a line
    // above it here changes the number in the expected log lines.
    Lines lines = {"Subject: x", "Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                   "Content-Type: text/plain", "", "body", "--b1",
                   "Content-Type: " + type + "; name=\"" + name + "\"",
                   "Content-Transfer-Encoding: base64", ""};
    for (const std::string& l : test::Base64Lines(stream)) lines.push_back(l);
    lines.push_back("--b1--");
    return test::CrLf(lines);
}

// The 14 bytes of data make this attribute 25 bytes long with its header and checksum, and the
// offsets expected further down include them.
w::Attribute Rend() { return {w::kAttachment, w::kAttachRendData, std::string(14, '\0')}; }

// Four attachments: a UTF-16 long name, a CP932 one with its bytes only in
// PR_ATTACH_DATA_BIN, one without a name but its MIME tag, and the first name again.
std::string FourAttachments() {
    return w::Stream({
        w::CodePage(932),
        Rend(),
        {w::kAttachment, w::kAttachTitle, std::string("~1.XLS\0", 7)},
        {w::kAttachment, w::kAttachData, "xlsx bytes"},
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kUnicode, w::kPrAttachLongFilename, {w::Utf16z("報告書.xlsx")}}})},
        Rend(),
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kString8, w::kPrAttachLongFilename, {kSjisShiryou + '\0'}},
                   {w::kBinary, w::kPrAttachData, {test::NoiseBytes(20000)}}})},
        Rend(),
        {w::kAttachment, w::kAttachData, "jpeg bytes"},
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kString8, w::kPrAttachMimeTag, {std::string("image/jpeg\0", 11)}}})},
        Rend(),
        {w::kAttachment, w::kAttachData, "again"},
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kUnicode, w::kPrAttachLongFilename, {w::Utf16z("報告書.xlsx")}}})},
    });
}

struct RunResult {
    int status;
    Lines lines;    // the log's lines between ＜抽出開始＞ and ＜抽出終了＞
    // The captured standard output, decoded to the encoding of the literals here.
    std::string summary;
};

RunResult RunOver(const test::TempDir& dir, std::vector<std::string> args) {
    args.push_back("--yes");
    args.push_back(dir.Path());
    const test::KeptSignals kept;  // the run watches signals and ignores SIGPIPE
    testing::internal::CaptureStdout();
    // Braced initializers are evaluated from left to right, so the run is over before its captured
    // output is fetched. As arguments of an ordinary call the order would be open.
    RunResult run{RunCli(args), {}, local_text::Decode(testing::internal::GetCapturedStdout())};
    std::string log;
    for (const std::string& n : dir.Names())
        if (n.rfind("抽出結果", 0) == 0) log = local_text::Decode(dir.Read(n));
    bool in = false;
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find("\r\n", at);
        // A last line without a line end is still taken. The position then passes the log's size
        // and ends the loop.
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        at = end + 2;
        // The end mark is tested before the line is stored and the start mark after it, so neither
        // gets into the lines.
        if (line == "＜抽出終了＞") break;
        if (in) run.lines.push_back(line);
        if (line == "＜抽出開始＞") in = true;
    }
    return run;
}

// The head of the mail's base64 part: its delimiter's line number.
const std::string kHead = "a.eml(0000008)->";

TEST(TnefRun, AttachmentsFollowTheirPartUnderTheirNames) {
    test::TempDir dir;
    const std::string stream = FourAttachments();
    dir.Write("a.eml", TnefMail(stream));
    const RunResult run = RunOver(dir, {"--extended"});
    EXPECT_EQ(run.status, 0);
    const Lines expected = {
        kHead + "[winmail.dat]->ok!",
        kHead + "[報告書.xlsx]->ok!(TNEF)",
        kHead + "[資料.pdf]->ok!(TNEF)",
        kHead + "[untitled(0).jpg]->ok!(TNEF)",
        kHead + "[報告書.xlsx]->ok!(TNEF)",  // the file takes the counter, as any part's does
    };
    Lines parts;
    // Keeps only the lines that name a file, leaving out those for other parts and any notes.
    for (const std::string& l : run.lines)
        if (l.find("->[") != std::string::npos) parts.push_back(l);
    EXPECT_EQ(parts, expected);
    // Five files from one mail: the part itself and its four attachments.
    EXPECT_NE(run.summary.find("対象ファイル1個から5個"), std::string::npos) << run.summary;
    // The repeated name gets (0) in the folder only, while its log line shows the name unchanged.
    // The attachment without a name is called untitled(0), with .jpg from its MIME tag.
    const Lines files = {"a_untitled(0).jpg", "a_winmail.dat", "a_報告書(0).xlsx", "a_報告書.xlsx",
                         "a_資料.pdf"};
    EXPECT_EQ(dir.Names("outemlMT"), files);
    EXPECT_EQ(dir.Read("outemlMT/a_winmail.dat"), stream);
    EXPECT_EQ(dir.Read("outemlMT/a_報告書.xlsx"), "xlsx bytes");
    EXPECT_EQ(dir.Read("outemlMT/a_資料.pdf"), test::NoiseBytes(20000));
    EXPECT_EQ(dir.Read("outemlMT/a_untitled(0).jpg"), "jpeg bytes");
    // The first attachment keeps the plain name and the later one gets the counter, so neither
    // overwrites the other.
    EXPECT_EQ(dir.Read("outemlMT/a_報告書(0).xlsx"), "again");
}

TEST(TnefRun, RuleTmPutsTheMailAfterTheName) {
    test::TempDir dir;
    dir.Write("a.eml", TnefMail(FourAttachments()));
    RunOver(dir, {"--extended", "--rule", "TM"});
    // The mail's name goes between the counter and the extension: untitled(0).jpg becomes
    // untitled(0)_a.jpg.
    const Lines files = {"untitled(0)_a.jpg", "winmail_a.dat", "報告書(0)_a.xlsx", "報告書_a.xlsx",
                         "資料_a.pdf"};
    EXPECT_EQ(dir.Names("outemlTM"), files);
}

TEST(TnefRun, StrictModeKeepsThePartOnly) {
    test::TempDir dir;
    const std::string stream = FourAttachments();
    dir.Write("a.eml", TnefMail(stream));
    // Without --extended the part is decoded and saved like other attachments, but not opened.
    const RunResult run = RunOver(dir, {});
    EXPECT_EQ(dir.Names("outemlMT"), Lines{"a_winmail.dat"});
    EXPECT_EQ(dir.Read("outemlMT/a_winmail.dat"), stream);
    for (const std::string& l : run.lines) EXPECT_EQ(l.find("TNEF"), std::string::npos) << l;
    EXPECT_NE(run.summary.find("対象ファイル1個から1個"), std::string::npos) << run.summary;
}

TEST(TnefRun, PartsAreKnownByTypeOrByName) {
    // A title and no data are enough for a file to be written, so its presence tells whether the
    // part was read as TNEF.
    const std::string stream = w::Stream({Rend(), {w::kAttachment, w::kAttachTitle, std::string("A.TXT\0", 6)}});
    struct Case {
        std::string type, name;
        bool read;
    };
    // Either TNEF type is enough whatever the name. The name counts without regard to case under
    // application/octet-stream, but not under text/plain.
    const std::vector<Case> cases = {
        {"application/vnd.ms-tnef", "x.bin", true},
        {"application/octet-stream", "WINMAIL.DAT", true},
        {"application/octet-stream", "winmail.bin", false},
        {"text/plain", "winmail.dat", false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        dir.Write("a.eml", TnefMail(stream, c.type, c.name));
        RunOver(dir, {"--extended"});
        EXPECT_EQ(dir.Exists("outemlMT/a_A.TXT"), c.read) << c.type << " " << c.name;
    }
}

TEST(TnefRun, DamagedStreamsKeepThePartAndWhatCameBefore) {
    const std::vector<w::Attribute> one = {
        Rend(), {w::kAttachment, w::kAttachData, "one"},
        {w::kAttachment, w::kAttachTitle, std::string("ONE.TXT\0", 8)}};
    std::vector<w::Attribute> bad_sum = one;
    // Spoils the data attribute, which starts at 6 + 25 = 31, the offset in the expected message.
    // The reader goes on past it: the title after it still names the file, and the bytes are kept.
    bad_sum[1].bad_checksum = true;
    const std::string good = w::Stream(one);
    std::string not_tnef = good;
    not_tnef[0] = 'X';
    // The second attachment's first attribute, cut.
    const std::string cut = good + w::Stream({Rend()}).substr(6, 15);
    // The 15 bytes added to the sound stream are a header of 9 and 6 of its 14 data bytes. The
    // attribute over the end starts where the sound stream stops, so its size is the offset.
    const std::string past_end = "TNEF attribute over data end!(offset " + std::to_string(good.size()) + ")";

    struct Case {
        const char* what;
        std::string stream;
        Lines expected;  // after the part's own line
    };
    // In the cut case the message appears twice: once for the attachment already begun, which has
    // no name yet, and once for the stream.
    const std::vector<Case> cases = {
        {"bad checksum", w::Stream(bad_sum),
         {kHead + "[ONE.TXT]->ok!(TNEF)", kHead + "TNEF checksum error!(offset 31)"}},
        {"not TNEF", not_tnef, {kHead + "not found TNEF signature!"}},
        {"cut inside the second attachment", cut,
         {kHead + "[ONE.TXT]->ok!(TNEF)", kHead + "[untitled(0)]->" + past_end, kHead + past_end}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        dir.Write("a.eml", TnefMail(c.stream));
        const RunResult run = RunOver(dir, {"--extended"});
        // Three lines at least, or the range taken below would start after its own end.
        ASSERT_GE(run.lines.size(), 3u) << c.what;
        EXPECT_EQ(run.lines[1], kHead + "[winmail.dat]->ok!") << c.what;
        const Lines after(run.lines.begin() + 2, run.lines.end() - 1);  // the end mark last
        EXPECT_EQ(after, c.expected) << c.what;
        EXPECT_EQ(dir.Read("outemlMT/a_winmail.dat"), c.stream) << c.what;
        // The stream without a signature has one expected line and no attachment, so there is no
        // file to read.
        if (c.expected.size() > 1) {
            EXPECT_EQ(dir.Read("outemlMT/a_ONE.TXT"), "one") << c.what;
        }
    }
}

}  // namespace
}  // namespace mervola
