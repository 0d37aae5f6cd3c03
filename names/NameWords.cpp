#include "names/NameWords.h"

#include "codec/QuotedPrintableDecoder.h"
#include "names/Charsets.h"
#include "names/EncodedWord.h"
#include "platform/Charset.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

namespace mervola {

namespace {

constexpr std::string_view kLatin1Label = "iso-8859-1";

// A character of a charset label: printable ASCII but for the characters
// RFC 2047 keeps out of labels ("/" and ":" may stand, as in iso-10646/utf-8).
bool IsLabelChar(char c) {
    if (c <= ' ' || c > '~') return false;
    return std::string_view("()<>@,;\"[]?=").find(c) == std::string_view::npos;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool AllWhite(std::string_view text) {
    for (const char c : text)
        if (!IsWhite(c)) return false;
    return true;
}

struct Word {
    std::string_view label;
    char form = 0;
    std::string_view text;
    std::size_t end = 0;  // just past its "?="
};

enum class Scan { NotAWord, Word, Broken };

// What stands at p, where "=?" begins: "=?" and a label and "?" make the start
// of a word, which must go on with one letter, "?", the text and "?=".
Scan ScanWord(std::string_view s, std::size_t p, Word& w) {
    std::size_t i = p + 2;
    while (i < s.size() && IsLabelChar(s[i])) ++i;
    if (i == p + 2 || i >= s.size() || s[i] != '?') return Scan::NotAWord;
    w.label = s.substr(p + 2, i - p - 2);
    if (i + 2 >= s.size() || s[i + 2] != '?') return Scan::Broken;
    w.form = AsciiLower(s[i + 1]);
    const std::size_t text = i + 3;
    const std::size_t close = s.find("?=", text);
    if (close == std::string_view::npos) return Scan::Broken;
    w.text = s.substr(text, close - text);
    w.end = close + 2;
    return Scan::Word;
}

// Q text to bytes: "=" and two hex digits a byte, "_" a space; any other "="
// stays as it is.
std::optional<std::string> QBytes(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    struct Out {
        std::string bytes;
        void Put(char c) { bytes += c; }
        void Put(std::string_view s) { bytes += s; }
    } out;
    out.bytes.reserve(text.size());
    QpState state;
    DecodeQp(state, text, out, QpText::Word);
    DecodeQpEnd(state, out, QpText::Word);
    return std::move(out.bytes);
}

// Decoded words waiting to be converted: adjacent words of one reading join.
struct Piece {
    enum class Reading { Charset, StrictLatin1Q, Latin1OrCp932 } reading = Reading::Charset;
    CharsetReader charset;
    std::string bytes;  // for StrictLatin1Q the Q text as written

    bool ReadsLike(const Piece& o) const { return reading == o.reading && charset == o.charset; }
};

std::optional<Piece> PieceOf(const Word& w, NameRules rules) {
    if (w.form != 'b' && w.form != 'q') return std::nullopt;
    const bool latin1_label = EqualsNoCase(w.label, kLatin1Label);
    Piece piece;
    if (w.form == 'q' && latin1_label && rules == NameRules::Strict) {
        piece.reading = Piece::Reading::StrictLatin1Q;
        piece.bytes = std::string(w.text);
        return piece;
    }
    std::optional<std::string> bytes =
        w.form == 'b' ? Base64Bytes(w.text) : QBytes(w.text);
    if (!bytes) return std::nullopt;
    piece.bytes = std::move(*bytes);
    if (w.form == 'q' && latin1_label) {
        piece.reading = Piece::Reading::Latin1OrCp932;
        return piece;
    }
    const std::optional<CharsetReader> reader = FindCharset(w.label);
    if (!reader) return std::nullopt;
    piece.charset = *reader;
    return piece;
}

std::optional<std::string> Convert(const Piece& piece) {
    std::optional<std::string> text;
    switch (piece.reading) {
        case Piece::Reading::StrictLatin1Q:
            text = UnescapeHex(piece.bytes);
            break;
        case Piece::Reading::Latin1OrCp932:
            text = Latin1OrCp932(piece.bytes);
            break;
        case Piece::Reading::Charset:
            text = ReadCharset(piece.charset, piece.bytes);
            break;
    }
    // A zero character would cut the file's name short.
    if (text && text->find('\0') != std::string::npos) return std::nullopt;
    return text;
}

// CP932 that a Japanese mailer would write: well-formed, no user-defined or
// Windows-only single-byte characters, and either a byte 0x80-0x9F (a control
// in Latin-1, the lead byte of kana and most kanji in CP932) or nothing beyond
// ASCII but half-width katakana in runs of two or more (one such character
// next to Latin letters is a Latin-1 capital: "Ça" is C7 61).
std::optional<std::string> JapaneseCp932(std::string_view bytes) {
    std::optional<std::string> text = charset::ToUtf8(charset::Charset::Cp932, bytes);
    if (!text) return std::nullopt;
    bool c1_byte = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F) c1_byte = true;
    }
    std::size_t katakana_run = 0;
    bool lone_katakana = false;
    bool other = false;
    for (std::size_t i = 0; i < text->size();) {
        char32_t cp = 0;
        i += utf8::SequenceLength(*text, i, &cp);
        if (cp == 0x80 || (cp >= 0xE000 && cp <= 0xF8FF)) return std::nullopt;
        if (cp >= 0xFF61 && cp <= 0xFF9F) {
            ++katakana_run;
            continue;
        }
        if (katakana_run == 1) lone_katakana = true;
        katakana_run = 0;
        if (cp >= 0x80) other = true;
    }
    if (katakana_run == 1) lone_katakana = true;
    if (c1_byte || (!other && !lone_katakana)) return text;
    return std::nullopt;
}

}  // namespace

std::string Latin1OrCp932(std::string_view bytes) {
    if (std::optional<std::string> japanese = JapaneseCp932(bytes)) return std::move(*japanese);
    return charset::ToUtf8(charset::Charset::Iso8859_1, bytes).value_or(std::string());
}

std::optional<std::string> DecodeNameWords(std::string_view s, NameRules rules) {
    std::string out;
    std::optional<Piece> pending;
    const auto flush = [&]() -> bool {
        if (!pending) return true;
        const std::optional<std::string> text = Convert(*pending);
        pending.reset();
        if (!text) return false;
        out += *text;
        return true;
    };

    std::size_t pos = 0;     // the first character not yet taken
    std::size_t search = 0;  // where the next "=?" is looked for
    for (;;) {
        const std::size_t p = s.find("=?", search);
        if (p == std::string_view::npos) break;
        Word w;
        const Scan scan = ScanWord(s, p, w);
        if (scan == Scan::NotAWord) {
            search = p + 1;
            continue;
        }
        if (scan == Scan::Broken) return std::nullopt;
        std::optional<Piece> piece = PieceOf(w, rules);
        if (!piece) return std::nullopt;

        const std::string_view between = s.substr(pos, p - pos);
        // Blanks between two words only separate them.
        if (!(pending && AllWhite(between))) {
            if (!flush()) return std::nullopt;
            out += between;
        }
        if (pending && pending->ReadsLike(*piece)) {
            pending->bytes += piece->bytes;
        } else {
            if (!flush()) return std::nullopt;
            pending = std::move(piece);
        }
        pos = search = w.end;
    }
    if (!flush()) return std::nullopt;
    out += s.substr(pos);
    return out;
}

}  // namespace mervola
