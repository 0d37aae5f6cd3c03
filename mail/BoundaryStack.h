// The boundaries of the multiparts around an entity, outermost first, and
// which of them a line closes or delimits: a delimiter of any enclosing
// multipart ends the entities inside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/DelimiterLine.h"

namespace mervola {

struct DelimiterMatch {
    std::size_t level;  // index into the stack, 0 the outermost
    bool closing;       // the end mark ("--" + boundary + "--")
};

class BoundaryStack {
public:
    bool Empty() const { return open_.empty(); }
    std::size_t Size() const { return open_.size(); }
    void Push(std::string boundary) { open_.push_back(std::move(boundary)); }
    // Closes every level from `level` inwards.
    void PopTo(std::size_t level) {
        if (level < open_.size()) open_.resize(level);
    }

    // The innermost level whose delimiter or end mark line is; padding lets
    // blanks and tabs follow it.
    std::optional<DelimiterMatch> Match(std::string_view line, bool padding) const {
        if (!line.starts_with("--")) return std::nullopt;
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (IsDelimiterLine(line, open_[i], false, padding)) return DelimiterMatch{i, false};
            if (IsDelimiterLine(line, open_[i], true, padding)) return DelimiterMatch{i, true};
        }
        return std::nullopt;
    }

private:
    std::vector<std::string> open_;
};

}  // namespace mervola
