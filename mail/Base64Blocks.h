// Base64 data decoded sixteen characters at a time with the processor's
// vector instructions, where it has them (SSSE3): the bulk of every body.
#pragma once

#include <cstddef>

namespace mervola {

// Decodes up to `blocks` blocks of sixteen data characters of the standard
// alphabet (the one BuildB64Table makes) from in into out, three bytes for
// four characters; stops before the first block that holds any other
// character, "=" included. Writes up to four bytes past the decoded ones.
// Returns the number of blocks decoded (0 where the instructions are missing).
std::size_t DecodeBase64Blocks(const unsigned char* in, std::size_t blocks, unsigned char* out);

// Bytes that DecodeBase64Blocks may write past the decoded ones.
inline constexpr std::size_t kBase64BlockSlack = 4;

}  // namespace mervola
