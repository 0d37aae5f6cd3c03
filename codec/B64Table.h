// The base64 decode table: 0-63 for the digits, 64 for "=", 65 for every other
// code. It is made once, at compile time, so no decoder can see it unbuilt.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mervola {

using B64Table = std::array<std::uint8_t, 256>;
inline constexpr std::uint8_t kB64Pad = 64;
inline constexpr std::uint8_t kB64Invalid = 65;

constexpr void BuildB64Table(B64Table& table) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    table.fill(kB64Invalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
}

inline constexpr B64Table kB64Table = [] {
    B64Table t{};
    BuildB64Table(t);
    return t;
}();

}  // namespace mervola
