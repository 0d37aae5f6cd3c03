/*
 * Walks the text one code point at a time and copies it out, swapping C0, DEL and C1 controls for
 * printable ASCII.
 */
#include "text/VisibleText.h"

#include "text/ControlCharacters.h"
#include "text/Utf8.h"

namespace mervola {

std::string VisibleControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = utf8::SequenceLength(text, i, &cp);
        const auto byte = static_cast<unsigned char>(text[i]);
        if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
            out += '^';
            out += static_cast<char>(byte ^ 0x40);  // 0x1B to '[', 0x7F to '?'
        } else if (IsC1Control(cp)) {
            out += "M-^";
            out += static_cast<char>((cp - 0x80) ^ 0x40);  // U+009B to "M-^["
        } else {
            // Copies the source bytes, not cp: a stray byte 0x9B decodes to U+FFFD, misses the C1
            // branch and stays as it was.
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace mervola
