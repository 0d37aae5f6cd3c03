// The base64 decoder of every user (bodies of both modes, encoded words in
// names): fed bytes in chunks of any size, its open group kept by the caller
// between them. Whole groups go through the vector steps (DecodeBase64Run),
// else two table lookups at a time; the characters around them one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mervola {

// The group begun and not yet complete; it carries over chunks and lines.
struct Base64State {
    std::uint8_t v[4] = {};
    int pos = 0;  // characters of the open group, 0 to 3
};

// What a byte outside the alphabet does: stop the decoder before it (the
// caller decides what it means), or be skipped and counted, as RFC 2045 reads
// base64, byte by byte.
enum class Base64Other { Stop, Skip };

struct Base64Step {
    enum class Stop {
        Input,  // every byte was taken
        Room,   // the room is full: give more and feed the rest
        Pad,    // at a "=", not taken
        Other,  // at a byte outside the alphabet, not taken (Base64Other::Stop)
    };
    Stop stop = Stop::Input;
    std::size_t used = 0;     // bytes of the input taken
    std::size_t written = 0;  // bytes written to out
    std::size_t skipped = 0;  // bytes skipped (Base64Other::Skip)
};

// Decodes in into out, at most `room` bytes. Each character after the first
// of a group gives its byte at once, so a group cut short still gives what it
// holds. out must have room + kBase64BlockSlack writable bytes: the vector
// steps write past the decoded ones.
Base64Step DecodeBase64(Base64State& state, std::string_view in, unsigned char* out,
                        std::size_t room, Base64Other other);

// At most `groups` whole groups of data characters from in into out, up to the
// first group holding any other character; returns the groups decoded.
// `readable` bytes from in on may be read (at least 4 * groups); writes up to
// kBase64BlockSlack bytes past the decoded ones. For callers that find their
// own line ends in the bulk of a body.
std::size_t DecodeBase64Groups(const unsigned char* in, std::size_t groups, std::size_t readable,
                               unsigned char* out);

}  // namespace mervola
