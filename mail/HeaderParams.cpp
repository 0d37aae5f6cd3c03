#include "mail/HeaderParams.h"

#include <map>

#include "names/EncodedWord.h"
#include "names/RawName.h"
#include "text/Cp932Bytes.h"
#include "text/Hex.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Reader {
public:
    explicit Reader(std::string_view raw) : s_(raw), cp932_(!IsMultiByteUtf8(raw)) {}

    bool AtEnd() const { return i_ >= s_.size(); }
    char Peek() const { return s_[i_]; }
    void Skip() { ++i_; }

    // Blanks, line ends and comments.
    void SkipCfws() {
        while (!AtEnd()) {
            if (IsWhite(Peek())) {
                ++i_;
            } else if (Peek() == '(') {
                SkipComment();
            } else {
                break;
            }
        }
    }

    // Up to the next ";" (or "=" when stop_at_equals), comments dropped, blanks trimmed.
    std::string Token(bool stop_at_equals) {
        std::string out;
        while (!AtEnd() && Peek() != ';' && !(stop_at_equals && Peek() == '=')) {
            if (Peek() == '(') {
                SkipComment();
                out += ' ';
            } else {
                out += s_[i_++];
            }
        }
        return std::string(TrimWhite(out));
    }

    // A quoted string, the opening quote at the reader. A backslash quotes
    // only a quote or a backslash: old mailers write Windows paths unescaped
    // ("C:\TEMP\a.png").
    std::string Quoted() {
        std::string out;
        ++i_;
        while (!AtEnd() && Peek() != '"') {
            if (TakePair(out)) continue;
            if (Peek() == '\\' && i_ + 1 < s_.size() && (s_[i_ + 1] == '"' || s_[i_ + 1] == '\\'))
                ++i_;
            out += s_[i_++];
        }
        if (!AtEnd()) ++i_;  // the closing quote
        return out;
    }

    // A doubled opening quote with text right after it (""name.txt"): the
    // first quote is one too many.
    bool ExtraQuote() const {
        if (i_ + 2 >= s_.size() || s_[i_] != '"' || s_[i_ + 1] != '"') return false;
        const char after = s_[i_ + 2];
        return !IsWhite(after) && after != ';' && after != '(';
    }

    // An unquoted value up to the next ";": blanks around it and a comment
    // that ends it are dropped; a "(" inside the value is part of it. A quote
    // at its end whose opening quote is missing (name.txt") is dropped.
    std::string Unquoted() {
        const std::size_t start = i_;
        while (!AtEnd() && Peek() != ';') ++i_;
        std::string_view value = s_.substr(start, i_ - start);
        for (;;) {
            value = TrimWhite(value);
            if (value.empty() || value.back() != ')') break;
            const std::size_t open = TrailingCommentStart(value);
            if (open == std::string_view::npos) break;
            value = value.substr(0, open);
        }
        if (value.ends_with('"') && value.find('"') == value.size() - 1)
            value = TrimWhite(value.substr(0, value.size() - 1));
        return std::string(value);
    }

    void SkipToSemicolon() {
        while (!AtEnd() && Peek() != ';') {
            if (Peek() == '"') {
                Quoted();
            } else if (Peek() == '(') {
                SkipComment();
            } else {
                ++i_;
            }
        }
    }

private:
    static std::string_view TrimWhite(std::string_view v) {
        while (!v.empty() && IsWhite(v.front())) v.remove_prefix(1);
        while (!v.empty() && IsWhite(v.back())) v.remove_suffix(1);
        return v;
    }

    // Where the comment that closes value begins, when a blank (or nothing)
    // stands before its "(": "x.pdf (note)" gives 6, "x (1).pdf" nothing.
    static std::size_t TrailingCommentStart(std::string_view value) {
        int depth = 0;
        for (std::size_t k = value.size(); k-- > 0;) {
            if (value[k] == ')') ++depth;
            if (value[k] == '(' && --depth == 0)
                return (k == 0 || IsWhite(value[k - 1])) ? k : std::string_view::npos;
        }
        return std::string_view::npos;
    }

    // A CP932 double-byte character copied whole, so that its second byte is
    // never read as a backslash or a quote.
    bool TakePair(std::string& out) {
        if (!cp932_ || i_ + 1 >= s_.size()) return false;
        if (!cp932::IsLeadByte(static_cast<unsigned char>(s_[i_])) ||
            !cp932::IsTrailByte(static_cast<unsigned char>(s_[i_ + 1])))
            return false;
        out += s_.substr(i_, 2);
        i_ += 2;
        return true;
    }

    void SkipComment() {
        int depth = 0;
        std::string ignored;
        while (!AtEnd()) {
            if (TakePair(ignored)) continue;
            const char c = s_[i_++];
            if (c == '\\') {
                if (!AtEnd()) ++i_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return;
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    bool cp932_;
};

// "%" and two hex digits a byte; any other "%" stays.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// charset'language'bytes: the charset when both quotes are there.
void SplitCharset(std::string_view value, NameParam& out, std::string_view& rest) {
    const std::size_t q1 = value.find('\'');
    const std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('\'', q1 + 1);
    if (q2 == std::string_view::npos) {
        rest = value;
        return;
    }
    if (q1 > 0) out.charset = std::string(value.substr(0, q1));
    rest = value.substr(q2 + 1);
}

// The section number of "name*N" or "name*N*" (rest is what follows "name*").
std::optional<int> SectionNumber(std::string_view rest, bool& encoded) {
    encoded = !rest.empty() && rest.back() == '*';
    if (encoded) rest.remove_suffix(1);
    if (rest.empty() || rest.size() > 4) return std::nullopt;
    int n = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

HeaderParams ParseHeaderParams(std::string_view raw) {
    HeaderParams h;
    Reader r(raw);
    r.SkipCfws();
    h.value = r.Token(false);
    while (!r.AtEnd()) {
        r.Skip();  // the ";"
        r.SkipCfws();
        if (r.AtEnd()) break;
        HeaderParam p;
        p.name = AsciiLower(r.Token(true));
        if (r.AtEnd() || r.Peek() != '=') continue;  // a parameter without a value
        r.Skip();
        r.SkipCfws();
        if (!r.AtEnd() && r.Peek() == '"') {
            if (r.ExtraQuote()) r.Skip();
            p.value = r.Quoted();
            r.SkipToSemicolon();
        } else {
            p.value = r.Unquoted();
        }
        if (!p.name.empty()) h.params.push_back(std::move(p));
    }
    return h;
}

std::optional<NameParam> FindNameParam(const HeaderParams& header, std::string_view lower_name) {
    const std::string star = std::string(lower_name) + "*";
    for (const HeaderParam& p : header.params) {
        if (p.name != star) continue;
        NameParam out;
        out.extended = true;
        std::string_view rest;
        SplitCharset(p.value, out, rest);
        out.bytes = PercentDecoded(rest);
        return out;
    }

    struct Section {
        bool encoded;
        std::string_view value;
    };
    std::map<int, Section> sections;
    for (const HeaderParam& p : header.params) {
        if (p.name.size() <= star.size() || p.name.compare(0, star.size(), star) != 0) continue;
        bool encoded = false;
        const std::optional<int> n = SectionNumber(std::string_view(p.name).substr(star.size()), encoded);
        if (n) sections.try_emplace(*n, Section{encoded, p.value});
    }
    if (!sections.empty()) {
        NameParam out;
        out.extended = true;
        for (const auto& [n, section] : sections) {
            std::string_view value = section.value;
            if (!section.encoded) {
                out.bytes += value;
                continue;
            }
            if (n == sections.begin()->first) SplitCharset(section.value, out, value);
            out.bytes += PercentDecoded(value);
        }
        return out;
    }

    for (const HeaderParam& p : header.params)
        if (p.name == lower_name) return NameParam{p.value, false, std::nullopt};
    return std::nullopt;
}

std::optional<NameParam> ChooseNameParam(const HeaderParams* disposition, const HeaderParams* type) {
    const std::pair<const HeaderParams*, std::string_view> order[] = {
        {disposition, "filename"}, {type, "name"}, {disposition, "name"}, {type, "filename"}};
    for (const auto& [header, name] : order) {
        if (!header) continue;
        if (std::optional<NameParam> found = FindNameParam(*header, name)) return found;
    }
    return std::nullopt;
}

}  // namespace mervola
