#include "platform/Folder.h"

#include <algorithm>
#include <utility>

#include "text/Utf8.h"

namespace mervola::folder {

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The byte length of the character at text[pos].
std::size_t CharLength(std::string_view text, std::size_t pos) {
    return utf8::SequenceLength(text, pos);
}

}  // namespace

// "*" any run of characters, "?" one character; every other character is
// literal, ASCII letters matching either case. Backtracks to the last "*" only,
// stepping whole characters so that "?" never lands inside one.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star_p = std::string_view::npos;
    std::size_t star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = ++p;
            star_n = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            n += CharLength(name, n);
            p += 1;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t len = CharLength(pattern, p);
            bool same = n + len <= name.size();
            for (std::size_t i = 0; same && i < len; ++i)
                same = AsciiUpper(name[n + i]) == AsciiUpper(pattern[p + i]);
            if (same) {
                n += len;
                p += len;
                continue;
            }
        }
        if (star_p == std::string_view::npos) return false;
        star_n += CharLength(name, star_n);
        n = star_n;
        p = star_p;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool EnumerationLess(std::string_view a, std::string_view b) {
    // UTF-8 byte order is code point order, so folded bytes compare as code points.
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // the same but for case: raw bytes decide, for a stable order
}

void SortInEnumerationOrder(Listing& found) {
    std::vector<std::size_t> order(found.names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return EnumerationLess(found.names[a], found.names[b]);
    });
    // Each entry moved once to where it goes, cycle by cycle.
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::size_t at = i;
        while (order[at] != i) {
            const std::size_t from = order[at];
            std::swap(found.names[at], found.names[from]);
            std::swap(found.lengths[at], found.lengths[from]);
            order[at] = at;
            at = from;
        }
        order[at] = at;
    }
}

}  // namespace mervola::folder
