// The body of an entity read piece by piece, up to a delimiter line of any of
// the entity parser's open boundaries (none: to the mail's end): no line is
// ever held whole, yet every line short enough to be a delimiter (or a
// uuencode begin or end line) is handed out whole.
#pragma once

#include <string>
#include <string_view>

#include "mail/MailReader.h"
#include "mail/ScanContext.h"

namespace mervola {

struct BodyChunk {
    std::string_view bytes;     // raw CP932 bytes of (part of) a line
    bool first = false;         // begins a line
    bool last = false;          // ends it; line_end follows
    std::string_view line_end;  // as in the mail; "" unless last
    bool complete = false;      // the whole line: first, and last or the mail's end
};

class BodyLines {
public:
    enum class Step { Data, Delimiter, End };

    explicit BodyLines(ScanContext& ctx) : ctx_(ctx) {}

    // Data: a chunk of a body line. Delimiter: a delimiter or end mark of an
    // open boundary, now in cur_line. End: the mail has ended. Every line is counted.
    Step Next(BodyChunk& chunk);

private:
    ScanContext& ctx_;
    LinePiece piece_;
    std::string held_;  // the start of a line that runs over a block's end
};

// The text of a complete line's bytes (UTF-8).
std::string ChunkText(const BodyChunk& chunk);

}  // namespace mervola
