// The sets Windows has code pages for. Where Windows lacks the exact set, the
// code page of its superset reads the same bytes alike (GBK for GB2312,
// Unified Hangul for EUC-KR); Big5-HKSCS and ISO-2022-JP-2/-3 have none.
#include "platform/CharsetOs.h"

#include "platform/win32/WinApi.h"
#include "platform/win32/WinText.h"

namespace mervola::charset::os {

namespace {

// Zero is CP_ACP to the API, the system's own code page, so it must not reach a conversion: ToUtf8
// and Supported both test for it first.
constexpr UINT kNone = 0;

// A set without a case falls to kNone, which makes ToUtf8 give nullopt and Supported false.
UINT CodePage(Charset id) {
    switch (id) {
        case Charset::Iso8859_2: return 28592;
        case Charset::Iso8859_3: return 28593;
        case Charset::Iso8859_4: return 28594;
        case Charset::Iso8859_5: return 28595;
        case Charset::Iso8859_6: return 28596;
        case Charset::Iso8859_7: return 28597;
        case Charset::Iso8859_8: return 28598;
        case Charset::Iso8859_9: return 28599;
        case Charset::Iso8859_13: return 28603;
        case Charset::Iso8859_15: return 28605;
        case Charset::Windows1250: return 1250;
        case Charset::Windows1251: return 1251;
        case Charset::Windows1252: return 1252;
        case Charset::Windows1253: return 1253;
        case Charset::Windows1254: return 1254;
        case Charset::Windows1255: return 1255;
        case Charset::Windows1256: return 1256;
        case Charset::Windows1257: return 1257;
        case Charset::Windows1258: return 1258;
        case Charset::Windows874: return 874;
        case Charset::Cp866: return 866;
        case Charset::Koi8R: return 20866;
        case Charset::Koi8U: return 21866;
        case Charset::Gb2312: return 936;
        case Charset::Gbk: return 936;
        case Charset::Gb18030: return 54936;
        case Charset::Big5: return 950;
        case Charset::EucKr: return 949;
        case Charset::Cp949: return 949;
        case Charset::EucJp: return 20932;
        default: return kNone;
    }
}

}  // namespace

std::optional<std::string> ToUtf8(Charset id, std::string_view bytes) {
    const UINT page = CodePage(id);
    if (page == kNone) return std::nullopt;
    const int len = static_cast<int>(bytes.size());
    // This call only counts the UTF-16 units. MB_ERR_INVALID_CHARS makes one malformed sequence
    // fail the whole text instead of being dropped or replaced.
    const int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), len, nullptr, 0);
    // Zero means an error, and the API also refuses a length of 0, so empty bytes give nullopt and
    // not an empty string.
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), len, wide.data(), n) != n)
        return std::nullopt;
    return win::Narrow(wide);
}

// A number in the table is not enough: the code page may not be installed on this system, so
// Windows is asked as well.
bool Supported(Charset id) {
    const UINT page = CodePage(id);
    return page != kNone && ::IsValidCodePage(page);
}

}  // namespace mervola::charset::os
