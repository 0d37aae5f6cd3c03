// Encoded words of attachment names in every character set of the table.
// The words were written by Python's email.header, base64 and quoprimime over
// the bytes that its codecs give; a few are cut by hand where mailers cut
// words in the middle of a character.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "names/NameWords.h"

namespace mervola {
namespace {

// raw is a name as it stands in the header, words and plain text mixed. decoded is the whole name
// expected from it, since one bad word leaves no name at all rather than a partly decoded one.
struct WordCase {
    std::string raw;
    std::optional<std::string> decoded;  // nothing: undecodable, the part is untitled
    const char* why;
};

// Runs a table through DecodeNameWords under one set of rules. A failing row is reported with its
// raw text and reason, and the rows after it still run.
void ExpectAll(const std::vector<WordCase>& cases, NameRules rules) {
    for (const WordCase& c : cases) {
        const std::optional<std::string> got = DecodeNameWords(c.raw, rules);
        // Asks whether a value is present, not whether it has text: the empty word expects "",
        // which is a decoded name and differs from an undecodable one. In the other branch a
        // failure means that got holds a text, which is then shown.
        if (c.decoded)
            EXPECT_EQ(got, c.decoded) << c.raw << " (" << c.why << ")";
        else
            EXPECT_EQ(got, std::nullopt) << c.raw << " (" << c.why << ") gave " << got.value_or("");
    }
}

const std::vector<WordCase> kEveryMode = {
    {"=?UTF-8?B?6KaL56mN5pu4LnBkZg==?=", "見積書.pdf", "UTF-8 B"},
    {"=?utf-8?b?6KaL56mN5pu4LnBkZg?=", "見積書.pdf", "any case, no padding"},
    {"=?UTF-8?q?=E8=A6=8B=E7=A9=8D=E6=9B=B8=2Epdf?=", "見積書.pdf", "UTF-8 Q"},
    {"=?Shift_JIS?B?l1yOWpVcLnhscw==?=", "予算表.xls", "Shift_JIS B, trail bytes 0x5C"},
    {"=?Shift_JIS?q?=97=5C=8EZ=95=5C=2Exls?=", "予算表.xls", "Shift_JIS Q"},
    {"=?SJIS?B?h0COkZe/LmRvYw==?=", "①資料.doc", "a Shift_JIS label reads CP932 (NEC row 13)"},
    {"=?EUC-JP?B?xvzL3LjspM7MvsGwLnR4dA==?=", "日本語の名前.txt", "EUC-JP B"},
    {"=?EUC-JP?q?=C6=FC=CB=DC=B8=EC=A4=CE=CC=BE=C1=B0=2Etxt?=", "日本語の名前.txt", "EUC-JP Q"},
    {"=?ISO-2022-JP?q?=1B=24BF=7CK=5C8l=1B=28B=2Etxt?=", "日本語.txt", "ISO-2022-JP Q"},
    {"=?iso-2022-jp?b?GyRCST0bKEIudHh0?=", "表.txt", "ISO-2022-JP B"},
    {"=?windows-1251?B?zvL35fIuZG9j?=", "Отчет.doc", "Windows-1251"},
    {"=?KOI8-R?q?=EF=D4=DE=C5=D4=2Edoc?=", "Отчет.doc", "KOI8-R Q"},
    {"=?GB2312?B?sai45i5kb2M=?=", "报告.doc", "GB2312"},
    {"=?Big5?B?s/inaS5kb2M=?=", "報告.doc", "Big5"},
    {"=?EUC-KR?B?uriw7bytLmh3cA==?=", "보고서.hwp", "EUC-KR"},
    {"=?ISO-8859-15?q?=A4uro.txt?=", "€uro.txt", "ISO-8859-15"},
    {"=?ISO-8859-1?B?Qmr2cmsuanBn?=", "Björk.jpg", "iso-8859-1 in B form is Latin-1"},
    {"=?latin1?q?Bj=F6rk_1=2Ejpg?=", "Björk 1.jpg", "another Latin-1 label: real Latin-1"},
    {"=?UTF-8?B?Y2Fmw6nwn5iALnR4dA==?=", "café😀.txt", "characters outside CP932 stay"},
    {"=?UTF-8*ja?B?6KaL56mN5pu4LnBkZg==?=", "見積書.pdf", "RFC 2231 language dropped"},
    // Long names in several words; the extension is in the last.
    {"=?UTF-8?B?44OX44Ot44K444Kn44I=?= =?UTF-8?B?r+ODiOS8muitsOOBrug=?= "
     "=?UTF-8?B?rbDkuovpjLIueGxzeA==?=",
     "プロジェクト会議の議事録.xlsx", "three words, characters cut between them"},
    {"=?iso-2022-jp?b?GyRCJVclbSU4JSclLyVIMnE1RCROGyhC?=\r\n "
     "=?iso-2022-jp?b?GyRCNUQ7dk8/JEg7cU5BMGxNdxsoQi54?=\r\n =?iso-2022-jp?b?bHN4?=",
     "プロジェクト会議の議事録と資料一覧.xlsx", "three ISO-2022-JP words, folded"},
    {"=?Shift_JIS?B?l1yO?=\t=?Shift_JIS?B?WpVcLnhscw==?=", "予算表.xls",
     "a double-byte character cut between two words"},
    {"=?UTF-8?B?6KE=?= =?UTF-8?B?qC50eHQ=?=", "表.txt", "one UTF-8 character in two words"},
    // Text around words stays; blanks between words go.
    {"x=?UTF-8?B?6KaL56mN5pu4?=.txt", "x見積書.txt", "text on both sides"},
    {"=?UTF-8?B?6KaL?= =?ISO-8859-1?B?Qmr2cms=?=", "見Björk", "blanks between different sets"},
    {"=?UTF-8?B?6KaL?= - =?UTF-8?B?6KaL?=", "見 - 見", "text between words stays whole"},
    {"plain name.txt", "plain name.txt", "no word"},
    {"a=?b.txt", "a=?b.txt", "\"=?\" that starts no word"},
    {"=?UTF-8?B?\?=", "", "an empty word"},
    // Base64 as the names' decoder reads it: no padding needed, every digit
    // after the first of a group a byte, an escape sequence alone nothing.
    {"=?iso-2022-jp?b?QQ?=", "A", "two digits give one byte"},
    {"=?iso-2022-jp?b?QUI?=", "AB", "a last group of three digits"},
    {"=?iso-2022-jp?b?Q?=", "", "a single digit gives no byte"},
    {"=?iso-2022-jp?b?GyRC?=", "", "an escape sequence only"},
    // Undecodable: the part is untitled.
    {"=?x-unknown?B?YWJj?=", std::nullopt, "a set outside the table"},
    {"=?UTF-8?B?5pel*5pys?=", std::nullopt, "broken base64"},
    {"=?UTF-8?X?abc?=", std::nullopt, "neither B nor Q"},
    {"=?UTF-8?Q?見.txt?=", std::nullopt, "Q text outside ASCII"},
    {"=?UTF-8?B?/y50eHQ=?=", std::nullopt, "a byte invalid in UTF-8"},
    {"=?Shift_JIS?B?hw==?=", std::nullopt, "a lead byte without its trail"},
    {"=?iso-2022-jp?b?GyRCRnxL?=", std::nullopt, "ISO-2022-JP: one byte left for a pair"},
    {"=?iso-2022-jp?b?GyRAJEYbJChEJHgbKEI=?=", std::nullopt, "ISO-2022-JP: a JIS X 0212 escape"},
    {"=?UTF-8?B?YQBi?=", std::nullopt, "a zero character"},
    {"=?iso-2022-jp?b?GyRC日?=", std::nullopt, "a double-byte character among the digits"},
    {"=?iso-2022-jp?b?GyRCｱ?=", std::nullopt, "a half-width katakana among the digits"},
    {"=?iso-2022-jp?b?YRso?=", std::nullopt, "ISO-2022-JP: an ESC in the last two bytes"},
    {"=?iso-2022-jp?b?GyRCnyE=?=", std::nullopt, "ISO-2022-JP: a pair outside JIS X 0208"},
    {"=?iso-8859-1?q?=", std::nullopt, "the \"?\" before the text does not close the word"},
    {"ok.txt =?UTF-8?B?6KaL", std::nullopt, "a word that never ends"},
    {"=?UTF-8?B?6KaL?= =?bogus?B?6KaL?=", std::nullopt, "one bad word spoils the name"},
};

TEST(NameWords, DecodesEveryWordInItsOwnSetInBothModes) {
    // The same table runs under both rules, so a change meant for one mode that alters these
    // readings in the other fails here.
    ExpectAll(kEveryMode, NameRules::Strict);
    ExpectAll(kEveryMode, NameRules::Extended);
}

TEST(NameWords, StrictIso88591QKeepsTheCp932ReadingOfEachEscape) {
    // An escape is read by itself, without pairing it with the byte after it. In
    // =97=5C=8EZ=95=5C.xls, 5C is a character and becomes a backslash, while 97, 8E and 95 are
    // lead bytes that are no character alone and keep their three written characters, which gives
    // =97\=8EZ=95\.xls. C3 is a whole half-width katakana, ﾃ, and is replaced. In the last row the
    // "_" between the words is plain text, so the words are not joined across it.
    ExpectAll({
                  {"=?iso-8859-1?q?=C3=DE=B0=C0.txt?=", "ﾃﾞｰﾀ.txt", "half-width katakana"},
                  {"abc=?ISO-8859-1?Q?x_y=3D=4a?=def", "abcx_y=Jdef", "'_' stays; text kept"},
                  {"=?iso-8859-1?q?=97=5C=8EZ=95=5C.xls?=", "=97\\=8EZ=95\\.xls",
                   "lead bytes' escapes stay as written"},
                  {"=?iso-8859-1?q?a?= =?iso-8859-1?q?=42?=", "aB", "adjacent words join"},
                  {"=?iso-8859-1?q?Bj=F6rk.jpg?=", "Bj=F6rk.jpg", "not Latin-1"},
                  {"=?iso-8859-1?q?=80=A0=FD=FF?=", "=80=A0=FD=FF", "bytes that are no character stay"},
                  {"=?iso-8859-1?q?ab=4?=", "ab=4", "an \"=\" in the last two places stays"},
                  {"=?iso-8859-1?q?x=41?=_=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?=", "xA_てすと",
                   "both forms in one name"},
              },
              NameRules::Strict);
}

// The five names that decide the rule of Latin1OrCp932.
TEST(NameWords, ExtendedIso88591QReadsJapaneseBytesAsCp932AndTheRestAsLatin1) {
    // Here the bytes are judged together, after the words are joined. In the last row one word
    // ends in 8E and the next begins with Z (5A), the two halves of 算, which a choice made word by
    // word would separate. A possible CP932 reading is not enough: E3 6F in São would be a kanji
    // and C7 alone a katakana, yet both names are expected in Latin-1, while the run C3 DE B0 C0
    // goes to CP932.
    ExpectAll({
                  {"=?iso-8859-1?q?=C3=DE=B0=C0=2Etxt?=", "ﾃﾞｰﾀ.txt", "half-width katakana run"},
                  {"=?iso-8859-1?q?=97=5C=8EZ=95=5C=2Exls?=", "予算表.xls", "kanji with 0x5C"},
                  {"=?iso-8859-1?q?Eelanal=FC=FCsi_p=E4ring=2Ejpg?=", "Eelanalüüsi päring.jpg",
                   "FC FC is no CP932 pair"},
                  {"=?iso-8859-1?q?Bj=F6rk=2Ejpg?=", "Björk.jpg", "F6 72 is user-defined"},
                  {"=?iso-8859-1?q?=C7a_va=2Epdf?=", "Ça va.pdf", "one katakana next to letters"},
                  {"=?iso-8859-1?q?a_b=2Etxt?=", "a b.txt", "'_' is a space"},
                  {"=?iso-8859-1?q?S=E3o_Paulo=2Epdf?=", "São Paulo.pdf", "E3 6F would be a kanji"},
                  {"=?iso-8859-1?q?=97=5C=8E?= =?iso-8859-1?q?Z=95=5C=2Exls?=", "予算表.xls",
                   "words joined before the choice"},
              },
              NameRules::Extended);
}

#ifndef _WIN32
TEST(NameWords, Iso2022Jp2ReadsThroughTheSystemOnLinux) {
    // The word switches sets in its middle: ά follows ESC $ ( D, the escape that kEveryMode
    // expects to be refused under the plain iso-2022-jp label, and the letters around it follow
    // ESC $ B. The -2 label therefore can't be treated as another name for the plain one.
    ExpectAll({{"=?ISO-2022-JP-2?B?GyRCJiUmSyZLGyQoRCZxGyRCJkQmQRsoQi50eHQ=?=", "Ελλάδα.txt",
                "Greek with a JIS X 0212 accent"}},
              NameRules::Strict);
}
#endif

}  // namespace
}  // namespace mervola
