// The quoted-printable decoder of bodies (RFC 2045) and of the Q words of
// names (RFC 2047), fed bytes in chunks of any size, its state kept by the
// caller. Out is any sink with Put(char) and Put(std::string_view).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Hex.h"

namespace mervola {

// Body: "=" at the end of a line joins it to the next (blanks after the "="
// too), blanks at the end of a line are dropped. Word: "_" is a space, blanks
// are text, there are no line ends. In both "=XY" is a byte and any other "="
// stays as written.
enum class QpText { Body, Word };

struct QpState {
    enum class At { Text, Equals, Hex };
    At at = At::Text;
    char hex = 0;        // the first digit after "="
    std::string blanks;  // Body: held until something follows on the line
};

namespace qp_detail {

// Blanks held before they are written at once: a bound on the state.
inline constexpr std::size_t kMaxBlanks = 4096;

template <class Out>
void Literal(QpState& s, Out& out) {
    out.Put('=');
    out.Put(s.hex);
}

template <class Out>
void Byte(QpState& s, char c, Out& out, QpText text) {
    switch (s.at) {
        case QpState::At::Text:
            if (text == QpText::Body && (c == ' ' || c == '\t')) {
                if (s.blanks.size() == kMaxBlanks) {
                    out.Put(std::string_view(s.blanks));
                    s.blanks.clear();
                }
                s.blanks += c;
                return;
            }
            if (!s.blanks.empty()) {
                out.Put(std::string_view(s.blanks));
                s.blanks.clear();
            }
            if (c == '=') {
                s.at = QpState::At::Equals;
            } else {
                out.Put(text == QpText::Word && c == '_' ? ' ' : c);
            }
            return;
        case QpState::At::Equals:
            // "=" then padding: still a soft break.
            if (text == QpText::Body && (c == ' ' || c == '\t')) return;
            if (HexValue(c) >= 0) {
                s.hex = c;
                s.at = QpState::At::Hex;
                return;
            }
            out.Put('=');
            s.at = QpState::At::Text;
            Byte(s, c, out, text);
            return;
        case QpState::At::Hex:
            s.at = QpState::At::Text;
            if (HexValue(c) >= 0) {
                out.Put(static_cast<char>(HexValue(s.hex) * 16 + HexValue(c)));
                return;
            }
            Literal(s, out);
            Byte(s, c, out, text);
            return;
    }
}

}  // namespace qp_detail

template <class Out>
void DecodeQp(QpState& s, std::string_view bytes, Out& out, QpText text) {
    for (const char c : bytes) qp_detail::Byte(s, c, out, text);
}

// Body: the line has ended; true when its line end is a hard one (to be written).
template <class Out>
bool DecodeQpLineEnd(QpState& s, Out& out) {
    const bool soft = s.at == QpState::At::Equals;
    if (s.at == QpState::At::Hex) qp_detail::Literal(s, out);
    s.blanks.clear();
    s.at = QpState::At::Text;
    return !soft;
}

// The text has ended (a body within a line, a word): what is held open ends.
template <class Out>
void DecodeQpEnd(QpState& s, Out& out, QpText text) {
    if (s.at == QpState::At::Hex) qp_detail::Literal(s, out);
    if (s.at == QpState::At::Equals && text == QpText::Word) out.Put('=');
    s.blanks.clear();
    s.at = QpState::At::Text;
}

}  // namespace mervola
