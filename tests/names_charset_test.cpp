// The strict conversion of every set in the table, on Linux through iconv and
// on Windows through its code pages. The bytes are what Python's codecs give
// for each text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "names/Charsets.h"
#include "platform/Charset.h"

namespace mervola {
namespace {

using C = charset::Charset;

// A row serves two kinds of test. Where the conversion should succeed, text is the UTF-8 result to
// compare with; where it should be refused, text is a note for the failure message.
struct Sample {
    C id;
    std::string bytes;
    std::string text;
};

TEST(Charset, ReadsEverySetOfTheTable) {
    // A hex escape in a literal takes in every hex digit after it, so a letter from a to f that
    // follows one is written as an escape too: \x64 for the d of Łódź, since \xF3d would be one
    // number too large for a char. Letters past f need no such care, as the i after \xA7 in the
    // Big5 row.
    const Sample samples[] = {
        {C::Iso8859_2, "\xA3\xF3\x64\xBC.txt", "Łódź.txt"},
        {C::Iso8859_3, "\xA1\x61\xF5\x61r.txt", "Ħaġar.txt"},
        {C::Iso8859_4, "\xABimene.txt", "Ģimene.txt"},
        {C::Iso8859_5, "\xBE\xE2\xE7\xD5\xE2.doc", "Отчет.doc"},
        {C::Iso8859_6, "\xCA\xE2\xD1\xEA\xD1.doc", "تقرير.doc"},
        {C::Iso8859_7, "\xC1\xED\xE1\xF6\xEF\xF1\xDC.doc", "Αναφορά.doc"},
        {C::Iso8859_8, "\xE3\xE5\xE7.doc", "דוח.doc"},
        {C::Iso8859_9, "Rapor_\xF0\xFD\xFE.doc", "Rapor_ğış.doc"},
        {C::Iso8859_10, "\xAF\xBB_\xF0\xE6.txt", "Ŋŧ_ðæ.txt"},
        {C::Iso8859_11, "\xC3\xD2\xC2\xA7\xD2\xB9.doc", "รายงาน.doc"},
        {C::Iso8859_13, "Ataskaita_\xFE.doc", "Ataskaita_ž.doc"},
        {C::Iso8859_14, "\xD0\xFE_\xA2.txt", "Ŵŷ_ḃ.txt"},
        {C::Iso8859_15, "\xA4_\xBD.txt", "€_œ.txt"},
        {C::Iso8859_16, "Raport_\xBA.doc", "Raport_ș.doc"},
        {C::Windows1250, "\xA3\xF3\x64\x9F.txt", "Łódź.txt"},
        {C::Windows1251, "\xCE\xF2\xF7\xE5\xF2.doc", "Отчет.doc"},
        {C::Windows1252, "Don\x92t \x80.txt", "Don’t €.txt"},
        {C::Windows1253, "\xC1\xED\xE1\xF6\xEF\xF1\xDC.doc", "Αναφορά.doc"},
        {C::Windows1254, "Rapor_\xF0\xFD\xFE.doc", "Rapor_ğış.doc"},
        {C::Windows1255, "\xE3\xE5\xE7.doc", "דוח.doc"},
        {C::Windows1256, "\xCA\xDE\xD1\xED\xD1.doc", "تقرير.doc"},
        {C::Windows1257, "Ataskaita_\xFE.doc", "Ataskaita_ž.doc"},
        {C::Windows1258, "B\xE1o_c\xE1o.doc", "Báo_cáo.doc"},
        {C::Windows874, "\xC3\xD2\xC2\xA7\xD2\xB9.doc", "รายงาน.doc"},
        {C::Cp866, "\x8E\xE2\xE7\xA5\xE2.doc", "Отчет.doc"},
        {C::Koi8R, "\xEF\xD4\xDE\xC5\xD4.doc", "Отчет.doc"},
        {C::Koi8U, "\xFA\xD7\xA6\xD4_\xA7.doc", "Звіт_ї.doc"},
        {C::Gb2312, "\xB1\xA8\xB8\xE6.doc", "报告.doc"},
        {C::Gbk, "\x88\xF3\xB8\xE6_\xE9\x46.doc", "報告_镕.doc"},
        {C::Big5, "\xB3\xF8\xA7i.doc", "報告.doc"},
        {C::EucKr, "\xBA\xB8\xB0\xED\xBC\xAD.hwp", "보고서.hwp"},
        {C::Cp949, "\xBA\xB8\xB0\xED\xBC\xAD_\x8C\x63.hwp", "보고서_똠.hwp"},
        {C::EucJp, "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCC\xBE\xC1\xB0.txt", "日本語の名前.txt"},
        {C::Cp932, "\x87@\x97\x5C\x8EZ\x95\x5C\xB1.xls", "①予算表ｱ.xls"},
        {C::Utf8, "\xE8\xA6\x8B\xE7\xA9\x8D\xE6\x9B\xB8\xF0\x9F\x98\x80.pdf", "見積書😀.pdf"},
        {C::UsAscii, "plain.txt", "plain.txt"},
        {C::Iso8859_1, "Bj\xF6rk.jpg", "Björk.jpg"},
#ifndef _WIN32
        {C::Big5Hkscs, "\xB3\xF8\xA7i_\x9D\xEF.doc", "報告_嘅.doc"},
#endif
    };
    for (const Sample& s : samples) {
        // Checked apart from the conversion, so that a set the system lacks is reported as such
        // beside the failed comparison. EXPECT lets the loop go on to the other sets.
        EXPECT_TRUE(charset::Supported(s.id)) << s.text;
        EXPECT_EQ(charset::ToUtf8(s.id, s.bytes), s.text) << s.text;
    }
}

// Wine has no code page 54936; Windows and iconv have.
TEST(Charset, ReadsGb18030FourByteCharacters) {
#ifdef _WIN32
    // Skipping returns from the test before a conversion is tried. On other systems this check is
    // not compiled, and lacking the set fails the test.
    if (!charset::Supported(C::Gb18030)) GTEST_SKIP() << "no code page 54936 on this system";
#endif
    // The last character takes four bytes, 94 39 FC 36, of which 39 and 36 are also the ASCII
    // digits 9 and 6. Reading those as digits would lose it.
    EXPECT_EQ(charset::ToUtf8(C::Gb18030, "\xB1\xA8\xB8\xE6_\x94\x39\xFC\x36.doc"), "报告_😀.doc");
    EXPECT_EQ(charset::ToUtf8(C::Gb18030, "\x94\x39\xFC"), std::nullopt);
}

TEST(Charset, RefusesInvalidBytesInsteadOfReplacingThem) {
    // E8 A6 are the first two of the three bytes of 見 (E8 A6 8B). C0 AF spreads the bits of 2F, a
    // slash, over two bytes; UTF-8 allows just the shortest form, so taking it would give one
    // character two spellings.
    const Sample invalid[] = {  // text: what is wrong
        {C::Utf8, "a\xE8\xA6", "a character cut off"},
        {C::Utf8, "\xC0\xAF", "an overlong form"},
        {C::UsAscii, "caf\xE9", "eight-bit byte"},
        {C::Cp932, "\x87", "lead byte alone"},
        {C::Cp932, "\x85\x40", "an unassigned pair"},
        {C::EucJp, "\xC6", "lead byte alone"},
        {C::Gbk, "\xB1", "lead byte alone"},
        {C::Big5, "\xB3", "lead byte alone"},
        {C::EucKr, "\xBA", "lead byte alone"},
        {C::Iso8859_11, "\xDB", "unassigned in Thai"},
    };
    for (const Sample& s : invalid)
        EXPECT_EQ(charset::ToUtf8(s.id, s.bytes), std::nullopt) << s.text;
}

TEST(Charsets, LabelsCompareInAnyCaseAndDropALanguage) {
    const auto cp932 = FindCharset("CP932");
    // Stops the test if CP932 is unknown: without a value here, labels that are unknown as well
    // would compare equal to it in the loop below.
    ASSERT_TRUE(cp932);
    for (const char* label : {"Shift_JIS", "shift-jis", "SJIS", "x-sjis", "MS_Kanji", "MS932",
                              "Windows-31J", "cp932"})
        EXPECT_EQ(FindCharset(label), cp932) << label;
    EXPECT_EQ(FindCharset("UTF-8*ja"), FindCharset("utf-8"));
    EXPECT_EQ(FindCharset("LATIN1"), FindCharset("ISO-8859-1"));
    EXPECT_NE(FindCharset("iso-8859-1"), FindCharset("iso-8859-15"));
    // Near misses must fail: a trailing blank is not trimmed, and the beginning of a known label
    // does not match it.
    for (const char* label : {"x-unknown", "utf-8 ", "", "utf", "iso-8859-12", "iso-2022-kr"})
        EXPECT_EQ(FindCharset(label), std::nullopt) << '"' << label << '"';
}

TEST(Charsets, Iso2022JpGoesThroughTheEnginesOwnConversion) {
    const auto jis = FindCharset("ISO-2022-JP");
    ASSERT_TRUE(jis);
    EXPECT_EQ(jis->via, CharsetReader::Via::Jis);
    EXPECT_EQ(ReadCharset(*jis, "\x1B$BF|K\\8l\x1B(B.txt"), "日本語.txt");
    EXPECT_EQ(ReadCharset(*jis, "\x1B(I1\x1B(B"), "ｱ");
    EXPECT_EQ(ReadCharset(*jis, ""), "");
    EXPECT_EQ(ReadCharset(*jis, "\x1B$BF"), std::nullopt);        // half a pair
    EXPECT_EQ(ReadCharset(*jis, "caf\xE9"), std::nullopt);        // not seven-bit
    EXPECT_EQ(ReadCharset(*jis, "\x1B$(DF|\x1B(B"), std::nullopt);  // JIS X 0212
}

}  // namespace
}  // namespace mervola
