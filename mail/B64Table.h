// The base64 decode table: 0-63 for the digits, 64 for "=", 65 for every other code.
#pragma once

#include <array>
#include <cstdint>

namespace mervola {

using B64Table = std::array<std::uint8_t, 256>;
inline constexpr std::uint8_t kB64Pad = 64;
inline constexpr std::uint8_t kB64Invalid = 65;

void BuildB64Table(B64Table& table);

}  // namespace mervola
