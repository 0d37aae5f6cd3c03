// The lines of a base64 body that follow one like them, decoded in vector
// steps: mailers write a body's lines all alike, and a line is tested whole
// against the one before, so that where the next line begins never waits for
// this one to be decoded.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace mervola {

// The widest line these decoders take.
inline constexpr std::size_t kBase64MostSameWidth = 128;

// Lines of `width` data characters each (a multiple of four, from 4 to
// kBase64MostSameWidth) and the same line_end ("\r\n", "\n", or "\r" with no
// LF after it): decodes as many of them as follow one another from in on, at
// most `most`, reading no more than `readable` bytes: 3 * width / 4 bytes a
// line into out, one line after the other. Returns the lines decoded; the
// next begins after their line ends. Where the instructions are missing none
// is taken: the caller goes on line by line. Writes up to kBase64BlockSlack
// bytes past the decoded ones.
std::size_t DecodeBase64SameLines(const unsigned char* in, std::size_t readable, std::size_t width,
                                  std::string_view line_end, std::size_t most, unsigned char* out);

// Every way of this processor to decode such lines (none without the vector
// instructions), the one DecodeBase64SameLines takes first: for tests, which
// try each.
using Base64SameLinesDecoder = std::size_t (*)(const unsigned char*, std::size_t, std::size_t,
                                               std::string_view, std::size_t, unsigned char*);
std::span<const Base64SameLinesDecoder> Base64SameLinesDecoders();

}  // namespace mervola
