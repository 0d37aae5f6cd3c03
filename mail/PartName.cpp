#include "mail/PartName.h"

#include "mail/ExtractPart.h"
#include "mail/HeaderParams.h"
#include "mail/HeaderValue.h"
#include "mail/MailReader.h"
#include "names/NameWords.h"
#include "names/ParamName.h"
#include "platform/Failure.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

// The value after "name=" (value holds the text from there on): quoted up to
// the next double quote (an unclosed quote runs to the end), else up to the
// first ";" after its first character. Nothing is trimmed. open: the value
// reached the end without its closing quote, or unquoted, with an encoded
// word's "?=" at the end: the next line may go on with it.
std::string CutNameValue(std::string_view value, bool& open) {
    open = false;
    if (value.empty()) return {};
    if (value[0] == '"') {
        const std::size_t close = value.find('"', 1);
        open = close == std::string_view::npos;
        return std::string(value.substr(1, open ? std::string_view::npos : close - 1));
    }
    const std::size_t semi = value.find(';', 1);
    if (semi != std::string_view::npos) return std::string(value.substr(0, semi));
    open = TrimBlanks(value).ends_with("?=");
    return std::string(value);
}

}  // namespace

void PartNameReader::Decide(const std::string& cut) {
    const std::optional<std::string> decoded = DecodeNameWords(cut, NameRules::Strict);
    // A name that decodes to nothing is no name: a later one may still come.
    if (decoded && decoded->empty()) return;
    name_.named = true;
    if (decoded) name_.text = *decoded;
}

void PartNameReader::FinishFolded() {
    bool open = false;
    const std::string cut = CutNameValue(folded_->value, open);
    folded_.reset();
    Decide(cut);
}

// The same test as CutNameValue's, over the new text only.
bool PartNameReader::Continue(std::string_view text) {
    Folded& f = *folded_;
    if (f.value.size() + text.size() > MailReader::kMaxLine)
        throw Failure(kFailValueRange, "folded name too long");
    f.value += text;
    const bool quoted = f.value[0] == '"';
    const std::size_t end = f.value.find(quoted ? '"' : ';', f.scanned);
    if (end != std::string::npos) return false;
    f.scanned = f.value.size();
    if (quoted) return true;
    const std::size_t last = text.find_last_not_of(" \t");
    if (last != std::string_view::npos) f.text_end = f.value.size() - text.size() + last + 1;
    return f.text_end >= 2 && std::string_view(f.value).substr(f.text_end - 2, 2) == "?=";
}

void PartNameReader::Line(std::string_view text) {
    if (folded_) {
        if (BeginsWithBlank(text)) {
            if (!Continue(text)) FinishFolded();
            return;
        }
        FinishFolded();
    }
    if (name_.named) return;
    const std::size_t p = FindNoCase(text, kName);
    if (p == std::string_view::npos) return;
    const std::string_view value = text.substr(p + kName.size());
    bool open = false;
    const std::string cut = CutNameValue(value, open);
    if (open) {
        const std::size_t last = value.find_last_not_of(" \t");
        folded_ = Folded{std::string(value), 1, last == std::string_view::npos ? 0 : last + 1};
    } else {
        Decide(cut);
    }
}

PartName PartNameReader::Finish() {
    if (folded_) FinishFolded();
    return name_;
}

std::string ReplaceForbidden(std::string name) {
    for (char& c : name)
        if (std::string_view("?*:\"<>|").find(c) != std::string_view::npos) c = '_';
    return name;
}

PartName ParamPartName(const HeaderParams* disposition, const HeaderParams* type) {
    PartName n;
    const std::optional<NameParam> param = ChooseNameParam(disposition, type);
    if (!param) return n;
    const std::optional<std::string> decoded = DecodeNameParam(*param);
    if (decoded && decoded->empty()) return n;
    n.named = true;
    if (decoded) {
        // What is left once the path is cut off must be a name, not the
        // remains of broken syntax (a lone "=" of "?=" or "*="): else the part
        // goes untitled. The forbidden characters that are no path separator
        // are "_" by then, and cut nothing.
        std::string name = ReplaceForbidden(*decoded);
        if (!BareFileName(name).empty() && BareFileName(*decoded) != "=") n.text = std::move(name);
    }
    return n;
}

}  // namespace mervola
