// CP932 as Windows decodes and encodes it, whatever the platform's own table.
#include "platform/Codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mervola::cp932 {
namespace {

// Checks the conversion between CP932 bytes and UTF-8 in both directions. Tables of fixed cases
// feed ToUtf8 and FromUtf8 and print a row's label when it fails; long inputs are built side by
// side with their expected result and compared whole. Loops over the pairs and over the 256 byte
// values then use one direction to check the other, with CharOfByte and SingleByteOf held to the
// same answers as ToUtf8. The tests share no state.
struct Decoding {
    const char* what;
    std::string bytes;
    std::string utf8;
};

TEST(Cp932Decode, AsWindowsDecodes) {
    // A lead byte takes the next byte only if that can be a trail byte: 0x85 0x5C is swallowed
    // whole as one U+FFFD, while 0x81 before a space gives U+FFFD and the space survives. Literals
    // are split, as in "\x80" "b", because a hex escape would take the b as another digit.
    const std::vector<Decoding> cases = {
        {"ASCII, backslash and tilde stay ASCII", "a\\b~c", "a\\b~c"},
        {"0x80", "\x80", "\u0080"},
        {"0xA0", "\xA0", "\uF8F0"},
        {"0xFD-0xFF", "\xFD\xFE\xFF", "\uF8F1\uF8F2\uF8F3"},
        {"the five extras amid ASCII", "a\x80" "b\xA0" "c\xFF" "d", "a\u0080b\uF8F0c\uF8F3d"},
        {"half-width katakana", "\xA1\xB1\xDF", "\uFF61\uFF71\uFF9F"},
        {"full-width reverse solidus", "\x81\x5F", "\uFF3C"},
        {"wave dash as Windows reads it", "\x81\x60", "\uFF5E"},
        {"parallel to", "\x81\x61", "\u2225"},
        {"full-width hyphen-minus", "\x81\x7C", "\uFF0D"},
        {"cent and pound", "\x81\x91\x81\x92", "\uFFE0\uFFE1"},
        {"not sign", "\x81\xCA", "\uFFE2"},
        {"trail byte 0x5C", "\x95\x5C\x83\x5C", "表ソ"},
        {"NEC row 13", "\x87\x40", "\u2460"},
        {"IBM extension", "\xFA\x40", "\u2170"},
        {"user-defined area", "\xF0\x40", "\uE000"},
        {"unassigned pair is one character", "\x85\x5C" "abc", "\uFFFD" "abc"},
        {"unassigned pair with trail 0x7E", "\x86\x7E", "\uFFFD"},
        {"lone lead byte at line end", "ab\x81", "ab\uFFFD"},
        {"lead byte before a non-trail byte", "\x81 x", "\uFFFD x"},
        {"lead byte before 0x7F", "\x9F\x7F", "\uFFFD\x7F"},
        {"lead byte before an extra single byte", "\x81\xFD", "\uFFFD\uF8F1"},
        {"lead byte before a control", "\xE0\x09z", "\uFFFD\tz"},
        {"mixed", "From: \x8C\x8F\x96\xBC \xB1 \x95\x5C!", "From: 件名 ｱ 表!"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.bytes), c.utf8) << c.what;
}

TEST(Cp932Decode, LongLineComesOutWhole) {
    std::string bytes;
    std::string utf8;
    for (int i = 0; i < 20000; ++i) {
        bytes += "\x95\x5C" "a\xB1";
        utf8 += "表aｱ";
        // Happens 21 times, at i = 0, 997 and so on up to 19940. The three extra bytes shift the
        // four-byte groups that follow, so pairs do not keep the same alignment through the whole
        // line.
        if (i % 997 == 0) {
            bytes += "\x85\x40\x80";  // unassigned pair and an extra byte, now and then
            utf8 += "\uFFFD\u0080";
        }
    }
    EXPECT_EQ(ToUtf8(bytes), utf8);
}

// A line of pairs CP932 leaves unassigned, a megabyte long, then the same
// pairs amid assigned characters: each pair one U+FFFD, nothing else lost.
TEST(Cp932Decode, LongLinesOfUnassignedPairs) {
    const std::string pair = "\x85\x40";
    std::string unassigned;
    std::string replaced;
    for (int i = 0; i < (1 << 19); ++i) {
        unassigned += pair;
        replaced += "\uFFFD";
    }
    EXPECT_EQ(ToUtf8(unassigned), replaced);

    std::string mixed;
    std::string mixed_utf8;
    for (int i = 0; i < 100000; ++i) {
        // The last byte, 0x80, meets the 0x85 of the next round. As 0x80 is a single byte and not
        // a lead byte, it must not swallow the 0x85, or every later pair would be misread.
        mixed += pair + "\x95\x5C" + "a" + pair + "\x80";
        mixed_utf8 += "\uFFFD表a\uFFFD\u0080";
    }
    EXPECT_EQ(ToUtf8(mixed), mixed_utf8);
}

// The other way: a long line of characters CP932 lacks, each one "?".
TEST(Cp932Encode, LongLinesOfMissingCharacters) {
    std::string missing;
    std::string mixed;
    std::string mixed_bytes;
    for (int i = 0; i < 300000; ++i) {
        missing += "\u00A5";
        // U+1F600 takes four bytes in UTF-8 and two units in UTF-16, yet must give a single "?".
        mixed += "\u00A5表\U0001F600a";
        mixed_bytes += "?\x95\x5C?a";
    }
    bool exact = true;
    EXPECT_EQ(FromUtf8(missing, &exact), std::string(300000, '?'));
    EXPECT_FALSE(exact);
    EXPECT_EQ(FromUtf8(mixed), mixed_bytes);
}

struct Encoding {
    const char* what;
    std::string utf8;
    std::string bytes;
    bool exact;
};

TEST(Cp932Encode, AsWindowsEncodes) {
    // Some characters have more than one CP932 code, so the rows on precedence fix which one is
    // written: U+2170 is found at 0xFA40 and 0xEEEF, and 0xFA40 wins. In the broken UTF-8 row the
    // stray 0xC3 becomes "?" by itself and the b after it is kept.
    const std::vector<Encoding> cases = {
        {"ASCII", "a\\b~c", "a\\b~c", true},
        {"the five extras", "\u0080\uF8F0\uF8F1\uF8F2\uF8F3", "\x80\xA0\xFD\xFE\xFF", true},
        {"half-width katakana", "\uFF61\uFF9F", "\xA1\xDF", true},
        {"trail byte 0x5C", "表ソ", "\x95\x5C\x83\x5C", true},
        {"Windows' own forms", "\uFF3C\uFF5E\u2225\uFF0D\uFFE0\uFFE1\uFFE2",
         "\x81\x5F\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA", true},
        {"JIS X 0208 before NEC row 13", "\u2252", "\x81\xE0", true},
        {"NEC row 13 before IBM extension", "\u2160", "\x87\x54", true},
        {"IBM extension before NEC-selected", "\u2170\u7E8A", "\xFA\x40\xFA\x5C", true},
        {"yen sign is no backslash", "a\u00A5b", "a?b", false},
        {"overline is no tilde", "\u203E", "?", false},
        {"JIS forms CP932 lacks", "\u301C\u2016\u2212\u00A2\u00A3\u00AC", "??????", false},
        {"outside the BMP", "x\U0001F600y", "x?y", false},
        {"replacement character", "\uFFFD", "?", false},
        {"broken UTF-8", "a\xC3" "b\xFF", "a?b?", false},
        {"mixed", "件名: ｱ表 \u00E9!", "\x8C\x8F\x96\xBC: \xB1\x95\x5C ?!", false},
        {"empty", "", "", true},
    };
    for (const auto& c : cases) {
        // Set anew for each row: FromUtf8 does not set the flag back to true, so a false left by
        // an inexact row would fail the next exact one.
        bool exact = true;
        EXPECT_EQ(FromUtf8(c.utf8, &exact), c.bytes) << c.what;
        EXPECT_EQ(exact, c.exact) << c.what;
    }
}

TEST(Cp932Encode, ExactIsOnlyEverCleared) {
    // A clean conversion leaves a false flag false. A caller can thus pass one flag through
    // several calls and learn at the end whether all of them were exact.
    bool exact = false;
    EXPECT_EQ(FromUtf8("abc", &exact), "abc");
    EXPECT_FALSE(exact);
    EXPECT_EQ(FromUtf8("\u00A5"), "?");  // no flag asked for
}

// Every assigned double-byte character comes back as itself (possibly through
// the preferred one of duplicate codes).
TEST(Cp932Encode, EveryAssignedPairRoundTrips) {
    int assigned = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string text = ToUtf8(bytes);
            if (text == "\uFFFD") continue;
            ++assigned;
            bool exact = true;
            const std::string back = FromUtf8(text, &exact);
            ASSERT_TRUE(exact) << std::hex << lead << trail;
            ASSERT_EQ(back.size(), 2u) << std::hex << lead << trail;
            // Compares the text and not the bytes, because a duplicate code may come back as
            // another: 0xEEEF decodes to U+2170, which encodes to 0xFA40, and both decode alike.
            ASSERT_EQ(ToUtf8(back), text) << std::hex << lead << trail;
        }
    }
    // JIS X 0208, NEC row 13, both IBM extension blocks and the user-defined area
    EXPECT_GT(assigned, 9000);
}

TEST(Cp932SingleByte, CodePointsOfSingleBytes) {
    const std::vector<std::pair<char32_t, int>> cases = {
        {0x00, 0x00},   {U'A', 0x41},   {U'\\', 0x5C},  {U'~', 0x7E},   {0x7F, 0x7F},
        {0x80, 0x80},   {0xF8F0, 0xA0}, {0xF8F1, 0xFD}, {0xF8F2, 0xFE}, {0xF8F3, 0xFF},
        {0xFF61, 0xA1}, {0xFF71, 0xB1}, {0xFF9F, 0xDF},
        // double-byte or missing characters
        {0x81, -1},     {0xA5, -1},     {0x3042, -1},   {0x8868, -1},   {0xFF60, -1},
        {0xFFA0, -1},   {0xF8EF, -1},   {0xF8F4, -1},   {0xFF3C, -1},   {0x1F600, -1},
    };
    for (const auto& [cp, byte] : cases) {
        const auto got = SingleByteOf(cp);
        if (byte < 0) {
            EXPECT_FALSE(got.has_value()) << std::hex << static_cast<unsigned>(cp);
        } else {
            ASSERT_TRUE(got.has_value()) << std::hex << static_cast<unsigned>(cp);
            EXPECT_EQ(*got, byte) << std::hex << static_cast<unsigned>(cp);
        }
    }
}

// Reads a string that must hold exactly one character of one to three bytes; it does not check
// this, so "ab" would be misread as one character. U+F8F0 is EF A3 B0: 0xF000 | 0x8C0 | 0x30.
// Other lengths give 0xFFFFFFFF, which is no code point.
char32_t OnlyCodePoint(const std::string& utf8) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    switch (utf8.size()) {
        case 1: return b(0);
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default: return 0xFFFFFFFF;
    }
}

// The character of every byte agrees with the decoder and leads back to the byte.
TEST(Cp932SingleByte, CharOfEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const auto text = CharOfByte(byte);
        if (lead) {
            EXPECT_FALSE(text.has_value()) << std::hex << b;
            continue;
        }
        ASSERT_TRUE(text.has_value()) << std::hex << b;
        // The count of 1 makes byte 0 a string of one character; built from a C string it would be
        // empty.
        EXPECT_EQ(*text, ToUtf8(std::string(1, static_cast<char>(byte)))) << std::hex << b;
        EXPECT_EQ(SingleByteOf(OnlyCodePoint(*text)), byte) << std::hex << b;
    }
    EXPECT_EQ(CharOfByte(0xA0), "\uF8F0");
    EXPECT_EQ(CharOfByte(0xB1), "ｱ");
}

TEST(LocalText, PlatformEncoding) {
#ifdef _WIN32
    EXPECT_EQ(local_text::Encode("表a"), "\x95\x5C" "a");
    EXPECT_EQ(local_text::Decode("\x95\x5C" "a"), "表a");
#else
    // Off Windows the text passes through unchanged, even a yen sign that CP932 lacks or a byte
    // that is not valid UTF-8.
    EXPECT_EQ(local_text::Encode("表a\u00A5"), "表a\u00A5");
    EXPECT_EQ(local_text::Decode("表a\x95"), "表a\x95");
#endif
}

}  // namespace
}  // namespace mervola::cp932
