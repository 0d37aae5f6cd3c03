// The decoder of uuencode lines, fed a line in chunks of any size, its state
// kept by the caller: the first character of a line gives its byte count,
// then four characters make three bytes. Out is any sink with Put(char).
#pragma once

#include <string_view>

namespace mervola {

struct UuState {
    int need = 0;  // bytes the line still gives
    int pos = 0;   // characters of the open group
    unsigned char g[4] = {};
};

namespace uu_detail {

inline unsigned char Value(char c) {
    return static_cast<unsigned char>((static_cast<unsigned char>(c) - 0x20) & 0x3F);
}

template <class Out>
void Group(UuState& s, Out& out) {
    const unsigned char b[3] = {static_cast<unsigned char>(s.g[0] << 2 | s.g[1] >> 4),
                                static_cast<unsigned char>(s.g[1] << 4 | s.g[2] >> 2),
                                static_cast<unsigned char>(s.g[2] << 6 | s.g[3])};
    for (int k = 0; k < 3 && s.need > 0; ++k, --s.need) out.Put(static_cast<char>(b[k]));
    s.pos = 0;
}

}  // namespace uu_detail

// The line has ended. A line cut short (trailing blanks dropped by a mailer):
// its last group ends in zeros.
template <class Out>
void DecodeUuLineEnd(UuState& s, Out& out) {
    if (s.need > 0 && s.pos > 0) {
        while (s.pos < 4) s.g[s.pos++] = 0;
        uu_detail::Group(s, out);
    }
    s.need = 0;
    s.pos = 0;
}

// A chunk of a line; line_start: the chunk begins the line (the one before,
// if not ended yet, ends here).
template <class Out>
void DecodeUu(UuState& s, std::string_view bytes, bool line_start, Out& out) {
    std::size_t i = 0;
    if (line_start) {
        DecodeUuLineEnd(s, out);
        if (bytes.empty()) return;
        s.need = uu_detail::Value(bytes[0]);
        i = 1;
    }
    for (; i < bytes.size() && s.need > 0; ++i) {
        s.g[s.pos++] = uu_detail::Value(bytes[i]);
        if (s.pos == 4) uu_detail::Group(s, out);
    }
}

}  // namespace mervola
