// The log and settings writer, and the byte writer of the output files.
#include "platform/TextWriter.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/ByteWriter.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "platform/System.h"
#include "tests/support/FailureNumber.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

// Writes files through TextWriter and ByteWriter in temporary folders and reads them back, often
// while the writer is still open, to pin down when bytes reach the file. WriteLine goes out at
// once, while KeepLine holds lines until a flush, a full write, a WriteLine or a close. ByteWriter
// buffers its bytes too, and a close or the next Create brings them out. A failed Create is turned
// into a number, so that a refused name can be told from a missing folder.
TEST(TextWriter, LinesEndWithCrLfInThePlatformEncoding) {
    test::TempDir dir;
    dir.Write("x.log", std::string(1000, 'o'));  // replaced, not overwritten in place
    TextWriter writer;
    writer.Create(dir.Join("x.log"));
    writer.WriteLine("a.eml(0000005)->[表.jpg]->ok!");
    writer.WriteLine("");
    writer.WriteLine("end");
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    // Only the text goes through the encoder; the line ends are expected as bare CR LF bytes, and
    // the empty line as CR LF alone.
    EXPECT_EQ(dir.Read("x.log"),
              local_text::Encode("a.eml(0000005)->[表.jpg]->ok!") + "\r\n\r\nend\r\n");
#ifndef _WIN32
    EXPECT_EQ(dir.Read("x.log"), "a.eml(0000005)->[表.jpg]->ok!\r\n\r\nend\r\n");
#endif
}

TEST(TextWriter, EachLineIsInTheFileAtOnce) {
    test::TempDir dir;
    TextWriter writer;
    writer.Create(dir.Join("x.log"));
    writer.WriteLine("first");
    EXPECT_EQ(dir.Read("x.log"), "first\r\n");
    writer.CloseQuietly();
    EXPECT_EQ(dir.Read("x.log"), "first\r\n");
}

// Kept lines reach the file together: at a flush, once they fill a write,
// and at every close, the quiet one and the writer's end included.
TEST(TextWriter, KeptLinesAreWrittenTogether) {
    test::TempDir dir;
    {
        TextWriter writer;
        writer.Create(dir.Join("x.log"));
        writer.KeepLine("a");
        writer.KeepLine("b");
        EXPECT_EQ(dir.Read("x.log"), "");
        writer.Flush();
        EXPECT_EQ(dir.Read("x.log"), "a\r\nb\r\n");
        writer.KeepLine("c");
        // WriteLine sends the kept c ahead of d, so mixing the two calls does not reorder lines.
        writer.WriteLine("d");
        EXPECT_EQ(dir.Read("x.log"), "a\r\nb\r\nc\r\nd\r\n");
        writer.KeepLine("e");
        writer.Close();
        EXPECT_EQ(dir.Read("x.log"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
    }

    const std::string line(98, 'x');  // 100 bytes with its line end
    std::string full;
    {
        TextWriter writer;
        writer.Create(dir.Join("y.log"));
        // Stops one line short of the limit. Were the limit 1000, the loop would end with 900
        // bytes kept, and the next 100-byte line would reach 1000 and cause the write.
        while (full.size() + 100 < TextWriter::kMostKept) {
            writer.KeepLine(line);
            full += line + "\r\n";
        }
        EXPECT_EQ(dir.Read("y.log"), "");
        writer.KeepLine(line);
        full += line + "\r\n";
        EXPECT_EQ(dir.Read("y.log"), full) << "a full write goes at once";
        writer.KeepLine("last");
        full += "last\r\n";
    }
    EXPECT_EQ(dir.Read("y.log"), full) << "the writer's end writes what it kept";

    TextWriter quiet;
    quiet.Create(dir.Join("z.log"));
    quiet.KeepLine("kept");
    quiet.CloseQuietly();
    EXPECT_FALSE(quiet.IsOpen());
    EXPECT_EQ(dir.Read("z.log"), "kept\r\n");
}

TEST(TextWriter, CreateInAMissingFolderFails) {
    test::TempDir dir;
    TextWriter writer;
    const int number = test::FailureNumber([&] { writer.Create(sys::Join(dir.Join("missing"), "x.log")); });
    EXPECT_NE(number, 0);
    // A missing folder must not be reported as a bad file name, which has a failure number of its
    // own.
    EXPECT_NE(number, kFailBadFileName.number);
#ifndef _WIN32
    EXPECT_EQ(number, ENOENT);
#endif
    EXPECT_FALSE(writer.IsOpen());
}

TEST(ByteWriter, HoldsExactlyTheBytesPut) {
    test::TempDir dir;
    std::string expected;
    // As 7 is odd, i * 7 runs through all 256 byte values in 256 steps, so zero, CR and LF are
    // among them and a newline translation would show.
    for (std::size_t i = 0; i < 200000; ++i) expected += static_cast<char>((i * 7) & 0xFF);
    ByteWriter writer;
    writer.Create(dir.Join("out.bin"));
    for (const char c : expected) writer.Put(static_cast<unsigned char>(c));
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(dir.Read("out.bin"), expected);
}

TEST(ByteWriter, QuietCloseFlushesToo) {
    test::TempDir dir;
    ByteWriter writer;
    writer.Create(dir.Join("out.bin"));
    for (const char c : std::string("partial")) writer.Put(static_cast<unsigned char>(c));
    EXPECT_EQ(dir.Read("out.bin"), "");  // still buffered
    writer.CloseQuietly();
    EXPECT_EQ(dir.Read("out.bin"), "partial");
}

TEST(ByteWriter, CreateStartsEmptyAndNextFileStartsClean) {
    test::TempDir dir;
    dir.Write("a.bin", "old contents");
    ByteWriter writer;
    writer.Create(dir.Join("a.bin"));
    writer.Put('1');
    writer.Create(dir.Join("b.bin"));  // closes a.bin with what it got
    writer.Put('2');
    writer.Close();
    // Exactly one byte: the old contents are gone, and nothing meant for b.bin has strayed here.
    EXPECT_EQ(dir.Read("a.bin"), "1");
    EXPECT_EQ(dir.Read("b.bin"), "2");
}

TEST(ByteWriter, NameTheFileSystemRefusesIsFailure52) {
    test::TempDir dir;
    ByteWriter writer;
#ifdef _WIN32
    const std::string bad = dir.Join("a?b.jpg");
#else
    const std::string bad = dir.Join(std::string(300, 'n') + ".jpg");  // longer than any name may be
#endif
    EXPECT_EQ(test::FailureNumber([&] { writer.Create(bad); }), kFailBadFileName.number);
    // An acceptable name in a missing folder fails under another number, so the two causes stay
    // apart.
    const int missing = test::FailureNumber([&] { writer.Create(sys::Join(dir.Join("missing"), "x.jpg")); });
    EXPECT_NE(missing, 0);
    EXPECT_NE(missing, kFailBadFileName.number);
}

}  // namespace
}  // namespace mervola
