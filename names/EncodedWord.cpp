#include "names/EncodedWord.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/Hex.h"
#include "platform/Codepage.h"
#include "text/Utf8.h"

namespace mervola {

namespace {

// The character that a byte is on its own in CP932. A lead byte, and the
// bytes that are no character of their own (0x80, 0xA0, 0xFD-0xFF), give
// nothing, so that their escape stays as written.
std::optional<std::string> SingleByteChar(unsigned char byte) {
    const bool single = byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
    if (!single) return std::nullopt;
    return cp932::CharOfByte(byte);
}

}  // namespace

std::string UnescapeHex(const std::string& text) {
    // Each escape is read on its own and what it gives is never read again:
    // "=3D41" gives "=41", and two escapes of one double-byte character stay
    // two characters.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '=' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                if (const auto ch = SingleByteChar(static_cast<unsigned char>(high * 16 + low))) {
                    out += *ch;
                    i += 3;
                    continue;
                }
            }
        }
        out += text[i];
        i += 1;
    }
    return out;
}

std::optional<std::string> Base64Bytes(std::string_view text, const B64Table& table) {
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4 + 1);
    std::uint8_t group[4] = {0, 0, 0, 0};
    int at = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        pos += utf8::SequenceLength(text, pos, &cp);
        // A double-byte character cannot be a base64 digit.
        const std::optional<unsigned char> code = cp932::SingleByteOf(cp);
        if (!code) return std::nullopt;
        const std::uint8_t v = table[*code];
        if (v == kB64Pad) break;
        if (v == kB64Invalid) return std::nullopt;
        group[at] = v;
        switch (at) {
            case 0:
                break;
            case 1:
                bytes.push_back(static_cast<char>(group[0] * 4 + group[1] / 16));
                break;
            case 2:
                bytes.push_back(static_cast<char>((group[1] % 16) * 16 + group[2] / 4));
                break;
            case 3:
                bytes.push_back(static_cast<char>((group[2] % 4) * 64 + group[3]));
                break;
        }
        at = (at + 1) % 4;
    }
    return bytes;
}

}  // namespace mervola
