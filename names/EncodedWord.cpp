#include "names/EncodedWord.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"
#include "text/Hex.h"
#include "platform/Codepage.h"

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

std::optional<std::string> Base64Bytes(std::string_view text) {
    // A byte outside ASCII (of a double-byte character too) is never a digit,
    // so the UTF-8 text is read as bytes.
    std::string bytes(text.size() / 4 * 3 + 3 + kBase64BlockSlack, '\0');
    Base64State group;
    const Base64Step step =
        DecodeBase64(group, text, reinterpret_cast<unsigned char*>(bytes.data()),
                     bytes.size() - kBase64BlockSlack, Base64Other::Stop);
    if (step.stop == Base64Step::Stop::Other) return std::nullopt;
    bytes.resize(step.written);
    return bytes;
}

}  // namespace mervola
