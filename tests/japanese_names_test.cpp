// Attachment names end to end: encoded words and raw Shift_JIS names in a
// part's header, the output file's name and the log line that reports it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/MailRun.h"

namespace mervola {
namespace {

using test::MailRun;

struct NameCase {
    std::string raw;       // the name= value as the header holds it (bytes of the mail file)
    std::string expected;  // the name as used: the output file is n<k>_ + this
};

// One mail per case, so that every name is the first of its mail; each part
// holds "ABC". Checks the output file, its content and the log line.
void ExtractEach(const std::vector<NameCase>& cases) {
    MailRun run;
    std::vector<std::string> mails;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        mails.push_back((k < 10 ? "n0" : "n") + std::to_string(k));
        run.AddMail(mails.back() + ".eml",
                    {"Content-Type: multipart/mixed; boundary=\"b1\"", "", "--b1",
                     "Content-Type: application/octet-stream; name=\"" + cases[k].raw + "\"",
                     "Content-Transfer-Encoding: base64", "", "QUJD", "--b1--", ""});
    }
    run.Start();
    const std::vector<std::string> log = run.MailLines();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const NameCase& c = cases[k];
        const std::string file = "outemlMT/" + mails[k] + "_" + c.expected;
        if (run.dir.Exists(file))
            EXPECT_EQ(run.dir.Read(file), "ABC") << c.raw;
        else
            ADD_FAILURE() << c.raw << ": no file " << file;
        const std::string line = mails[k] + ".eml(0000003)->[" + c.expected + "]->ok!";
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << c.raw << ": no line " << line;
    }
    EXPECT_EQ(run.dir.Names("outemlMT").size(), cases.size());
}

// Words written by Python's email.header (iso-2022-jp; iso2022_jp_ext for
// half-width katakana) and binascii.b2a_qp over CP932 bytes; the expected
// names are what Windows reads from the CP932 bytes that iconv gives.
TEST(JapaneseNames, NamesMadeByRealEncodersComeOutUnderTheirOwnNames) {
    ExtractEach({
        {"=?iso-2022-jp?b?GyRCRnxLXDhsJE5MPkEwGyhCLnR4dA==?=", "日本語の名前.txt"},
        {"=?iso-2022-jp?b?GyRCOCtAUT1xGyhCXzIwMTIucGRm?=", "見積書_2012.pdf"},
        {"=?iso-2022-jp?b?GyRCQmgbKEIxGyRCMnMycTVEGyhCXxskQjVEO3ZPPxsoQigbJEIwRhsoQikuZG9jeA==?=",
         "第1回会議_議事録(案).docx"},
        {"=?iso-2022-jp?b?GyRCST0bKEIudHh0?=", "表.txt"},
        {"=?iso-2022-jp?b?GyRCJT0lVSVIGyhCLnppcA==?=", "ソフト.zip"},
        {"=?iso-2022-jp?b?GyhJP0xEGyhCLnppcA==?=", "ｿﾌﾄ.zip"},
        {"=?iso-2022-jp?b?GyhJQ14wQBskQjBsTXcbKEIuY3N2?=", "ﾃﾞｰﾀ一覧.csv"},
        {"=?iso-2022-jp?b?GyRCIUEkSCFdGyhCLnR4dA==?=", "～と－.txt"},
        {"=?iso-8859-1?q?=C3=DE=B0=C0.txt?=", "ﾃﾞｰﾀ.txt"},
        {"=?iso-8859-1?q?=BF=CC=C4.zip?=", "ｿﾌﾄ.zip"},
    });
}

// Names some Japanese mailers wrote as 8-bit CP932 bytes: a trail byte 0x5C
// is part of its character, not a path separator.
TEST(JapaneseNames, RawShiftJisNamesKeepTheirCharacters) {
    ExtractEach({
        {"\x95\x5C.txt", "表.txt"},
        {"\x83\x5C\x83\x74\x83\x67.zip", "ソフト.zip"},
        {"\x97\x5C\x8E\x5A\x95\x5C_\x94\x5C\x97\xCD.xls", "予算表_能力.xls"},
        {"\xC3\xDE\xB0\xC0.csv", "ﾃﾞｰﾀ.csv"},
    });
}

// The decoders' own cases as they reach the log. A B word that cannot be
// decoded keeps its text, of which the output name keeps what follows its
// last "?"; an empty Q word leaves the part nameless.
TEST(JapaneseNames, EncodedWordCasesAsLogged) {
    ExtractEach({
        {"=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?=", "てすと"},
        {"=?ISO-2022-JP?B?GyRCJEYkOSRIGyhC?=", "てすと"},
        {"x=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?=.txt", "xてすと.txt"},  // the text around a word stays
        {"=?iso-2022-jp?b?GyRCJEYkOSRIGyhC=AAAA?=", "てすと"},
        {"=?iso-2022-jp?b?YWJjLnR4dA==?=", "abc.txt"},
        {"=?iso-2022-jp?b?GyRC JEYk?=", "untitled(0)"},  // undecodable: no remains of the syntax
        {"=?iso-2022-jp?b?GyRCJEYkOSRIGyhC", "untitled(0)"},  // a word never closed
        {"=?iso-2022-jp?b?\?=", "untitled(0)"},  // decodes to nothing: a nameless part
        {"=?iso-2022-jp?b?GyRCRnxL?=.txt", "untitled(0)"},  // one byte left in double-byte mode
        {"=?iso-8859-1?q?a=41b?=", "aAb"},
        {"=?iso-8859-1?q?a=41?=", "aA"},
        {"abc=?ISO-8859-1?Q?x_y=3D=4a?=def", "abcx_y=Jdef"},
        {"=?iso-8859-1?q?=3D41x?=", "=41x"},
        {"=?iso-8859-1?q?=ZZ=41x?=", "=ZZAx"},
        {"=?iso-8859-1?q?\?=", "untitled(0)"},
    });
}

}  // namespace
}  // namespace mervola
