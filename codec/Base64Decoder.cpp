#include "codec/Base64Decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "codec/B64Table.h"
#include "codec/Base64Blocks.h"

namespace mervola {

namespace {

// kB64Table spread over the four places of a group: for a character at place
// k, its value already moved to its bits of the group's three bytes, packed
// first byte lowest; kNotData for every character that is not a data
// character. OR-ing four entries gives a whole group, and one test tells
// whether all four were data: still one lookup per character.
class GroupTables {
public:
    static constexpr std::uint32_t kNotData = 0xFF000000u;

    constexpr explicit GroupTables(const B64Table& table) : at{} {
        for (int c = 0; c < 256; ++c) {
            const std::uint32_t v = table[c];
            if (v > 63) {
                for (auto& place : at) place[c] = kNotData;
                continue;
            }
            at[0][c] = v << 2;                         // byte 0, bits 7-2
            at[1][c] = v >> 4 | (v & 15) << 12;        // byte 0 bits 1-0, byte 1 bits 7-4
            at[2][c] = (v >> 2) << 8 | (v & 3) << 22;  // byte 1 bits 3-0, byte 2 bits 7-6
            at[3][c] = v << 16;                        // byte 2, bits 5-0
        }
    }

    std::uint32_t Group(const unsigned char* q) const {
        return at[0][q[0]] | at[1][q[1]] | at[2][q[2]] | at[3][q[3]];
    }

    std::uint32_t at[4][256];
};

inline constexpr GroupTables kGroupTables(kB64Table);

// Writes the three bytes of a packed group (and, on little-endian machines,
// one spare byte after them, which the next write covers).
inline void StoreGroup(unsigned char* w, std::uint32_t x) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(w, &x, 4);
    } else {
        w[0] = static_cast<unsigned char>(x);
        w[1] = static_cast<unsigned char>(x >> 8);
        w[2] = static_cast<unsigned char>(x >> 16);
    }
}

}  // namespace

std::size_t DecodeBase64Groups(const unsigned char* q, std::size_t groups, std::size_t readable,
                               unsigned char* w) {
    // Vector steps where the processor has them; else two groups per step
    // (independent chains), then the last one.
    const VectorRun run = DecodeBase64Run(q, groups, readable, w);
    std::size_t k = run.groups;
    if (run.ended || k == groups) return k;
    q += 4 * k;
    w += 3 * k;
    const GroupTables& fast = kGroupTables;
    for (; k + 2 <= groups; k += 2, q += 8, w += 6) {
        const std::uint32_t x0 = fast.Group(q);
        const std::uint32_t x1 = fast.Group(q + 4);
        if ((x0 | x1) & GroupTables::kNotData) break;
        StoreGroup(w, x0);
        StoreGroup(w + 3, x1);
    }
    for (; k < groups; ++k, q += 4, w += 3) {
        const std::uint32_t x = fast.Group(q);
        if (x & GroupTables::kNotData) break;
        StoreGroup(w, x);
    }
    return k;
}

Base64Step DecodeBase64(Base64State& g, std::string_view in, unsigned char* out,
                        std::size_t room, Base64Other other) {
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    Base64Step step;
    std::size_t i = 0;
    std::size_t m = 0;
    const auto done = [&](Base64Step::Stop stop) {
        step.stop = stop;
        step.used = i;
        step.written = m;
        return step;
    };
    for (;;) {
        // Whole groups at once while no group is open.
        while (g.pos == 0 && n - i >= 4 && room - m >= 3) {
            const std::size_t groups = std::min((n - i) / 4, (room - m) / 3);
            const std::size_t k = DecodeBase64Groups(p + i, groups, n - i, out + m);
            i += 4 * k;
            m += 3 * k;
            if (k < groups) break;  // a character that is not data: one by one below
        }
        if (i == n) return done(Base64Step::Stop::Input);
        if (m == room) return done(Base64Step::Stop::Room);
        const std::uint8_t v = kB64Table[p[i]];
        if (v == kB64Pad) return done(Base64Step::Stop::Pad);
        if (v > kB64Pad) {
            if (other == Base64Other::Stop) return done(Base64Step::Stop::Other);
            ++step.skipped;
            ++i;
            continue;
        }
        ++i;
        g.v[g.pos] = v;
        switch (g.pos) {
            case 0:
                g.pos = 1;
                break;
            case 1:
                out[m++] = static_cast<unsigned char>(g.v[0] << 2 | g.v[1] >> 4);
                g.pos = 2;
                break;
            case 2:
                out[m++] = static_cast<unsigned char>((g.v[1] & 15) << 4 | g.v[2] >> 2);
                g.pos = 3;
                break;
            default:
                out[m++] = static_cast<unsigned char>((g.v[2] & 3) << 6 | g.v[3]);
                g.pos = 0;
                break;
        }
    }
}

}  // namespace mervola
