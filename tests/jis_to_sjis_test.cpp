// ISO-2022-JP bytes to Shift_JIS bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "names/modKanjiCodeConvert.h"
#include "platform/Failure.h"

namespace mervola {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "1B 24 42" to its bytes.
Bytes Hex(const std::string& text) {
    // Two digits make one byte: "1B" gives 1, then 1 * 16 + 11 = 27. Digits must be upper case, as
    // the arithmetic maps only 0-9 and A-F correctly, and a single digit left at the end is
    // dropped.
    Bytes out;
    unsigned value = 0;
    int n = 0;
    for (const char c : text) {
        if (c == ' ') continue;
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
        if (++n == 2) {
            out.push_back(static_cast<std::uint8_t>(value));
            value = 0;
            n = 0;
        }
    }
    return out;
}

std::string HexOf(const Bytes& bytes) {
    std::string out;
    // Room for exactly a space, two digits and the terminating zero; the space is left out before
    // the first byte, so the result compares directly with the tables.
    char buf[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", b);
        out += buf;
    }
    return out;
}

// Both byte strings are written as hex; why is only printed when a row fails and takes no part in
// the comparison.
struct Conversion {
    const char* jis;
    const char* sjis;
    const char* why;
};

TEST(JisToSjis, ConvertsModesAndEscapes) {
    // In the row with 46 1B, the first pair takes the ESC as its second byte and gives 93 99. The
    // 28 42 that would have finished the escape is then a pair of its own and gives 84 C0.
    const Conversion cases[] = {
        {"1B 24 42 24 46 24 39 24 48 1B 28 42", "82 C4 82 B7 82 C6", "てすと, ESC ( B writes nothing"},
        {"61 62 63", "61 62 63", "single-byte mode at the start"},
        {"1B 28 49 31 32", "B1 B2", "katakana mode sets bit 7"},
        {"1B 24 40 46 7C", "93 FA", "ESC $ @ acts like ESC $ B"},
        {"1B 24 42 46 7C 4B 5C 1B 28 4A 2E 74", "93 FA 96 7B 2E 74", "ESC ( J back to single bytes"},
        {"1B 24 42 46 7C 1B 28 42 2E 74 78 74", "93 FA 2E 74 78 74", "日.txt: ESC ( B back to ASCII"},
        {"1B 24 42 46 1B 28 42", "93 99 84 C0", "an ESC as second byte of a pair is no escape"},
        {"1B 78 79 61", "78 79 61", "an unknown escape loses its ESC only"},
        {"1B 24 42 1B 46 7C", "93 FA", "an unknown escape keeps double-byte mode"},
        {"1B 28 49 31 1B 28 42 31", "B1 31", "ESC ( B ends katakana mode too"},
        {"0E 61 0F", "0E 61 0F", "SO and SI are ordinary bytes"},
        {"61 00 62", "61", "the output ends at a zero byte"},
        {"41", "41", "a single byte"},
        {"1B 24 42 21 21", "81 40", "first JIS X 0208 cell"},
        {"1B 24 42 21 60", "81 80", "odd row, second byte past 0x7E skips 0x7F"},
        {"1B 24 42 74 26", "EA A4", "last JIS X 0208 kanji"},
        {"1B 24 42 9E 21", "FF 9F", "the largest first byte that fits"},
        {"1B 24 42", "", "escapes only: no bytes"},
        {"00 61", "", "a zero first byte: no bytes"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(HexOf(JisToSjis(Hex(c.jis))), c.sjis) << c.jis << " (" << c.why << ")";
}

// number is the failure the call must raise, not merely that it raises one.
struct Failing {
    const char* jis;
    OwnFailure number;
    const char* why;
};

TEST(JisToSjis, RaisesOnIncompleteOrOversizedInput) {
    // The index failures are inputs that stop inside an escape or a pair, or hold nothing at all.
    // The value failures are pairs whose result would pass 0xFF: first byte 0x9E still gives lead
    // 0xFF, so 0x9F would need 0x100.
    const Failing cases[] = {
        {"", kFailIndexRange, "no bytes"},
        {"1B", kFailIndexRange, "a lone ESC"},
        {"61 1B 28", kFailIndexRange, "ESC in the last two positions"},
        {"1B 24 42 46 7C 4B", kFailIndexRange, "one byte left in double-byte mode"},
        {"1B 24 42 9F 21", kFailValueRange, "first byte 0x9F"},
        {"1B 24 42 21 E0", kFailValueRange, "odd first byte, second byte 0xE0"},
        {"1B 24 42 22 82", kFailValueRange, "even first byte, second byte 0x82"},
    };
    for (const Failing& c : cases) {
        try {
            // Returning at all is the error here; the bytes are kept so that the message can show
            // what came out.
            const Bytes out = JisToSjis(Hex(c.jis));
            ADD_FAILURE() << c.jis << " (" << c.why << ") gave " << HexOf(out);
        } catch (const Failure& f) {
            EXPECT_TRUE(f.Is(c.number)) << c.jis << " (" << c.why << ") gave " << f.Number();
        }
    }
    // The largest second bytes that still fit.
    EXPECT_EQ(HexOf(JisToSjis(Hex("1B 24 42 21 DF"))), "81 FF");
    // An even first byte adds 0x7E to the second: 0x81 + 0x7E = 0xFF, so the 0x82 in the table
    // above is the first that no longer fits.
    EXPECT_EQ(HexOf(JisToSjis(Hex("1B 24 42 22 81"))), "81 FF");
}

// Shift_JIS keeps the order of JIS X 0208, and its 47 lead bytes times 188
// trail bytes are exactly the 94 x 94 cells: a well-formed pair for every cell,
// rising with the cells, can only be the standard mapping.
TEST(JisToSjis, MapsTheJisX0208GridInOrderOntoShiftJis) {
    // Starts below the first cell's value, 0x8140, so the rising check holds from the first pair
    // on.
    int previous = 0;
    for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
        for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
            // Each call starts in single-byte mode, so every cell needs its own ESC $ B in front.
            const Bytes out = JisToSjis({0x1B, 0x24, 0x42, static_cast<std::uint8_t>(j1),
                                         static_cast<std::uint8_t>(j2)});
            // These are ASSERTs because the lines below read out[0] and out[1], and because one
            // wrong cell would otherwise repeat its message for thousands of others.
            ASSERT_EQ(out.size(), 2u) << j1 << "," << j2;
            const int s1 = out[0];
            const int s2 = out[1];
            // The two lead ranges hold 31 and 16 values, the 47 lead bytes counted above; the
            // trail range without 0x7F holds 188.
            ASSERT_TRUE((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF)) << j1 << "," << j2;
            ASSERT_TRUE(s2 >= 0x40 && s2 <= 0xFC && s2 != 0x7F) << j1 << "," << j2;
            // The lead byte weighs 256, so the order holds across rows too: 21 7E gives 81 9E, and
            // the next cell, 22 21, gives 81 9F.
            ASSERT_GT(s1 * 256 + s2, previous) << j1 << "," << j2;
            previous = s1 * 256 + s2;
        }
    }
}

// Bytes from Python's iso2022_jp / iso2022_jp_ext codecs and what glibc iconv
// (ISO-2022-JP-3 to CP932) makes of them.
TEST(JisToSjis, AgreesWithIconvOnRealNames) {
    // The names are labels for the messages; only bytes are compared. 49 3D shows the case that
    // matters for file names: it becomes 95 5C, whose second byte equals a backslash.
    const Conversion cases[] = {
        {"1B 24 42 46 7C 4B 5C 38 6C 24 4E 4C 3E 41 30 1B 28 42 2E 74 78 74",
         "93 FA 96 7B 8C EA 82 CC 96 BC 91 4F 2E 74 78 74", "日本語の名前.txt"},
        {"1B 24 42 38 2B 40 51 3D 71 1B 28 42 5F 32 30 31 32 2E 70 64 66",
         "8C A9 90 CF 8F 91 5F 32 30 31 32 2E 70 64 66", "見積書_2012.pdf"},
        {"1B 24 42 42 68 1B 28 42 31 1B 24 42 32 73 32 71 35 44 1B 28 42 5F 1B 24 42 35 44 3B 76 "
         "4F 3F 1B 28 42 28 1B 24 42 30 46 1B 28 42 29 2E 64 6F 63 78",
         "91 E6 31 89 F1 89 EF 8B 63 5F 8B 63 8E 96 98 5E 28 88 C4 29 2E 64 6F 63 78",
         "第1回会議_議事録(案).docx"},
        {"1B 24 42 49 3D 1B 28 42 2E 74 78 74", "95 5C 2E 74 78 74", "表.txt"},
        {"1B 24 42 25 3D 25 55 25 48 1B 28 42 2E 7A 69 70", "83 5C 83 74 83 67 2E 7A 69 70",
         "ソフト.zip"},
        {"1B 28 49 3F 4C 44 1B 28 42 2E 7A 69 70", "BF CC C4 2E 7A 69 70", "ｿﾌﾄ.zip"},
        {"1B 28 49 43 5E 30 40 1B 24 42 30 6C 4D 77 1B 28 42 2E 63 73 76",
         "C3 DE B0 C0 88 EA 97 97 2E 63 73 76", "ﾃﾞｰﾀ一覧.csv"},
        {"1B 24 42 21 41 24 48 21 5D 1B 28 42 2E 74 78 74", "81 60 82 C6 81 7C 2E 74 78 74",
         "〜と−.txt"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(HexOf(JisToSjis(Hex(c.jis))), c.sjis) << c.why;
}

}  // namespace
}  // namespace mervola
