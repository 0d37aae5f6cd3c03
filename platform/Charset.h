// Strict conversion of the character sets that attachment names come in, to
// UTF-8. Nothing is ever replaced: a byte that is no character of its set, or
// a character cut off at the end, makes the whole conversion fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervola::charset {

enum class Charset {
    Utf8,
    UsAscii,
    Iso8859_1,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_9,
    Iso8859_10,
    Iso8859_11,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Iso8859_16,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    Windows874,
    Cp866,
    Koi8R,
    Koi8U,
    Gb2312,
    Gbk,
    Gb18030,
    Big5,
    Big5Hkscs,
    EucKr,
    Cp949,
    EucJp,
    Iso2022Jp2,  // Linux only: Windows has no code page for it
    Iso2022Jp3,  // Linux only
    Cp932,       // as Windows reads it, like the mail lines
};

// The UTF-8 text of bytes in the given set; nothing when a byte is invalid or
// the platform cannot convert that set.
std::optional<std::string> ToUtf8(Charset id, std::string_view bytes);

// Whether the platform converts this set at all.
bool Supported(Charset id);

}  // namespace mervola::charset
