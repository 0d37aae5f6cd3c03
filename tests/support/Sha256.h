// SHA-256 of a byte string, as lower-case hex (for round-trip checks against
// digests computed elsewhere).
#pragma once

#include <string>

namespace mervola::test {

std::string Sha256Hex(const std::string& bytes);

}  // namespace mervola::test
