/*
 * Builds TNEF byte streams by joining strings, with numbers written low byte first on any
 * platform. Props and Utf16z produce data that a caller puts into an Attribute, and Stream then
 * wraps the attributes with header, length and checksum. Sizes come from the data given, unless an
 * attribute asks for a false length or checksum.
 */
#include "tests/support/TnefWriter.h"

namespace mervola::test::tnef {

std::string Le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

std::string Stream(const std::vector<Attribute>& attributes) {
    std::string out = Le32(0x223E9F78) + Le16(0x0001);
    for (const Attribute& a : attributes) {
        std::uint16_t sum = 0;
        // The checksum is the sum of the data bytes modulo 65536: three bytes of 0xFF give 0x02FD.
        for (const unsigned char c : a.data) sum = static_cast<std::uint16_t>(sum + c);
        // XOR with a nonzero value changes the sum whatever it was, so the checksum is sure to be
        // wrong.
        if (a.bad_checksum) sum = static_cast<std::uint16_t>(sum ^ 0x5A5A);
        out += static_cast<char>(a.level);
        out += Le32(a.id);
        // A length of 0 or more replaces the field alone; the data below is still written in full.
        out += Le32(a.length >= 0 ? static_cast<std::uint32_t>(a.length)
                                  : static_cast<std::uint32_t>(a.data.size()));
        out += a.data;
        out += Le16(sum);
    }
    return out;
}

std::string Props(const std::vector<Property>& properties) {
    std::string out = Le32(static_cast<std::uint32_t>(properties.size()));
    for (const Property& p : properties) {
        out += Le16(p.type) + Le16(p.id);
        if (p.id >= 0x8000) out += std::string(16, '\x11') + Le32(0) + Le32(0x8233);
        // Masking off the 0x1000 multi-value flag lets kMvString8 (0x101E) be treated as kString8
        // (0x001E).
        const std::uint16_t base = p.type & 0x0FFF;
        const bool variable =
            base == kString8 || base == kUnicode || base == kBinary || base == kObject;
        // Single fixed-size values carry no count; the other kinds do.
        if (variable || (p.type & 0x1000) != 0) out += Le32(static_cast<std::uint32_t>(p.values.size()));
        for (const std::string& v : p.values) {
            if (variable) out += Le32(static_cast<std::uint32_t>(v.size()));
            out += v;
            // Pads to a multiple of four: 5 bytes get 3 zeros, 8 get none. The length written
            // before excludes the padding. Fixed-size values go out exactly as the caller gave
            // them.
            if (variable) out += std::string((4 - v.size() % 4) % 4, '\0');
        }
    }
    return out;
}

// The text must be well-formed UTF-8, since the lead byte alone decides how many bytes are taken.
std::string Utf16z(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int len;
        if (b < 0x80) cp = b, len = 1;
        else if (b < 0xE0) cp = b & 0x1F, len = 2;
        else if (b < 0xF0) cp = b & 0x0F, len = 3;
        else cp = b & 0x07, len = 4;
        for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            // Code points past 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += Le16(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            out += Le16(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out += Le16(static_cast<std::uint16_t>(cp));
        }
    }
    return out + Le16(0);
}

std::string IidMessage() {
    // The explicit size is needed because the bytes contain zeros, at which a plain literal would
    // end.
    return std::string("\x07\x03\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
}

Attribute CodePage(std::uint32_t cp) { return {kMessage, kOemCodepage, Le32(cp) + Le32(0)}; }

}  // namespace mervola::test::tnef
