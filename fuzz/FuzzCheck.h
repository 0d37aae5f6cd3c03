// What the fuzz targets share: a broken invariant stops the program at once,
// so that libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <string_view>

#include "text/Utf8.h"

namespace mervola::fuzz {

// Prints what broke (and the text it broke on) and traps.
inline void Require(bool holds, const char* what, std::string_view text = {}) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s [%.*s]\n", what, static_cast<int>(text.size()),
                 text.data());
    __builtin_trap();
}

// Whether text is well-formed UTF-8 (an encoded U+FFFD counts as well-formed).
inline bool IsUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = utf8::SequenceLength(text, pos);
        if (len == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) return false;
        pos += len;
    }
    return true;
}

}  // namespace mervola::fuzz
