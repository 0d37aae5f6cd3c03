// Names in the extended mode from the raw bytes of a part's Content-Type and
// Content-Disposition values (unfolded): RFC 2231 parameters written as
// Python's email.utils and today's mail clients write them, the disposition
// against the type, and raw 8-bit names.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mail/HeaderParams.h"
#include "names/ParamName.h"
#include "names/RawName.h"

namespace mervola {
namespace {

// Stands for a part without a name. NameOf can't return nullopt for that, because nullopt already
// means a name that was given but can't be decoded.
constexpr const char* kNoName = "<no name>";

struct ParamCase {
    std::string disposition;  // "" when the part has none
    std::string type;
    std::optional<std::string> name;  // nothing: undecodable; kNoName: no name given
    const char* why;
};

// Takes a case through the three steps that lead to a name: both headers are parsed, one parameter
// is chosen from them, and that one is decoded. The two ways of having no name stay apart in the
// result.
std::optional<std::string> NameOf(const ParamCase& c) {
    const HeaderParams disposition = ParseHeaderParams(c.disposition);
    const HeaderParams type = ParseHeaderParams(c.type);
    // An empty string in a case stands for a header the part lacks and is passed as a null
    // pointer. A header that is there but names no file, such as a bare "attachment", is passed as
    // parsed.
    const std::optional<NameParam> param = ChooseNameParam(c.disposition.empty() ? nullptr : &disposition,
                                                           c.type.empty() ? nullptr : &type);
    // Must come before the decoding, since *param may not be read when no parameter was chosen.
    if (!param) return kNoName;
    return DecodeNameParam(*param);
}

TEST(ParamNames, ReadsNamesAsMailClientsWriteThem) {
    const ParamCase cases[] = {
        {"", "application/pdf; name=\"=?UTF-8?B?6KaL56mN5pu4LnBkZg==?=\"", "見積書.pdf", "RFC 2047 in quotes"},
        {"attachment; filename*=UTF-8''%E8%A6%8B%E7%A9%8D%E6%9B%B8.pdf", "", "見積書.pdf", "RFC 2231"},
        {"attachment; filename*=utf-8'ja'%E8%A6%8B.pdf", "", "見.pdf", "with a language"},
        {"attachment;\r\n filename*0*=UTF-8''%E8%A6;\r\n filename*1*=%8B%E7%A9%8D%E6%9B%B8.pdf", "",
         "見積書.pdf", "continuations, a character cut between them"},
        {"attachment; filename*1*=%8B.pdf; filename*0*=UTF-8''%E8%A6", "", "見.pdf", "sections out of order"},
        {"attachment; filename*0*=UTF-8''%E8%A6%8B; filename*1=\".pdf\"", "", "見.pdf",
         "encoded and plain sections"},
        {"attachment; filename*0=\"long \"; filename*1=name.txt", "", "long name.txt", "plain sections"},
        {"attachment; filename=\"old.pdf\"; filename*=UTF-8''%E8%A6%8B.pdf", "", "見.pdf", "* form first"},
        {"attachment; filename*=shift_jis''%97%5C%8EZ%95%5C.xls", "", "予算表.xls", "Shift_JIS as CP932"},
        {"attachment; filename*=iso-2022-jp''%1B%24BF%7CK%5C8l%1B%28B.txt", "", "日本語.txt", "ISO-2022-JP"},
        {"attachment; filename*=EUC-JP''%C6%FC%CB%DC%B8%EC.txt", "", "日本語.txt", "EUC-JP"},
        {"attachment; filename*=UTF-8''caf%C3%A9%F0%9F%98%80.txt", "", "café😀.txt", "outside CP932"},
        {"attachment; filename*=''%E8%A6%8B.pdf", "", "見.pdf", "no charset: a raw name"},
        {"attachment; filename*=x-unknown''abc.txt", "", std::nullopt, "a charset outside the table"},
        {"attachment; filename*=UTF-8''%FF.pdf", "", std::nullopt, "a byte invalid in UTF-8"},
        // The disposition against the type.
        {"attachment; filename=\"y.txt\"", "text/plain; name=\"x.txt\"", "y.txt", "the disposition first"},
        {"attachment", "text/plain; name=\"x.txt\"", "x.txt", "only the type names it"},
        {"attachment; xfilename=\"no.txt\"", "text/plain", kNoName, "xfilename is another parameter"},
        {"attachment; xfilename=\"no.txt\"", "text/plain; name=x.txt", "x.txt", "xfilename is not filename"},
        {"", "text/plain; xname=\"no.txt\"", kNoName, "xname is not name"},
        // RFC 2045 syntax.
        {"attachment; FileName=\"a.txt\"", "", "a.txt", "parameter names in any case"},
        {"attachment (saved) ; filename = \"a b.txt\" (note)", "", "a b.txt", "comments and blanks"},
        {"attachment; filename=\"say \\\"hi\\\" \\\\ x.txt\"", "", "say \"hi\" \\ x.txt", "backslash escapes"},
        {"attachment; filename=\"a;b.txt\"; size=3", "", "a;b.txt", "\";\" inside quotes"},
        {"attachment; filename=report (1).pdf", "", "report (1).pdf", "unquoted, with parentheses"},
        {"attachment; filename=report.pdf (scanner)", "", "report.pdf", "unquoted, a comment at the end"},
        {"attachment; filename=\"abc.txt", "", "abc.txt", "a quote left open"},
        // Raw 8-bit names.
        {"attachment; filename=\"\x97\x5C\x8EZ\x95\x5C.xls\"", "", "予算表.xls", "raw CP932, 0x5C trail bytes"},
        {"attachment; filename=\x97\x5C\x8EZ.xls", "", "予算.xls", "raw CP932 unquoted"},
        {"attachment; filename=\"\xC3\xDE\xB0\xC0.txt\"", "", "ﾃﾞｰﾀ.txt", "raw CP932 katakana"},
        {"attachment; filename=\"\xE8\xA6\x8B\xE7\xA9\x8D\xE6\x9B\xB8.pdf\"", "", "見積書.pdf", "raw UTF-8"},
        {"", "image/jpeg; name=\"=?iso-8859-1?q?Bj=F6rk=2Ejpg?=\"", "Björk.jpg", "extended Latin-1 word"},
    };
    for (const ParamCase& c : cases)
        EXPECT_EQ(NameOf(c), c.name) << c.disposition << " | " << c.type << " (" << c.why << ")";
}

TEST(ParamNames, ParsesTheValueAndEveryParameterInOrder) {
    const HeaderParams h =
        ParseHeaderParams("Multipart/Mixed (top) ;\r\n\tBoundary=\"b;1\" ; charset=ISO-2022-JP;flag");
    EXPECT_EQ(h.value, "Multipart/Mixed");
    // ASSERT, because the lines below index both entries. The count is two since flag, having no
    // "=", is not kept, and the semicolon inside the quoted b;1 starts no new parameter.
    ASSERT_EQ(h.params.size(), 2u);
    // Parameter names come out in lower case and values as written: Boundary becomes boundary,
    // while ISO-2022-JP keeps its capitals.
    EXPECT_EQ(h.params[0].name, "boundary");
    EXPECT_EQ(h.params[0].value, "b;1");
    EXPECT_EQ(h.params[1].name, "charset");
    EXPECT_EQ(h.params[1].value, "ISO-2022-JP");
}

TEST(RawNames, Utf8OnlyWithAMultiByteCharacter) {
    const struct {
        std::string bytes;
        // True asks for more than valid UTF-8: plain.txt is valid too, but expects false.
        bool utf8;
    } cases[] = {
        {"plain.txt", false},
        {"\xE8\xA6\x8B.pdf", true},
        {"\x97\x5C\x8EZ\x95\x5C.xls", false},
        {"\xC3\xDE\xB0\xC0.txt", false},  // C3 DE: no continuation byte
        {"\xE8\xA6.pdf", false},          // cut off
    };
    for (const auto& c : cases) EXPECT_EQ(IsMultiByteUtf8(c.bytes), c.utf8) << c.bytes;
    // Bytes from 80 to BF can't begin a UTF-8 character, so a name starting with 97 is read as
    // CP932, where 97 5C is 予. In the next name E8 opens a three-byte character that A6 and 8B
    // complete, so it is read as UTF-8.
    EXPECT_EQ(ReadRawName("\x97\x5C.xls"), "予.xls");
    EXPECT_EQ(ReadRawName("\xE8\xA6\x8B.pdf"), "見.pdf");
}

}  // namespace
}  // namespace mervola
