/*
 * Reads names stored by Windows as UTF-8 text. A numbered code page becomes a label for
 * FindCharset, so the table of sets decides which pages are known; UTF-16LE is decoded here unit
 * by unit.
 */
#include "names/CodePage.h"

#include "names/Charsets.h"
#include "text/Utf8.h"

namespace mervola {

namespace {

// The label of a Windows code page in the table of sets.
std::string CodePageLabel(std::uint32_t cp) {
    switch (cp) {
        case 0: return "cp932";
        case 65001: return "utf-8";
        case 20127: return "us-ascii";
        case 20866: return "koi8-r";
        case 21866: return "koi8-u";
        case 20932:
        case 51932: return "euc-jp";
        case 51949: return "euc-kr";
        case 54936: return "gb18030";
        default: break;
    }
    // 28605 gives "iso-8859-15"; 28602 gives "iso-8859-12", which has no row in the table and so
    // no reader.
    if (cp >= 28591 && cp <= 28606) return "iso-8859-" + std::to_string(cp - 28590);
    return "cp" + std::to_string(cp);
}

}  // namespace

std::optional<std::string> ReadCodePage(std::uint32_t code_page, std::string_view bytes) {
    const std::optional<CharsetReader> reader = FindCharset(CodePageLabel(code_page));
    if (!reader) return std::nullopt;
    return ReadCharset(*reader, bytes);
}

std::optional<std::string> ReadUtf16Le(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    const auto unit = [&](std::size_t i) -> char32_t {
        return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            // Skips the low half, which the next turn would otherwise refuse as unpaired.
            i += 2;
        }
        utf8::Append(out, cp);
    }
    return out;
}

}  // namespace mervola
