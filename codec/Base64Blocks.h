// Base64 data decoded sixteen or thirty-two characters at a time with the
// processor's vector instructions, where it has them (SSSE3, AVX2): the bulk
// of every body.
#pragma once

#include <cstddef>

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

// Bytes that the vector decoders may write past the decoded ones.
inline constexpr std::size_t kBase64BlockSlack = 32;

}  // namespace mervola
