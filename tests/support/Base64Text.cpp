/*
 * Turns bytes into padded base64, whole or cut into lines, and makes repeatable noise bytes from a
 * seed.
 */
#include "tests/support/Base64Text.h"

#include <cstdint>

namespace mervola::test {

std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and '=' takes the rest: the single byte 'M' (0x4D) gives v =
        // 0x4D0000, digits 19 and 16, so "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::vector<std::string> Base64Lines(const std::string& bytes, std::size_t width) {
    const std::string text = Base64(bytes);
    std::vector<std::string> lines;
    // width must not be 0, or i would never advance; empty bytes give no lines.
    for (std::size_t i = 0; i < text.size(); i += width) lines.push_back(text.substr(i, width));
    return lines;
}

// Seed 0 gives the same bytes as seed 1, since xorshift never leaves an all-zero state.
std::string NoiseBytes(std::size_t count, unsigned seed) {
    // xorshift32: a sequence fixed by its seed alone.
    std::uint32_t x = seed ? seed : 1;
    std::string out(count, '\0');
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return out;
}

}  // namespace mervola::test
