// Mail files read line by line from real files.
#include "mail/MailReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/Failure.h"
#include "tests/support/FailureNumber.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Lines = std::vector<std::string>;

// 131072 bytes. The tests below place line ends and characters by this value, so they hit the seam
// between two blocks only while it equals the reader's own size.
constexpr std::size_t kBlock = std::size_t{1} << 17;  // the reader's block size

// Also checks that AtEnd and ReadLine agree: while AtEnd is false a line must come, and once it is
// true ReadLine must return false.
Lines ReadAll(const std::string& path) {
    MailReader reader;
    FileSource source(path);
    reader.Open(source);
    Lines lines;
    std::string text;
    while (!reader.AtEnd()) {
        EXPECT_TRUE(reader.ReadLine(text));
        lines.push_back(text);
    }
    EXPECT_FALSE(reader.ReadLine(text));
    return lines;
}

// The folder is a local, so the file exists until ReadAll has returned its lines.
Lines LinesOf(const std::string& bytes) {
    test::TempDir dir;
    dir.Write("m.eml", bytes);
    return ReadAll(dir.Join("m.eml"));
}

TEST(MailReader, EveryLineEndGivesTheSameLines) {
    // The empty line and the blanks around x are there to show that lines are neither dropped nor
    // trimmed.
    const Lines lines = {"From: a", "", "body", " x "};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        std::string bytes;
        for (const auto& l : lines) bytes += l + end;
        EXPECT_EQ(LinesOf(bytes), lines) << "line end " << static_cast<int>(end[0]);
        // Cutting off the last line end must change nothing: a line end closes a line and does not
        // open an empty one after it.
        EXPECT_EQ(LinesOf(bytes.substr(0, bytes.size() - std::strlen(end))), lines)
            << "no final line end, line end " << static_cast<int>(end[0]);
    }
}

TEST(MailReader, LineEndsMixed) {
    EXPECT_EQ(LinesOf("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(LinesOf("\r\n\r\n"), (Lines{"", ""}));
    // Only CR followed by LF is one line end; LF followed by CR is two, so this gives two empty
    // lines. In the next case the bytes split as CR, CR LF, LF and give three.
    EXPECT_EQ(LinesOf("\n\r"), (Lines{"", ""}));
    EXPECT_EQ(LinesOf("\r\r\n\n"), (Lines{"", "", ""}));
    EXPECT_EQ(LinesOf("x\r"), Lines{"x"});
}

TEST(MailReader, EmptyFileIsAtEndAtOnce) {
    test::TempDir dir;
    dir.Write("empty.eml", "");
    MailReader reader;
    FileSource source(dir.Join("empty.eml"));
    reader.Open(source);
    EXPECT_TRUE(reader.AtEnd());
    // A preset text shows that a ReadLine returning false leaves the caller's string alone.
    std::string text = "kept";
    EXPECT_FALSE(reader.ReadLine(text));
    EXPECT_EQ(text, "kept");
}

TEST(MailReader, LinesAcrossTheBlockBoundary) {
    // With kBlock - 1 characters in front, the CR is the last byte of the first block and its LF
    // the first byte of the second. The reader has to remember the CR over the seam, or the LF
    // would count as another, empty line.
    const std::string head(kBlock - 1, 'x');  // its line end starts on the block's last byte
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // In the straddling case the first line and its CR LF take kBlock - 3 bytes, so three of the
    // 40000 b's lie in the first block and the rest in the next. In the last case 0x95 ends one
    // block and its 0x5C starts the next.
    const std::vector<Case> cases = {
        {"CR LF split", head + "\r\nnext\r\n", {head, "next"}},
        {"CR LF split at the end of the file", head + "\r\n", {head}},
        {"CR alone at the end of a block", head + "\ry", {head, "y"}},
        {"CR ends block and file", head + "\r", {head}},
        {"CR then an empty line", head + "\r\r\n", {head, ""}},
        {"line straddling the boundary", std::string(kBlock - 5, 'a') + "\r\n" +
                                             std::string(40000, 'b') + "\r\nz",
         {std::string(kBlock - 5, 'a'), std::string(40000, 'b'), "z"}},
        {"double-byte character split", head + "\x95\x5C\r\n", {head + "表"}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
}

TEST(MailReader, LongLines) {
    const std::string ascii(40000, 'Q');
    std::string bytes;
    std::string text;
    // Each character is two bytes in the file but three in the UTF-8 text, so 80000 bytes become
    // 120000 and the decoded line outgrows its raw form.
    for (int i = 0; i < 40000; ++i) {
        bytes += "\x95\x5C";
        text += "表";
    }
    EXPECT_EQ(LinesOf(ascii + "\r\n" + bytes + "\r\n"), (Lines{ascii, text}));
}

TEST(MailReader, DecodesLinesAndKeepsTheirBytes) {
    test::TempDir dir;
    const std::string subject = "Subject: \x8C\x8F\x96\xBC \x95\x5C\x83\x5C\xB1";
    dir.Write("m.eml", "plain\\~\r\n" + subject + "\r\n\x81\r\n");
    MailReader reader;
    FileSource source(dir.Join("m.eml"));
    reader.Open(source);
    std::string text;

    ASSERT_TRUE(reader.ReadLine(text));
    EXPECT_EQ(text, "plain\\~");
    EXPECT_TRUE(reader.LineIsAscii());
    EXPECT_EQ(reader.RawLine(), "plain\\~");

    // ReadLine gives UTF-8 while RawLine keeps the file's bytes, here with two trail bytes 0x5C
    // and a single-byte katakana 0xB1 at the end.
    ASSERT_TRUE(reader.ReadLine(text));
    EXPECT_EQ(text, "Subject: 件名 表ソｱ");
    EXPECT_FALSE(reader.LineIsAscii());
    EXPECT_EQ(reader.RawLine(), subject);

    ASSERT_TRUE(reader.ReadLine(text));  // a lone lead byte before the line end
    // The CR is not taken as the second half of the character: the line still ends there, and the
    // lone 0x81 becomes one replacement character.
    EXPECT_EQ(text, "\uFFFD");
    EXPECT_EQ(reader.RawLine(), "\x81");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(MailReader, ReopeningForgetsThePreviousFile) {
    test::TempDir dir;
    dir.Write("a.eml", "first\r");
    dir.Write("b.eml", "\nsecond");
    MailReader reader;
    std::string text;
    FileSource source(dir.Join("a.eml"));
    reader.Open(source);
    ASSERT_TRUE(reader.ReadLine(text));
    EXPECT_EQ(text, "first");
    FileSource source_b(dir.Join("b.eml"));
    reader.Open(source_b);  // the pending CR of a.eml must not swallow this LF
    ASSERT_TRUE(reader.ReadLine(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(reader.ReadLine(text));
    EXPECT_EQ(text, "second");
    EXPECT_TRUE(reader.AtEnd());

    // After Close the reader behaves as at the end of a file: AtEnd is true and ReadLine returns
    // false instead of failing.
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.ReadLine(text));
}

TEST(MailReader, MissingFileFailsWithTheOsNumber) {
    test::TempDir dir;
    MailReader reader;
    // Making the source and opening it are both inside the call, so it does not matter which of
    // the two raises the failure.
    const int number = test::FailureNumber([&] {
        FileSource source(dir.Join("missing.eml"));
        reader.Open(source);
    });
    EXPECT_NE(number, 0);
#ifndef _WIN32
    EXPECT_EQ(number, ENOENT);
#endif
    EXPECT_FALSE(reader.IsOpen());
}

TEST(MailReader, LineLongerThanTheBoundIsFailure6BeforeItIsHeld) {
    const std::size_t max = MailReader::kMaxLine;
    // The bound counts the line's bytes without its line end: exactly max passes, and one byte
    // more fails whether or not a line end follows.
    EXPECT_EQ(LinesOf(std::string(max, 'x') + "\r\nnext"), (Lines{std::string(max, 'x'), "next"}));
    for (const std::string& bytes : {std::string(max + 1, 'x'), std::string(max + 1, 'x') + "\r\n"}) {
        MemorySource source(bytes);
        MailReader reader;
        reader.Open(source);
        std::string text;
        EXPECT_EQ(test::FailureNumber([&] { reader.ReadLine(text); }), kFailValueRange.number);
    }
}

TEST(MailReader, CutLineComesAsItsHeadThenPiecesAndTheNextLineFollows) {
    const std::size_t max = MailReader::kMaxLine;
    // The rest is 3 * 131072 + 11 bytes, so with pieces of at most one block it takes at least
    // four. Its only bytes above 0x7F are near the end, which tests the ascii flag of a later
    // piece.
    const std::string rest = std::string(3 * kBlock + 5, 'r') + "\x95\x5C" + "tail";
    const std::string line = std::string(max - 1, 'h') + "\xB1" + rest;  // the head ends in ｱ
    for (const char* end : {"\r\n", "\n", "\r", ""}) {
        SCOPED_TRACE(static_cast<int>(end[0]));
        const std::string bytes = line + end + "next";
        MemorySource source(bytes);
        MailReader reader;
        reader.Open(source);
        // Where ReadLine fails on a line past the bound, NextLineOrHead returns its first max
        // bytes and leaves the rest to NextPiece.
        ASSERT_TRUE(reader.NextLineOrHead());
        EXPECT_TRUE(reader.LineIsCut());
        EXPECT_EQ(reader.RawLine(), line.substr(0, max));
        EXPECT_FALSE(reader.LineIsAscii());
        std::string pieces;
        bool any_high = false;
        std::string_view piece;
        bool ascii = true;
        while (reader.NextPiece(piece, ascii)) {
            EXPECT_LE(piece.size(), kBlock);
            pieces += piece;
            any_high = any_high || !ascii;
        }
        // Without a line end the text "next" belongs to the long line itself, so it arrives with
        // the pieces and no further line follows.
        EXPECT_EQ(pieces, *end == '\0' ? rest + "next" : rest);
        EXPECT_TRUE(any_high);
        EXPECT_FALSE(reader.LineIsCut());
        EXPECT_EQ(reader.RawLine(), line.substr(0, max)) << "the head stays after the pieces";
        std::string text;
        if (*end != '\0') {
            ASSERT_TRUE(reader.ReadLine(text));
            EXPECT_EQ(text, "next");
        }
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(MailReader, AtEndSkipsWhatIsLeftOfACutLine) {
    const std::string bytes = std::string(3 * MailReader::kMaxLine, 'x') + "\r\n\r\nlast";
    MemorySource source(bytes);
    MailReader reader;
    reader.Open(source);
    ASSERT_TRUE(reader.NextLineOrHead());
    ASSERT_TRUE(reader.LineIsCut());
    std::string text;
    // No piece is fetched here, so ReadLine has to drop the remaining x's and their CR LF first;
    // the empty string is the line after them.
    ASSERT_TRUE(reader.ReadLine(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(reader.ReadLine(text));
    EXPECT_EQ(text, "last");
    EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace mervola
