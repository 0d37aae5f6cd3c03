/*
 * Turns a character-set label into a reader, and bytes into UTF-8 text through that reader.
 * FindCharset returns the reader of the table row that holds the label. ReadCharset then follows
 * the reader's path: straight to charset::ToUtf8, or for ISO-2022-JP through ReadJis, which checks
 * the bytes, turns them into Shift_JIS and has the result read as CP932. An unknown label or bytes
 * that cannot be converted give nothing, not a partial text.
 */
#include "names/Charsets.h"

#include <cstdint>
#include <vector>

#include "names/modKanjiCodeConvert.h"
#include "platform/Failure.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

using C = charset::Charset;

constexpr CharsetReader P(C id) { return {CharsetReader::Via::Platform, id}; }
// ReadJis names CP932 itself, so the charset given here does not steer the conversion. It does
// count when two readers are compared, as is done to join adjacent encoded words.
constexpr CharsetReader kJis = {CharsetReader::Via::Jis, C::Cp932};

// One row of the table. Two spaces in a row inside labels, or one at the start, would make an
// empty entry, which an empty label would then match.
struct Set {
    CharsetReader reader;
    std::string_view labels;  // lower case, separated by one space
};

// The labels iconv knows for each set, and those that mailers write for them.
// Every Shift_JIS label reads as CP932: Japanese Windows mailers write CP932
// under all of them, and the mail lines are read so too.
constexpr Set kSets[] = {
    {P(C::Utf8), "utf-8 utf8 iso-10646/utf-8 iso-10646/utf8"},
    {P(C::UsAscii), "us-ascii ascii us ansi_x3.4-1968 ansi_x3.4-1986 ansi_x3.4 iso646-us "
                    "iso_646.irv:1991 iso-ir-6 csascii ibm367 cp367"},
    {P(C::Iso8859_1), "iso-8859-1 iso8859-1 iso88591 iso_8859-1 iso_8859-1:1987 8859_1 latin1 l1 "
                      "iso-ir-100 csisolatin1 ibm819 cp819"},
    {P(C::Iso8859_2), "iso-8859-2 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 8859_2 latin2 l2 "
                      "iso-ir-101 csisolatin2"},
    {P(C::Iso8859_3), "iso-8859-3 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 8859_3 latin3 l3 "
                      "iso-ir-109 csisolatin3"},
    {P(C::Iso8859_4), "iso-8859-4 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 8859_4 latin4 l4 "
                      "iso-ir-110 csisolatin4"},
    {P(C::Iso8859_5), "iso-8859-5 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988 8859_5 cyrillic "
                      "iso-ir-144 csisolatincyrillic"},
    {P(C::Iso8859_6), "iso-8859-6 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987 8859_6 arabic "
                      "ecma-114 asmo-708 iso-ir-127 csisolatinarabic"},
    {P(C::Iso8859_7), "iso-8859-7 iso8859-7 iso88597 iso_8859-7 iso_8859-7:1987 iso_8859-7:2003 "
                      "8859_7 greek greek8 ecma-118 elot_928 iso-ir-126 csisolatingreek"},
    {P(C::Iso8859_8), "iso-8859-8 iso8859-8 iso88598 iso_8859-8 iso_8859-8:1988 8859_8 hebrew "
                      "iso-ir-138 csisolatinhebrew iso-8859-8-i"},
    {P(C::Iso8859_9), "iso-8859-9 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 8859_9 latin5 l5 "
                      "iso-ir-148 csisolatin5"},
    {P(C::Iso8859_10), "iso-8859-10 iso8859-10 iso885910 iso_8859-10 iso_8859-10:1992 latin6 l6 "
                       "iso-ir-157 csisolatin6"},
    {P(C::Iso8859_11), "iso-8859-11 iso8859-11 iso885911 iso_8859-11 tis-620 tis620 tis620-0 "
                       "tis620.2529-1 tis620.2533-0 iso-ir-166"},
    {P(C::Iso8859_13), "iso-8859-13 iso8859-13 iso885913 iso_8859-13 latin7 l7 iso-ir-179"},
    {P(C::Iso8859_14), "iso-8859-14 iso8859-14 iso885914 iso_8859-14 iso_8859-14:1998 latin8 l8 "
                       "iso-ir-199 iso-celtic"},
    {P(C::Iso8859_15), "iso-8859-15 iso8859-15 iso885915 iso_8859-15 iso_8859-15:1998 latin-9 "
                       "latin9 iso-ir-203"},
    {P(C::Iso8859_16), "iso-8859-16 iso8859-16 iso885916 iso_8859-16 iso_8859-16:2001 latin10 l10 "
                       "iso-ir-226"},
    {P(C::Windows1250), "windows-1250 cp1250 ms-ee x-cp1250"},
    {P(C::Windows1251), "windows-1251 cp1251 ms-cyrl x-cp1251"},
    {P(C::Windows1252), "windows-1252 cp1252 ms-ansi x-cp1252"},
    {P(C::Windows1253), "windows-1253 cp1253 ms-greek x-cp1253"},
    {P(C::Windows1254), "windows-1254 cp1254 ms-turk x-cp1254"},
    {P(C::Windows1255), "windows-1255 cp1255 ms-hebr x-cp1255"},
    {P(C::Windows1256), "windows-1256 cp1256 ms-arab x-cp1256"},
    {P(C::Windows1257), "windows-1257 cp1257 winbaltrim x-cp1257"},
    {P(C::Windows1258), "windows-1258 cp1258 x-cp1258"},
    {P(C::Windows874), "windows-874 cp874 x-cp874"},
    {P(C::Cp866), "cp866 866 ibm866 csibm866"},
    {P(C::Koi8R), "koi8-r koi8r cskoi8r"},
    {P(C::Koi8U), "koi8-u koi8u"},
    {P(C::Gb2312), "gb2312 csgb2312 euc-cn euccn cn-gb x-gb2312"},
    {P(C::Gbk), "gbk cp936 ms936 windows-936 x-gbk"},
    {P(C::Gb18030), "gb18030"},
    {P(C::Big5), "big5 big-5 big-five bigfive cn-big5 csbig5 cp950 x-x-big5"},
    {P(C::Big5Hkscs), "big5-hkscs big5hkscs"},
    {P(C::EucKr), "euc-kr euckr cseuckr"},
    {P(C::Cp949), "cp949 uhc mscp949 windows-949 ks_c_5601-1987"},
    {P(C::EucJp), "euc-jp eucjp ujis cseucpkdfmtjapanese x-euc-jp"},
    {kJis, "iso-2022-jp iso2022jp csiso2022jp"},
    {P(C::Iso2022Jp2), "iso-2022-jp-2 iso2022jp2 csiso2022jp2"},
    {P(C::Iso2022Jp3), "iso-2022-jp-3"},
    {P(C::Cp932), "shift_jis shift-jis sjis csshiftjis ms_kanji x-sjis cp932 ms932 ibm-932 ibm932 "
                  "csibm932 windows-31j cswindows31j x-ms-cp932 sjis-open sjis-win"},
};

constexpr std::uint8_t kEsc = 0x1B;

// ISO-2022-JP is seven-bit, and JisToSjis knows only the escapes of JIS X 0208,
// JIS X 0201 and ASCII: anything else would be read as something it is not.
bool PlainIso2022Jp(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A zero byte or one with the high bit set cannot belong to the seven-bit form, so the
        // whole text is refused.
        if (b == 0 || b >= 0x80) return false;
        if (b != kEsc) continue;
        // i + 1 is at most bytes.size(), so substr does not throw. An escape cut off at the end
        // gives fewer than two characters and matches none of the five. ESC "$B" passes; ESC "$(D"
        // is refused, since its first two characters are "$(".
        const std::string_view seq = bytes.substr(i + 1, 2);
        if (seq != "$B" && seq != "$@" && seq != "(B" && seq != "(J" && seq != "(I") return false;
    }
    return true;
}

// Each of the three steps can refuse the bytes: the check of the escapes, JisToSjis, and the
// conversion from CP932. JisToSjis does so by throwing Failure, which is caught here so that
// callers see the same empty result in every case.
std::optional<std::string> ReadJis(std::string_view bytes) {
    if (!PlainIso2022Jp(bytes)) return std::nullopt;
    std::vector<std::uint8_t> sjis;
    try {
        sjis = JisToSjis(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const Failure&) {
        return std::nullopt;  // a sequence cut off, or a pair outside Shift_JIS
    }
    return charset::ToUtf8(C::Cp932, std::string(sjis.begin(), sjis.end()));
}

}  // namespace

// The rows are searched in order and the first match wins, so a label entered in two rows would
// get the reader of the earlier one.
std::optional<CharsetReader> FindCharset(std::string_view label) {
    // A label that starts with "*" becomes empty here and matches no row.
    if (const std::size_t star = label.find('*'); star != std::string_view::npos)
        label = label.substr(0, star);
    for (const Set& set : kSets) {
        std::string_view rest = set.labels;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            // Whole labels are compared, so "big5" does not match "big5-hkscs". At the last label
            // space is npos, and substr takes all that is left.
            if (EqualsNoCase(label, rest.substr(0, space))) return set.reader;
            // The npos case must be kept apart: npos + 1 wraps to 0, which would start the same
            // last label again without end.
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadCharset(const CharsetReader& reader, std::string_view bytes) {
    // Answered before the choice of path, so neither conversion is called without bytes.
    if (bytes.empty()) return std::string();
    if (reader.via == CharsetReader::Via::Jis) return ReadJis(bytes);
    return charset::ToUtf8(reader.charset, bytes);
}

}  // namespace mervola
