/*
 * Converts between UTF-8 text and filesystem paths, and applies the Windows rules for names by
 * looking at the text alone. WindowsStoredName is the shared step: the folded key, the device test
 * and the long path all drop trailing dots and blanks through it, so they agree on which name is
 * meant. WindowsLongPath measures in UTF-16 units first and rewrites only what reaches the limit.
 */
#include "platform/System.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace mervola::sys {

std::filesystem::path ToFsPath(const std::string& utf8) {
    // The char8_t string makes the path constructor read UTF-8; plain char would be taken in the
    // native narrow encoding, a code page on Windows.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string FromFsPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string WindowsStoredName(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return std::string(name);
}

std::string FoldedFileNameKey(std::string_view name) { return UpperCased(WindowsStoredName(name)); }

namespace {

constexpr std::size_t kShortPathUnits = 248;

std::size_t Utf16Units(std::string_view utf8) {
    // Continuation bytes add nothing: "Aé😀" is 1 + 2 + 4 bytes and counts 1 + 1 + 2 = 4 units.
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) != 0x80) ++units;  // a lead byte or ASCII
        if (u >= 0xF0) ++units;           // four bytes: a surrogate pair
    }
    return units;
}

}  // namespace

std::string WindowsLongPath(std::string_view path) {
    if (Utf16Units(path) < kShortPathUnits) return std::string(path);
    std::string p(path);
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string prefix;
    // Returns path, not p, so that a path left alone keeps its own slashes.
    if (p.starts_with("\\\\?\\") || p.starts_with("\\\\.\\")) return std::string(path);
    if (p.starts_with("\\\\")) {
        prefix = "\\\\?\\UNC\\";
        p.erase(0, 2);
    } else if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
               p[2] == '\\') {
        prefix = "\\\\?\\";
    } else {
        return std::string(path);
    }
    const std::size_t last = p.find_last_of('\\') + 1;
    // Only the last name is cleaned, folders before it stay as written: a long "\\srv\share\x."
    // loses its two leading backslashes above and comes out as "\\?\UNC\srv\share\x".
    return prefix + p.substr(0, last) + WindowsStoredName(std::string_view(p).substr(last));
}

bool IsWindowsDeviceName(std::string_view name) {
    // Windows looks at the part before the first dot, blanks before that dot dropped.
    const std::string stored = WindowsStoredName(name);
    std::string_view base = stored;
    base = WithoutTrailingBlanks(base.substr(0, base.find('.')));
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : kPlain)
        if (SameIgnoringAsciiCase(base, device)) return true;
    if (base.size() < 4) return false;
    const std::string_view stem = base.substr(0, 3);
    if (!SameIgnoringAsciiCase(stem, "COM") && !SameIgnoringAsciiCase(stem, "LPT")) return false;
    const std::string_view number = base.substr(3);
    // A single digit must be 1 to 9, so COM0 is a plain name; COM10 fails too, its two bytes
    // matching no superscript, each of which is two bytes in UTF-8.
    if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
    // the superscript digits one, two and three, which Windows reads as digits here
    return number == "\u00B9" || number == "\u00B2" || number == "\u00B3";
}

}  // namespace mervola::sys
