// The name of a part as its header lines give it, fed one line at a time.
//
// Strict: the first "name=" value of any header line (filename= included),
// cut as it always was, unfolded when it runs on over the next lines (an open
// double quote, or an encoded word's "?=" at the end of the line), then every
// encoded word decoded in its own charset. Extended: the Content-Disposition
// and Content-Type headers parsed as RFC 2045 and RFC 2231 have them, the
// disposition's filename first, raw 8-bit names read as UTF-8 where they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervola {

class PartNameReader {
public:
    explicit PartNameReader(bool extended) : extended_(extended) {}

    // One header line of the part: its text (UTF-8) and its bytes as the mail
    // holds them. Throws Failure(kFailValueRange) when a folded name grows
    // past the bound of a line.
    void Line(std::string_view text, std::string_view raw);

    struct Name {
        bool named = false;        // a name was given (first name wins)
        bool undecodable = false;  // ... but could not be decoded: the part goes untitled
        std::string text;          // the decoded name
    };
    // At the end of the part's headers.
    Name Finish();

private:
    void Decide(const std::string& cut);
    void FinishFolded();
    Name FromHeaders() const;

    // Strict: a value that runs on over the next lines, from after "name=".
    // Each line is looked at once: scanned is how far the value was searched
    // for its end, text_end where it ends without its trailing blanks.
    struct Folded {
        std::string value;
        std::size_t scanned = 1;
        std::size_t text_end = 0;
    };
    // Takes the next line's text into the folded value; whether it is still open.
    bool Continue(std::string_view text);

    bool extended_;
    Name name_;
    std::optional<Folded> folded_;
    // Extended: the raw header fields, unfolded.
    std::vector<std::string> fields_;
};

}  // namespace mervola
