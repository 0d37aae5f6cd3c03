/*
 * Chooses between UTF-8 and CP932 for raw name bytes by trying in turn: the bytes as they are,
 * then without a character cut at the end, and CP932 for what fails both tests.
 */
#include "names/RawName.h"

#include "platform/Codepage.h"
#include "text/Utf8.h"

namespace mervola {

bool IsMultiByteUtf8(std::string_view bytes) {
    bool multi = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = utf8::SequenceLength(bytes, i);
        if (len == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
        if (len > 1) multi = true;
        i += len;
    }
    return multi;
}

std::string_view WithoutCutCharacter(std::string_view bytes) {
    // The last lead byte, within the longest sequence's reach.
    std::size_t lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4) {
        const auto b = static_cast<unsigned char>(bytes[--lead]);
        if (b < 0x80 || b > 0xBF) break;
    }
    if (lead == bytes.size()) return bytes;
    const auto b = static_cast<unsigned char>(bytes[lead]);
    // E3 81 at the end needs three bytes and has two, so both go; a length of 0 (no valid lead
    // byte) leaves the bytes alone.
    const std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                          : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (len == 0 || bytes.size() - lead >= len) return bytes;
    return bytes.substr(0, lead);
}

std::string ReadRawName(std::string_view bytes) {
    if (IsMultiByteUtf8(bytes)) return std::string(bytes);
    // A mailer that cut the name at a byte count: the characters before the cut.
    const std::string_view whole = WithoutCutCharacter(bytes);
    // "a" followed by E3 81 leaves only ASCII, which is no evidence of UTF-8, so all three bytes
    // are read as CP932.
    if (whole.size() < bytes.size() && IsMultiByteUtf8(whole)) return std::string(whole);
    return cp932::ToUtf8(bytes);
}

}  // namespace mervola
