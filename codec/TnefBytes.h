// Little-endian fields of a TNEF stream gathered across the chunks they
// arrive in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mervola::tnef {

inline std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Up to N bytes of a field, taken from the chunks as they come.
template <std::size_t N>
struct Field {
    unsigned char bytes[N] = {};
    std::size_t have = 0;

    // Takes what the field still lacks of need bytes from [p, end); true once
    // it holds them all.
    bool Take(const unsigned char*& p, const unsigned char* end, std::size_t need) {
        while (have < need && p < end) bytes[have++] = *p++;
        return have == need;
    }
    void Clear() { have = 0; }
};

}  // namespace mervola::tnef
