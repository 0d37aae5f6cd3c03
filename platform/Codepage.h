// Conversion between the Japanese system code page (CP932) and the UTF-8 texts
// used inside. Mail files are CP932 on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervola::cp932 {

// CP932 bytes to UTF-8, as Windows decodes them; never fails. 0x80, 0xA0 and
// 0xFD-0xFF give U+0080, U+F8F0-U+F8F2... (as Windows maps them); a lead byte
// with a possible trail byte is one character (U+FFFD when unassigned); a lone
// lead byte is U+FFFD and decoding goes on at the next byte.
std::string ToUtf8(std::string_view bytes);

// UTF-8 to CP932 bytes. A character CP932 lacks becomes "?" and clears *exact.
std::string FromUtf8(std::string_view utf8, bool* exact = nullptr);

// The CP932 byte of a code point that is a single-byte character
// (0x00-0x7F, 0xA1-0xDF and the five extra single bytes), or nothing.
std::optional<unsigned char> SingleByteOf(char32_t code_point);

// The UTF-8 text of the character that one byte is on its own, or nothing for
// a lead byte of a double-byte character.
std::optional<std::string> CharOfByte(unsigned char byte);

}  // namespace mervola::cp932

namespace mervola::local_text {

// The platform's text encoding for the log and the settings file: CP932 on
// Windows, UTF-8 on Linux.
std::string Encode(std::string_view utf8);
std::string Decode(std::string_view bytes);

}  // namespace mervola::local_text
