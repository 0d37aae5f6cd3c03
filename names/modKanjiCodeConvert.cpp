#include "names/modKanjiCodeConvert.h"

#include <algorithm>
#include <cstddef>

#include "platform/Failure.h"

namespace mervola {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

enum class JisMode { SingleByte, DoubleByte, Katakana };

// The byte at i, which a sequence needs: failure 9 past the input's end.
std::uint8_t ByteAt(const std::vector<std::uint8_t>& jis, std::size_t i) {
    if (i >= jis.size()) throw Failure(kFailIndexRange, "incomplete ISO-2022-JP sequence");
    return jis[i];
}

// A byte that does not fit raises failure 6 (only a first byte of 0x9F or
// more, or a second byte far outside 0x21-0x7E, gets there).
std::uint8_t AsByte(int value) {
    if (value > 255) throw Failure(kFailValueRange, "JIS byte pair outside Shift_JIS");
    return static_cast<std::uint8_t>(value);
}

// JIS X 0208 row and cell bytes to the Shift_JIS pair of the same character.
void AppendSjisPair(std::uint8_t j1, std::uint8_t j2, std::vector<std::uint8_t>& out) {
    int s1 = 0;
    int s2 = 0;
    if (j1 % 2 == 1) {
        s1 = (j1 + 1) / 2 + 112;
        s2 = j2 + 31;
    } else {
        s1 = j1 / 2 + 112;
        s2 = j2 + 125;
    }
    if (s1 > 159) s1 += 64;
    if (s2 > 126) s2 += 1;
    const std::uint8_t b1 = AsByte(s1);
    const std::uint8_t b2 = AsByte(s2);
    out.push_back(b1);
    out.push_back(b2);
}

}  // namespace

std::vector<std::uint8_t> JisToSjis(const std::vector<std::uint8_t>& jis) {
    if (jis.empty()) throw Failure(kFailIndexRange, "no ISO-2022-JP bytes");

    std::vector<std::uint8_t> out;
    out.reserve(jis.size());
    JisMode mode = JisMode::SingleByte;
    std::size_t i = 0;
    while (i < jis.size()) {
        const std::uint8_t b = jis[i];
        if (b == kEsc) {
            // Both bytes of the sequence must be there before either is looked at.
            const std::uint8_t e1 = ByteAt(jis, i + 1);
            const std::uint8_t e2 = ByteAt(jis, i + 2);
            if (e1 == '$' && (e2 == 'B' || e2 == '@')) {
                mode = JisMode::DoubleByte;
                i += 3;
            } else if (e1 == '(' && (e2 == 'J' || e2 == 'B')) {
                mode = JisMode::SingleByte;
                i += 3;
            } else if (e1 == '(' && e2 == 'I') {
                mode = JisMode::Katakana;
                i += 3;
            } else {
                // An unknown sequence loses its ESC only; what follows is read in the current mode.
                i += 1;
            }
            continue;
        }
        switch (mode) {
            case JisMode::SingleByte:
                out.push_back(b);
                i += 1;
                break;
            case JisMode::Katakana:
                out.push_back(static_cast<std::uint8_t>(b | 0x80));
                i += 1;
                break;
            case JisMode::DoubleByte:
                // The second byte of a pair is taken as it is, even an ESC.
                AppendSjisPair(b, ByteAt(jis, i + 1), out);
                i += 2;
                break;
        }
    }

    // A zero byte (only single-byte mode can copy one) ends the text.
    out.erase(std::find(out.begin(), out.end(), std::uint8_t{0}), out.end());
    return out;
}

}  // namespace mervola
