#include "text/VisibleText.h"

namespace mervola {

std::string VisibleControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += '^';
            out += static_cast<char>(byte ^ 0x40);  // 0x1B to '[', 0x7F to '?'
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace mervola
