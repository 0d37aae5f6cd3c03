/*
 * Maps a byte that is a CP932 character on its own to its code point and back. Both directions
 * cover 0x00-0x80, 0xA0-0xDF and 0xFD-0xFF, so a change to one needs the same change in the other.
 */
#include "platform/Codepage.h"

#include "text/Cp932Bytes.h"
#include "text/Utf8.h"

namespace mervola::cp932 {

namespace {

// Windows maps five single bytes beyond ASCII and half-width katakana:
// 0x80 to U+0080, 0xA0 to U+F8F0, 0xFD-0xFF to U+F8F1-U+F8F3.
constexpr char32_t kCharOfA0 = 0xF8F0;
constexpr char32_t kCharOfFd = 0xF8F1;
constexpr char32_t kFirstKatakana = 0xFF61;  // byte 0xA1

}  // namespace

std::optional<unsigned char> SingleByteOf(char32_t code_point) {
    if (code_point <= 0x80) return static_cast<unsigned char>(code_point);
    // The run ends at U+FF9F, byte 0xDF.
    if (code_point >= kFirstKatakana && code_point <= kFirstKatakana + (0xDF - 0xA1))
        return static_cast<unsigned char>(0xA1 + (code_point - kFirstKatakana));
    if (code_point == kCharOfA0) return 0xA0;
    if (code_point >= kCharOfFd && code_point <= kCharOfFd + 2)
        return static_cast<unsigned char>(0xFD + (code_point - kCharOfFd));
    return std::nullopt;
}

std::optional<std::string> CharOfByte(unsigned char byte) {
    if (IsLeadByte(byte)) return std::nullopt;
    char32_t cp;
    if (byte <= 0x80) {
        cp = byte;
    } else if (byte == 0xA0) {
        cp = kCharOfA0;
    } else if (byte >= 0xFD) {
        cp = kCharOfFd + (byte - 0xFD);
    } else {
        // With lead bytes already turned away, only 0xA1-0xDF gets here: 0xB1 is 16 past the first
        // and gives U+FF71.
        cp = kFirstKatakana + (byte - 0xA1);
    }
    std::string text;
    utf8::Append(text, cp);
    return text;
}

}  // namespace mervola::cp932
