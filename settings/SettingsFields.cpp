/*
 * Cuts settings text into fields in one pass, with a single position that the helpers move or look
 * ahead from. Each round takes one field, plain or quoted, and then steps over its line end, so an
 * empty line gives an empty field while a line end closing the text adds none.
 */
#include "settings/SettingsFields.h"

namespace mervola {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Moves pos past the line end at pos (CR LF counting as one).
void SkipLineEnd(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return;
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
}

std::size_t LineEndFrom(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !IsLineEnd(text[pos])) ++pos;
    return pos;
}

}  // namespace

std::vector<std::string> SettingsFields(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos < text.size() && text[pos] == '"') {
            const std::size_t close = text.find('"', pos + 1);
            // Without a closing quote the field runs to the end of the text, and a quoted field
            // may hold line ends, as the search for the quote passes over them.
            const std::size_t stop = close == std::string_view::npos ? text.size() : close;
            fields.emplace_back(text.substr(pos + 1, stop - pos - 1));
            pos = LineEndFrom(text, stop);
        } else {
            const std::size_t end = LineEndFrom(text, pos);
            fields.emplace_back(text.substr(pos, end - pos));
            pos = end;
        }
        SkipLineEnd(text, pos);
    }
    return fields;
}

}  // namespace mervola
