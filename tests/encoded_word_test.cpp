// Attachment names in "=?iso-8859-1?q?" and "=?iso-2022-jp?b?" words.
#include <gtest/gtest.h>

#include <string>

#include "codec/B64Table.h"
#include "names/EncodedWord.h"

namespace mervola {
namespace {

// Decodes attachment names written as Q or B encoded words and compares them with the expected
// UTF-8 text. The fixture builds the base64 table before each test, and the B decoder reads it.
// Each decoder is first tried alone; the later tests chain them, Q before B, which works because a
// name without a decoder's own kind of word comes out of it unchanged.
struct Named {
    std::string raw;
    std::string decoded;
    const char* why;
};

class EncodedWordTest : public ::testing::Test {
protected:
    void SetUp() override { BuildB64Table(table); }

    // The two decoders in the order in which a part's name goes through them.
    std::string Decode(const std::string& raw) const { return DecodeBWord(DecodeQWord(raw), table); }

    // The braces leave every entry zero, which is also the value of the digit A. Until SetUp has
    // filled the table, any character would pass for a valid digit.
    B64Table table{};
};

TEST_F(EncodedWordTest, QWordUnescapesEachByteOnItsOwn) {
    // Since each escape is judged alone, a double-byte character is never put together: in =82=C4
    // the lead byte stays as text and 0xC4 becomes a half-width katakana. The backslash in "?\?="
    // keeps the compiler from reading a trigraph.
    const Named cases[] = {
        {"=?iso-8859-1?q?a=41b?=", "aAb", "one escape"},
        {"=?iso-8859-1?q?a=41?=", "aA", "an escape that ends the word"},
        {"abc=?ISO-8859-1?Q?x_y=3D=4a?=def", "x_y=J", "any case; '_' stays; text around dropped"},
        {"=?iso-8859-1?q?=3D41x?=", "=41x", "a produced '=' is not read again"},
        {"=?iso-8859-1?q?=ZZ=41x?=", "=ZZAx", "an invalid escape stays, the scan goes on"},
        {"=?iso-8859-1?q?ab=4?=", "ab=4", "an '=' in the last two positions stays"},
        {"=?iso-8859-1?q?\?=", "", "an empty word gives an empty name"},
        {"=?iso-8859-1?q?=C3=DE=B0=C0.txt?=", "ﾃﾞｰﾀ.txt", "CP932 half-width katakana"},
        {"=?iso-8859-1?q?=82=C4.txt?=", "=82ﾄ.txt", "a lead byte's escape stays"},
        {"=?iso-8859-1?q?=80=A0=FD=FF?=", "=80=A0=FD=FF", "bytes that are no character stay"},
        {"=?iso-8859-1?q?a=41?= =?iso-8859-1?q?=42?=", "aA", "only the first word counts"},
        {"=?iso-8859-1?q?a=41", "=?iso-8859-1?q?a=41", "no '?=': unchanged"},
        {"=?iso-8859-1?q?=", "=?iso-8859-1?q?=", "the '?' of the prefix does not end it"},
        {"=?utf-8?q?a=41?=", "=?utf-8?q?a=41?=", "another character set: unchanged"},
    };
    for (const Named& c : cases) EXPECT_EQ(DecodeQWord(c.raw), c.decoded) << c.raw << " (" << c.why << ")";
}

TEST_F(EncodedWordTest, BWordDecodesIso2022JpOrKeepsTheNameAsWritten) {
    // It is all or nothing. GyRCRnwbKEIudHh0 is ESC $ B, 46 7C, ESC ( B, ".txt" and gives 日.txt;
    // GyRCRnxL holds the same good pair 46 7C but then a lone 4B, so the whole name stays as
    // written.
    const Named cases[] = {
        {"=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?=", "てすと", "kana"},
        {"=?ISO-2022-JP?B?GyRCJEYkOSRIGyhC?=", "てすと", "prefix in any case"},
        {"x=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?=.txt", "てすと", "text around the word dropped"},
        {"=?iso-2022-jp?b?GyRCJEYkOSRIGyhC=AAAA?=", "てすと", "reading stops at the first '='"},
        {"=?iso-2022-jp?b?YWJjLnR4dA==?=", "abc.txt", "no escape: every byte kept"},
        {"=?iso-2022-jp?b?YWJjLnR4dA?=", "abc.txt", "the pad need not be there"},
        {"=?iso-2022-jp?b?GyRCRnwbKEIudHh0?=", "日.txt", "ASCII after ESC ( B"},
        // Nothing to make a name of: the name stays as written.
        {"=?iso-2022-jp?b?GyRC JEYk?=", "=?iso-2022-jp?b?GyRC JEYk?=", "a blank"},
        {"=?iso-2022-jp?b?GyRCJEYkOSRIGyhC", "=?iso-2022-jp?b?GyRCJEYkOSRIGyhC", "no '?='"},
        {"=?iso-2022-jp?b?\?=", "=?iso-2022-jp?b?\?=", "no byte at all"},
        {"=?iso-2022-jp?b?QQ?=", "A", "two digits give one byte"},
        {"=?iso-2022-jp?b?Q?=", "=?iso-2022-jp?b?Q?=", "a single digit gives no byte"},
        {"=?iso-2022-jp?b?GyRC?=", "=?iso-2022-jp?b?GyRC?=", "an escape sequence only"},
        {"=?iso-2022-jp?b?GyRCRnxL?=", "=?iso-2022-jp?b?GyRCRnxL?=", "one byte left for a pair"},
        {"=?iso-2022-jp?b?YRso?=", "=?iso-2022-jp?b?YRso?=", "ESC in the last two bytes"},
        {"=?iso-2022-jp?b?GyRCnyE=?=", "=?iso-2022-jp?b?GyRCnyE=?=", "a pair outside Shift_JIS"},
        {"=?iso-2022-jp?b?GyRC日?=", "=?iso-2022-jp?b?GyRC日?=", "a double-byte character"},
        {"=?iso-2022-jp?b?GyRCｱ?=", "=?iso-2022-jp?b?GyRCｱ?=", "a half-width katakana"},
        {"=?utf-8?b?5pel5pys?=", "=?utf-8?b?5pel5pys?=", "another character set"},
    };
    for (const Named& c : cases)
        EXPECT_EQ(DecodeBWord(c.raw, table), c.decoded) << c.raw << " (" << c.why << ")";
}

// An empty result does not tell its cause: no input, a pad at the start and a foreign character
// all give it. "QUI*" loses even its two good bytes, whereas the zero byte in 61 00 62 keeps the
// "a" before it.
TEST_F(EncodedWordTest, Base64JisGivesAnEmptyTextWhenNothingCanBeMade) {
    EXPECT_EQ(DecodeBase64Jis("QUI", table), "AB");  // a last group of three digits
    EXPECT_EQ(DecodeBase64Jis("", table), "");
    EXPECT_EQ(DecodeBase64Jis("=QUI", table), "");
    EXPECT_EQ(DecodeBase64Jis("QUI*", table), "");   // outside the alphabet, after good digits
    EXPECT_EQ(DecodeBase64Jis("YQBi", table), "a");  // a zero byte ends the name
}

// The first form is the Q word, wherever it stands in the name. DecodeQWord drops the text around
// its word, and the B word with it, so DecodeBWord finds nothing left to decode.
TEST_F(EncodedWordTest, TheFirstFormWinsWhenANameHoldsBoth) {
    EXPECT_EQ(Decode("=?iso-8859-1?q?x=41?=_=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?="), "xA");
    EXPECT_EQ(Decode("=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?=_=?iso-8859-1?q?x=41?="), "xA");
    EXPECT_EQ(Decode("plain name.txt"), "plain name.txt");
}

// Words written by Python's email.header (iso-2022-jp, long names split into
// several words) and by binascii.b2a_qp on CP932 bytes; the names are what
// Windows makes of the Shift_JIS bytes that iconv gives for them.
TEST_F(EncodedWordTest, DecodesWordsMadeByRealEncoders) {
    const Named cases[] = {
        {"=?iso-2022-jp?b?GyRCRnxLXDhsJE5MPkEwGyhCLnR4dA==?=", "日本語の名前.txt", "kanji + ASCII"},
        {"=?iso-2022-jp?b?GyRCOCtAUT1xGyhCXzIwMTIucGRm?=", "見積書_2012.pdf", "kanji + ASCII"},
        {"=?iso-2022-jp?b?GyRCST0bKEIudHh0?=", "表.txt", "trail byte 0x5C"},
        {"=?iso-2022-jp?b?GyRCJT0lVSVIGyhCLnppcA==?=", "ソフト.zip", "trail byte 0x5C"},
        {"=?iso-2022-jp?b?GyhJP0xEGyhCLnppcA==?=", "ｿﾌﾄ.zip", "ESC ( I katakana"},
        {"=?iso-2022-jp?b?GyhJQ14wQBskQjBsTXcbKEIuY3N2?=", "ﾃﾞｰﾀ一覧.csv", "katakana, kanji, ASCII"},
        {"=?iso-2022-jp?b?GyRCIUEkSCFdGyhCLnR4dA==?=", "～と－.txt", "81 60 and 81 7C as Windows reads them"},
        {"=?iso-2022-jp?b?GyRCQmgbKEIxGyRCMnMycTVEGyhCXxskQjVEO3ZPPxsoQigbJEIwRhsoQiku?= "
         "=?iso-2022-jp?b?ZG9jeA==?=",
         "第1回会議_議事録(案).", "switches back and forth; split: first word only"},
        {"=?iso-8859-1?q?=C3=DE=B0=C0.txt?=", "ﾃﾞｰﾀ.txt", "Q word of CP932 bytes"},
        {"=?iso-8859-1?q?=BF=CC=C4.zip?=", "ｿﾌﾄ.zip", "Q word of CP932 bytes"},
    };
    for (const Named& c : cases) EXPECT_EQ(Decode(c.raw), c.decoded) << c.raw << " (" << c.why << ")";
}

}  // namespace
}  // namespace mervola
