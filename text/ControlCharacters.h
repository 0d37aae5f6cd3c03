// Characters that act instead of showing: C1 controls (a terminal takes
// U+009B as CSI) and the bidirectional controls (U+202E turns
// "invoice<RLO>txt.exe" into what reads as a .txt file).
#pragma once

namespace mervola {

inline bool IsC1Control(char32_t cp) { return cp >= 0x80 && cp <= 0x9F; }

inline bool IsBidiControl(char32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace mervola
