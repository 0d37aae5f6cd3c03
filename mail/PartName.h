// The name of a part as its headers give it.
//
// Strict (PartNameReader, fed one header line at a time): the first "name="
// value of any header line (filename= included), cut as it always was,
// unfolded when it runs on over the next lines (an open double quote, or an
// encoded word's "?=" at the end of the line), then every encoded word decoded
// in its own charset. Extended (ParamPartName): from the Content-Disposition
// and Content-Type parameters as the entity header has parsed them, the
// disposition's filename first, raw 8-bit names read as UTF-8 where they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "mail/HeaderParams.h"

namespace mervola {

struct PartName {
    bool named = false;  // a name was given (first name wins)
    std::string text;    // the decoded name; empty when it could not be decoded (untitled)
};

class PartNameReader {
public:
    // The text (UTF-8) of one header line of the part. Throws
    // Failure(kFailValueRange) when a folded name grows past the bound of a line.
    void Line(std::string_view text);

    // At the end of the part's headers.
    PartName Finish();

private:
    void Decide(const std::string& cut);
    void FinishFolded();

    // A value that runs on over the next lines, from after "name=".
    // Each line is looked at once: scanned is how far the value was searched
    // for its end, text_end where it ends without its trailing blanks.
    struct Folded {
        std::string value;
        std::size_t scanned = 1;
        std::size_t text_end = 0;
    };
    // Takes the next line's text into the folded value; whether it is still open.
    bool Continue(std::string_view text);

    PartName name_;
    std::optional<Folded> folded_;
};

// Extended: the name of a part whose headers gave these (either may be missing).
PartName ParamPartName(const HeaderParams* disposition, const HeaderParams* type);

// Extended: a name as a sender wrote it, the characters Windows forbids that
// are no path separator ("?" of a question, ":" of a time) made "_", so that
// they neither cut the name nor are refused as a file's name.
std::string ReplaceForbidden(std::string name);

}  // namespace mervola
