// CP932 through the Windows API. The bytes are split into characters here, so
// that every unassigned or broken character is one U+FFFD whatever the
// system's own table does with it; runs of well-formed characters go to the
// API in one call.
#include "platform/Codepage.h"

#include "text/Cp932Bytes.h"
#include "platform/win32/WinApi.h"
#include "platform/win32/WinText.h"

namespace mervola::cp932 {

namespace {

constexpr UINT kCodePage = 932;
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Bytes the API decodes alike on every Windows: ASCII and half-width katakana.
bool IsPlainSingle(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

// Decodes a run the API must take whole, or nothing when a character of it is unassigned.
bool DecodeRun(std::string_view run, std::string& out) {
    const int len = static_cast<int>(run.size());
    const int n = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, run.data(), len, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, run.data(), len, wide.data(), n);
    out += win::Narrow(wide);
    return true;
}

// A run character by character: a double-byte character the table lacks is U+FFFD.
void DecodeEach(std::string_view run, std::string& out) {
    std::size_t i = 0;
    while (i < run.size()) {
        const std::size_t width = IsLeadByte(static_cast<unsigned char>(run[i])) ? 2 : 1;
        if (!DecodeRun(run.substr(i, width), out)) out += kReplacement;
        i += width;
    }
}

void FlushRun(std::string_view bytes, std::size_t begin, std::size_t end, std::string& out) {
    if (begin == end) return;
    const std::string_view run = bytes.substr(begin, end - begin);
    if (!DecodeRun(run, out)) DecodeEach(run, out);
}

void EncodeRun(std::wstring_view run, std::string& out, bool& exact) {
    if (run.empty()) return;
    const int len = static_cast<int>(run.size());
    BOOL used_default = FALSE;
    const int n = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, run.data(), len, nullptr,
                                        0, "?", &used_default);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, run.data(), len, out.data() + at, n,
                          "?", &used_default);
    if (used_default) exact = false;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    std::size_t run = 0;  // start of the pending run of well-formed characters
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (IsPlainSingle(b)) {
            ++i;
        } else if (IsLeadByte(b) && i + 1 < bytes.size() &&
                   IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            i += 2;
        } else {
            FlushRun(bytes, run, i, out);
            // The five extra single bytes as Windows maps them, or a lone lead byte.
            const auto single = CharOfByte(b);
            out += single ? *single : kReplacement;
            run = ++i;
        }
    }
    FlushRun(bytes, run, i, out);
    return out;
}

std::string FromUtf8(std::string_view utf8, bool* exact) {
    const std::wstring wide = win::Widen(utf8);
    std::string out;
    out.reserve(wide.size() * 2);
    bool all_exact = true;
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < wide.size()) {
        const wchar_t c = wide[i];
        const bool pair = IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]);
        const bool extra = c >= 0x80 && SingleByteOf(static_cast<char32_t>(c)) &&
                           !(c >= 0xFF61 && c <= 0xFF9F);
        if (!pair && !extra && !IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            ++i;
            continue;
        }
        EncodeRun(std::wstring_view(wide).substr(run, i - run), out, all_exact);
        if (extra) {
            out += static_cast<char>(*SingleByteOf(static_cast<char32_t>(c)));
        } else {
            out += '?';  // beyond the BMP, or a broken surrogate: CP932 has none of these
            all_exact = false;
        }
        i += pair ? 2 : 1;
        run = i;
    }
    EncodeRun(std::wstring_view(wide).substr(run), out, all_exact);
    if (exact && !all_exact) *exact = false;
    return out;
}

}  // namespace mervola::cp932

namespace mervola::local_text {

// The log and the settings file are CP932 on Windows, as the users' editors expect.
std::string Encode(std::string_view utf8) { return cp932::FromUtf8(utf8); }
std::string Decode(std::string_view bytes) { return cp932::ToUtf8(bytes); }

}  // namespace mervola::local_text
