#include "names/EncodedWord.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"
#include "text/Hex.h"
#include "text/TextUtil.h"
#include "names/modKanjiCodeConvert.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"

namespace mervola {

namespace {

constexpr std::string_view kQPrefix = "=?iso-8859-1?q?";
constexpr std::string_view kBPrefix = "=?iso-2022-jp?b?";

// The encoded text of the first word that begins with lower_prefix (any
// letter case) and ends at the first "?=" after the prefix; nothing when the
// prefix or its end is missing. Everything around that word is dropped.
std::optional<std::string> FirstWordText(const std::string& text, std::string_view lower_prefix) {
    const std::size_t p = FindNoCase(text, lower_prefix);
    if (p == std::string::npos) return std::nullopt;
    const std::size_t start = p + lower_prefix.size();
    const std::size_t q = text.find("?=", start);
    if (q == std::string::npos) return std::nullopt;
    return text.substr(start, q - start);
}

// The character that a byte is on its own in CP932. A lead byte, and the
// bytes that are no character of their own (0x80, 0xA0, 0xFD-0xFF), give
// nothing, so that their escape stays as written.
std::optional<std::string> SingleByteChar(unsigned char byte) {
    const bool single = byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
    if (!single) return std::nullopt;
    return cp932::CharOfByte(byte);
}

}  // namespace

std::string DecodeQWord(const std::string& text) {
    const std::optional<std::string> word = FirstWordText(text, kQPrefix);
    if (!word) return text;
    return UnescapeHex(*word);
}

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

std::string DecodeBWord(const std::string& text, const B64Table& table) {
    const std::optional<std::string> word = FirstWordText(text, kBPrefix);
    if (!word) return text;
    std::string name = DecodeBase64Jis(*word, table);
    if (name.empty()) return text;
    return name;
}

std::optional<std::string> Base64Bytes(std::string_view text, const B64Table&) {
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

std::string DecodeBase64Jis(const std::string& text, const B64Table& table) {
    const std::optional<std::string> decoded = Base64Bytes(text, table);
    // Nothing to make a name of: the name stays as written.
    if (!decoded) return {};
    const std::vector<std::uint8_t> bytes(decoded->begin(), decoded->end());
    if (bytes.empty()) return {};

    std::vector<std::uint8_t> sjis;
    try {
        sjis = JisToSjis(bytes);
    } catch (const Failure&) {
        // An incomplete sequence or a pair outside Shift_JIS: no name can be
        // made of it, and the caller keeps the name as written.
        return {};
    }
    const std::string sjis_text(sjis.begin(), sjis.end());
    return cp932::ToUtf8(sjis_text);
}

}  // namespace mervola
