// Base64 text for test mails: standard alphabet, padded, cut into lines.
#pragma once

#include <string>
#include <vector>

namespace mervola::test {

std::string Base64(const std::string& bytes);
// The base64 text of bytes in lines of width characters (the last may be shorter).
std::vector<std::string> Base64Lines(const std::string& bytes, std::size_t width = 76);

// count bytes of a fixed pseudo-random sequence (the same on every platform).
std::string NoiseBytes(std::size_t count, unsigned seed = 1);

}  // namespace mervola::test
