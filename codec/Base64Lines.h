// The bulk of a base64 body: lines of whole groups of data characters, each up
// to a CR or LF, found and decoded in one pass over a block of the mail. Such
// a line holds no "-" and so no delimiter, no pad and no byte to skip.
#pragma once

#include <cstddef>

namespace mervola {

struct Base64LineRun {
    std::size_t decoded = 0;    // bytes written into out
    std::size_t lines = 0;      // lines taken, each with its line end
    std::size_t last = 0;       // where the last line taken begins
    std::size_t last_size = 0;  // its characters, without its line end
    // The leading whole groups of the line the run stopped in, decoded into
    // out right after `decoded` (three bytes a group); that line is not taken.
    std::size_t head_groups = 0;
};

// As many such lines as follow one another from in on within size bytes and
// whose bytes fit in room, decoded into out, which has room +
// kBase64BlockSlack writable bytes. A line is taken with its line end; one
// whose CR ends the bytes is taken last (whether a LF follows is not known
// here). None taken, and nothing meant written, when the first is not one.
Base64LineRun DecodeBase64Lines(const unsigned char* in, std::size_t size, unsigned char* out,
                                std::size_t room);

}  // namespace mervola
