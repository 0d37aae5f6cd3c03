// Base64 data decoded sixteen or thirty-two characters at a time with the
// processor's vector instructions, where it has them (SSSE3, AVX2): the bulk
// of every body.
#pragma once

#include <cstddef>
#include <string_view>

namespace mervola {

struct VectorRun {
    std::size_t groups = 0;  // whole groups of four data characters decoded
    bool ended = false;      // the group after them holds a character that is not data
};

// Decodes the leading whole groups of data characters of the standard
// alphabet (the one BuildB64Table makes) from in into out, three bytes for
// four characters, at most `groups` of them. `readable` bytes from in on may be
// read (at least 4 * groups). Where the instructions are missing nothing is
// decoded (ended false): the caller goes on one group at a time. Writes up
// to kBase64BlockSlack bytes past the decoded ones.
VectorRun DecodeBase64Run(const unsigned char* in, std::size_t groups, std::size_t readable,
                          unsigned char* out);

// Bytes that DecodeBase64Run and DecodeBase64SameLines may write past the decoded ones.
inline constexpr std::size_t kBase64BlockSlack = 32;

// The widest line DecodeBase64SameLines takes.
inline constexpr std::size_t kBase64MostSameWidth = 128;

// The lines of a body that follow one like them: `width` data characters each
// (a multiple of four, from 4 to kBase64MostSameWidth) and the same line_end
// ("\r\n", "\n", or "\r" with no LF after it). Decodes as many of them as
// follow one another from in on, at most `most`, reading no more than
// `readable` bytes: 3 * width / 4 bytes a line into out, one line after the
// other. Returns the lines decoded; the next begins after their line ends. A
// line is taken only when it tests whole, so its start never waits for the
// line before to be decoded. Where the instructions are missing none is
// taken: the caller goes on line by line. Writes up to kBase64BlockSlack
// bytes past the decoded ones.
std::size_t DecodeBase64SameLines(const unsigned char* in, std::size_t readable, std::size_t width,
                                  std::string_view line_end, std::size_t most, unsigned char* out);

}  // namespace mervola
