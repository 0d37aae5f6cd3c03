// Attachment names as today's mail clients write them: folded over several
// header lines, encoded words in any charset, an undecodable name; and in the
// extended mode RFC 2231 parameters, the disposition's filename first, raw
// UTF-8 bytes. Words were made with Python's email.header and email.utils.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/PartCall.h"

namespace mervola {
namespace {

using test::PartCall;
using Lines = std::vector<std::string>;

// Table-driven checks of the file name an attachment gets from its part headers. Each table row
// holds raw header lines and the name expected from them; Check completes the part, runs it
// through a PartCall and compares the result code, the log text, the output name and the decoded
// content. The mode is chosen per table, and the broken names run through both modes from one
// shared table, with a separate expectation for each.
const std::string kB64 = "Content-Transfer-Encoding: base64";

struct NameCase {
    const char* what;
    Lines headers;      // the part's header lines before the empty line
    // One value drives two checks: "x.pdf" here demands the log text "[x.pdf]->ok!" and the output
    // name "m_x.pdf". An empty string is a real expectation too, giving "[]" and a bare "m_".
    std::string used;   // the name as the log shows it, in [ ]
};

void Check(const std::vector<NameCase>& cases, bool extended) {
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new PartCall for each row keeps options and results of one row out of the next; the
        // check for exactly one output name counts on that.
        PartCall call;
        call.options.extended = extended;
        Lines lines = c.headers;
        // The empty string ends the headers, QUJD is base64 for "ABC", and --b1-- is the closing
        // boundary that the expected result code refers to. Rows therefore list header lines only.
        for (const char* l : {"", "QUJD", "--b1--"}) lines.push_back(l);
        EXPECT_EQ(call.Run(lines), code::kOkBoundary);
        EXPECT_EQ(call.Text(), "[" + c.used + "]->ok!");
        const Lines names = call.OutNames();
        // ASSERT rather than EXPECT, because names[0] is read next and would be out of range on an
        // empty list. A failure returns from Check, so the remaining rows of that table do not
        // run.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], "m_" + c.used);
        // Proves that the transfer encoding was still recognised after the name was read: without
        // base64 decoding the content would not be "ABC".
        EXPECT_EQ(call.Out(names[0]), "ABC");
    }
}

// "見積書_2012年度.pdf" in UTF-8, split by the encoder into three words.
const std::string kWord1 = "=?utf-8?b?6KaL56mN5pu4XzIw?=";
// Decodes to "12年度". The first word ends in "_20", so the year 2012 is whole only if the two are
// joined without the white space between them.
const std::string kWord2 = "=?utf-8?b?MTLlubTluqY=?=";
// Decodes to ".pdf". Rows that leave out the middle word therefore expect "見積書_20.pdf".
const std::string kWord3 = "=?utf-8?b?LnBkZg==?=";

TEST(PartNames, EveryModeReadsTodaysEncodedWords) {
    Check({
        {"UTF-8 in B", {"Content-Type: application/pdf; name=\"=?UTF-8?B?6KaL56mN5pu4LnBkZg==?=\"", kB64}, "見積書.pdf"},
        {"UTF-8 in Q", {"Content-Type: application/pdf; name=\"=?utf-8?q?=E8=A6=8B=E7=A9=8D=E6=9B=B8.pdf?=\"", kB64}, "見積書.pdf"},
        {"Shift_JIS in B", {"name=\"=?Shift_JIS?B?jKmQz4+RLnBkZg==?=\"", kB64}, "見積書.pdf"},
        {"EUC-JP in B", {"name=\"=?EUC-JP?B?uKvA0b3xLnBkZg==?=\"", kB64}, "見積書.pdf"},
        {"ISO-2022-JP in Q", {"name=\"=?ISO-2022-JP?Q?=1B$B8+@Q=3Dq=1B(B.pdf?=\"", kB64}, "見積書.pdf"},
        {"Latin-1 in B", {"name=\"=?ISO-8859-1?B?Qmr2cmsuanBn?=\"", kB64}, "Björk.jpg"},
        {"three words on one line", {"name=\"" + kWord1 + " " + kWord2 + " " + kWord3 + "\"", kB64}, "見積書_2012年度.pdf"},
        {"three words folded inside the quotes",
         {"Content-Type: application/pdf; name=\"" + kWord1, " " + kWord2, "\t" + kWord3 + "\"", kB64},
         "見積書_2012年度.pdf"},
        {"three words folded without quotes",
         {"Content-Type: application/pdf; name=" + kWord1, " " + kWord2, " " + kWord3, kB64},
         "見積書_2012年度.pdf"},
        {"a folded line is still a header line", {"Content-Type: application/pdf; name=\"" + kWord1, " " + kWord3 + "\"; x=1",
                                                   " Content-Transfer-Encoding: base64"}, "見積書_20.pdf"},
        {"the text around a word stays", {"name=\"x" + kWord3 + "\"", kB64}, "x.pdf"},
        {"a blank line inside a folded value", {"name=" + kWord1, "   ", " " + kWord3, kB64}, "見積書_20.pdf"},
        {"the quote closes two lines on", {"name=\"a;", " b", " c.txt\"; x=\"", kB64}, "a; b c.txt"},
        {"a character outside CP932", {"name=\"=?UTF-8?B?Y2Fmw6kg8J+Ygi50eHQ=?=\"", kB64}, "café 😂.txt"},
        {"an undecodable name goes untitled", {"Content-Type: image/gif; name=\"=?x-unknown?B?YWJj?=\"", kB64}, "untitled(0).gif"},
        {"an undecodable name is still the first one", {"name=\"=?utf-8?B?/w==?=\"", "name=\"later.txt\"", kB64}, "untitled(0)"},
        {"a name that decodes to nothing is no name", {"name=\"=?utf-8?B?\?=\"", "name=\"later.txt\"", kB64}, "later.txt"},
        {"a decoded slash never leaves the folder", {"name=\"=?utf-8?B?Li4vLi4vZXRjL3Bhc3N3ZA==?=\"", kB64}, "untitled(0)"},
        {"nor a decoded backslash", {"name=\"=?utf-8?B?Li5cXHguYmlu?=\"", kB64}, "x.bin"},
    }, false);
}

TEST(PartNames, TheStrictModeKeepsTheOldReadingOfParameters) {
    // Both rows have a counterpart in the extended table: there the star form is decoded, and the
    // same type.txt and disp.txt headers yield "disp.txt".
    Check({
        {"RFC 2231 is not read", {"Content-Type: application/pdf; name*=UTF-8''%E8%A6%8B.pdf", kB64}, "untitled(0)"},
        {"the first name wins", {"Content-Type: x/y; name=\"type.txt\"", "Content-Disposition: attachment; filename=\"disp.txt\"", kB64}, "type.txt"},
    }, false);
}

TEST(PartNames, TheExtendedModeReadsParametersAsRfc2231HasThem) {
    // Sections have to be put in number order and joined as bytes before the charset is applied:
    // %E8%A6 in section 0 and %8B in section 1 make 見 only together. The CP932 row needs the
    // opposite care, since 表 is 95 5C and a bytewise cut at the backslash would split the
    // character. The escaped quote in the last row is unescaped first and then replaced, hence
    // "a_b.txt".
    Check({
        {"RFC 2231 with percent escapes", {"Content-Type: application/pdf", "Content-Disposition: attachment; filename*=UTF-8''%E8%A6%8B%E7%A9%8D.pdf", kB64}, "見積.pdf"},
        {"continuations split inside a character",
         {"Content-Disposition: attachment;", " filename*0*=UTF-8''%E8%A6;", " filename*1*=%8B%E7%A9%8D.pdf", kB64}, "見積.pdf"},
        {"continuations out of order, plain and encoded",
         {"Content-Disposition: attachment; filename*1=\".pdf\"; filename*0*=utf-8''%E8%A6%8B", kB64}, "見.pdf"},
        {"the disposition before the type", {"Content-Type: x/y; name=\"type.txt\"", "Content-Disposition: attachment; filename=\"disp.txt\"", kB64}, "disp.txt"},
        {"the star form before the plain one", {"Content-Disposition: attachment; filename=\"plain.txt\"; filename*=utf-8''star.txt", kB64}, "star.txt"},
        {"raw UTF-8 bytes", {"Content-Disposition: attachment; filename=\"\xE8\xA6\x8B\xE7\xA9\x8D.pdf\"", kB64}, "見積.pdf"},
        {"raw CP932 bytes with a 5C trail byte", {"Content-Type: x/y; name=\"\x95\x5C.txt\"", kB64}, "表.txt"},
        {"parameter names in any case, never inside another", {"Content-Type: x/y; xname=\"no.txt\"; NAME=\"yes.txt\"", kB64}, "yes.txt"},
        {"encoded words in sections without a charset",
         {"Content-Disposition: attachment;", " filename*0*=\"=?UTF-8?B?6KaL?=\";", " filename*1*=\"=?UTF-8?B?56mNLnBkZg==?=\"", kB64},
         "見積.pdf"},
        {"what a broken quote leaves is no name",
         {"Content-Disposition: attachment;", " filename*0*=\"=?UTF-8?B?6KaL?=;", " filename*1*=\"=?UTF-8?B?56mNLnBkZg==?=\"", kB64},
         "untitled(0)"},
        {"a quoted string with an escape", {"Content-Disposition: attachment; filename=\"a\\\"b.txt\"", kB64}, "a_b.txt"},
    }, true);
}

// Names as real mailers break them: quotes missing or doubled, Windows paths
// unescaped in quotes, characters Windows forbids, a UTF-8 name cut short.
// Each header is read in both modes; the strict mode reads them as it always did.
struct BrokenName {
    const char* what;
    Lines headers;
    std::string extended;
    // Pins the strict result even where it is poor, so that work on the extended mode cannot
    // change it unnoticed.
    std::string strict;
};

// Forbidden characters show the difference between the modes best. The encoded word decodes to
// 12:30 <a>|b*.txt: extended puts an underscore for each forbidden character, giving "12_30
// _a__b_.txt", while strict keeps only what follows the last one, ".txt". By the same rule
// "report?" becomes "report_" or an empty name. The table copies kB64 during static
// initialisation, so it must stay below that constant.
const std::vector<BrokenName> kBrokenNames = {
    {"the opening quote missing", {"Content-Disposition: attachment; filename=abc.txt\"", kB64},
     "abc.txt", "untitled(0)"},
    {"an extra quote at the start", {"Content-Disposition: attachment; filename=\"\"abc.txt\"", kB64},
     "abc.txt", "untitled(0)"},
    {"the closing quote missing at the header's end",
     {"Content-Disposition: attachment; filename=\"abc.txt", kB64}, "abc.txt", "abc.txt"},
    {"an encoded word whose closing quote is missing",
     {"Content-Type: application/pdf; name=\"=?UTF-8?B?6KaL56mN5pu4LnBkZg==?=", kB64},
     "見積書.pdf", "見積書.pdf"},
    {"a Windows path in quotes", {"Content-Disposition: attachment; filename=\"C:\\TEMP\\nsmailEG.png\"", kB64},
     "nsmailEG.png", "nsmailEG.png"},
    {"an escaped backslash is one, and cuts",
     {"Content-Disposition: attachment; filename=\"a\\\\b.txt\"", kB64}, "b.txt", "b.txt"},
    {"literal question marks in an RFC 2231 name",
     {"Content-Disposition: attachment; filename*=UTF-8''what%3F%3Fis.txt", kB64},
     "what__is.txt", "untitled(0)"},
    {"forbidden characters in an encoded word",
     {"Content-Type: text/plain; name=\"=?UTF-8?B?MTI6MzAgPGE+fGIqLnR4dA==?=\"", kB64},
     "12_30 _a__b_.txt", ".txt"},
    {"a name that ends in a forbidden character",
     {"Content-Disposition: attachment; filename=\"report?\"", kB64}, "report_", ""},
    {"forbidden characters in an encoded word, no extension",
     {"Content-Type: text/plain; name=\"=?UTF-8?B?MTI6MzAgPGE+fGIq?=\"", kB64}, "12_30 _a__b_", ""},
    {"a slash and a backslash still cut",
     {"Content-Disposition: attachment; filename*=UTF-8''dir%2Fsub%5Cx.txt", kB64}, "x.txt",
     "untitled(0)"},
    {"a raw UTF-8 name cut inside its last character",
     {"Content-Disposition: attachment; filename=\"\xE8\xA6\x8B\xE7\xA9\x8D\xE6\x9B\"", kB64},
     "見積", "隕狗ｩ肴\uFFFD"},  // strict: the line's CP932 reading
    {"an 8-bit byte under a seven-bit label",
     {"Content-Type: audio/mpeg; name*=iso-2022-jp'ja'01%20Dij%8Aat.mp3", kB64},
     "01 Dij\uFFFDat.mp3", "untitled(0)"},
};

TEST(PartNames, BrokenNamesInTheExtendedModeAsMeant) {
    std::vector<NameCase> extended, strict;
    // Splits each row into two NameCase rows with the same label and headers, so the two runs
    // differ only in mode and expected name.
    for (const BrokenName& b : kBrokenNames) {
        extended.push_back({b.what, b.headers, b.extended});
        strict.push_back({b.what, b.headers, b.strict});
    }
    {
        // The label tells which mode failed, as the row labels are the same in both runs. Its own
        // block ends the trace before the strict run starts.
        SCOPED_TRACE("extended");
        Check(extended, true);
    }
    {
        SCOPED_TRACE("strict");
        // Runs even when a row stopped the extended table early, since a failed ASSERT leaves only
        // Check and not this test.
        Check(strict, false);
    }
}

}  // namespace
}  // namespace mervola
