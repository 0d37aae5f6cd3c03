#include "codec/Base64Blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MERVOLA_BASE64_SSSE3 1
// MinGW's compiler does not keep the stack aligned for 32-byte registers.
#if !defined(_WIN32)
#define MERVOLA_BASE64_AVX2 1
#endif
#endif

namespace mervola {

#ifdef MERVOLA_BASE64_SSSE3

namespace {

// The nibble-table method: the low and high nibble of each character index two
// small tables whose AND is zero exactly for the 64 data characters; a third
// table, indexed by the high nibble (and "/"), gives the offset from the
// character to its 6-bit value. Then pairs and quads of values are merged and
// the twelve bytes of each sixteen characters gathered. Each group of four
// characters gives its own three bytes, whatever the others hold.
struct NibbleTables {
    __m128i lo, hi, roll, gather;
};

__attribute__((target("ssse3"), always_inline)) inline NibbleTables Tables() {
    return {_mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                          0x1B, 0x1B, 0x1B, 0x1A),
            _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                          0x10, 0x10, 0x10, 0x10),
            _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0),
            _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)};
}

// Sixteen characters; writes sixteen bytes. Returns how many characters are
// data before the first that is not.
__attribute__((target("ssse3"), always_inline)) inline std::size_t Decode16(__m128i v,
                                                                         unsigned char* out) {
    const NibbleTables t = Tables();
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi32(v, 4), nibble);
    const __m128i lo = _mm_and_si128(v, nibble);
    const __m128i bad = _mm_and_si128(_mm_shuffle_epi8(t.lo, lo), _mm_shuffle_epi8(t.hi, hi));
    const auto bad_lanes =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bad, _mm_setzero_si128())));
    const __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8('/'));
    const __m128i values = _mm_add_epi8(v, _mm_shuffle_epi8(t.roll, _mm_add_epi8(slash, hi)));
    const __m128i merged = _mm_madd_epi16(_mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140)),
                                          _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(merged, t.gather));
    return static_cast<std::size_t>(__builtin_ctz(bad_lanes | 0x10000u));
}

// A step looked at `width` groups from group k and found `data` of them data:
// true, with the result, when the run is done there.
inline bool RunDone(std::size_t data, std::size_t width, std::size_t groups, std::size_t& k,
                    VectorRun& run) {
    if (data >= groups - k) {
        run = {groups, false};
        return true;
    }
    if (data < width) {
        run = {k + data, true};
        return true;
    }
    k += width;
    return false;
}

__attribute__((target("ssse3"), always_inline)) inline __m128i Load16(const unsigned char* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

// Where fewer than sixteen bytes are left to read: the groups still asked for
// (fewer than four), moved to the front of sixteen bytes and followed by
// zeros, which are not data. They are loaded with the bytes before them,
// which were read already, or else copied.
__attribute__((target("ssse3"))) VectorRun RunShortTail(const unsigned char* in,
                                                        std::size_t groups, std::size_t k,
                                                        unsigned char* out) {
    const std::size_t size = 4 * (groups - k);
    __m128i v;
    if (4 * k + size >= 16) {
        alignas(16) static constexpr signed char kToFront[3][16] = {
            {12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
            {8, 9, 10, 11, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1},
            {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, -1, -1, -1}};
        const __m128i front = _mm_load_si128(reinterpret_cast<const __m128i*>(kToFront[size / 4 - 1]));
        v = _mm_shuffle_epi8(Load16(in + 4 * k + size - 16), front);
    } else {
        unsigned char tail[16] = {};
        std::memcpy(tail, in + 4 * k, size);
        v = Load16(tail);
    }
    VectorRun run;
    RunDone(Decode16(v, out + 3 * k) / 4, 4, groups, k, run);
    return run;
}

__attribute__((target("ssse3"))) VectorRun RunSsse3(const unsigned char* in, std::size_t groups,
                                                    std::size_t readable, unsigned char* out) {
    VectorRun run;
    std::size_t k = 0;
    while (k < groups && readable - 4 * k >= 16) {
        if (RunDone(Decode16(Load16(in + 4 * k), out + 3 * k) / 4, 4, groups, k, run)) return run;
    }
    return k < groups ? RunShortTail(in, groups, k, out) : VectorRun{k, false};
}

#ifdef MERVOLA_BASE64_AVX2

// Thirty-two characters, each half as Decode16 takes sixteen; writes
// thirty-two bytes. Returns a vector whose lanes are not zero where the
// character is no data character.
__attribute__((target("avx2"), always_inline)) inline __m256i Decode32Bad(const unsigned char* in,
                                                                       unsigned char* out) {
    const NibbleTables t = Tables();
    const __m256i lut_lo = _mm256_broadcastsi128_si256(t.lo);
    const __m256i lut_hi = _mm256_broadcastsi128_si256(t.hi);
    const __m256i lut_roll = _mm256_broadcastsi128_si256(t.roll);
    const __m256i gather = _mm256_broadcastsi128_si256(t.gather);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi32(v, 4), nibble);
    const __m256i lo = _mm256_and_si256(v, nibble);
    const __m256i bad =
        _mm256_and_si256(_mm256_shuffle_epi8(lut_lo, lo), _mm256_shuffle_epi8(lut_hi, hi));
    const __m256i slash = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('/'));
    const __m256i values =
        _mm256_add_epi8(v, _mm256_shuffle_epi8(lut_roll, _mm256_add_epi8(slash, hi)));
    const __m256i merged =
        _mm256_madd_epi16(_mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140)),
                          _mm256_set1_epi32(0x00011000));
    // Twelve bytes at the start of each half, moved together.
    const __m256i halves = _mm256_shuffle_epi8(merged, gather);
    const __m256i packed =
        _mm256_permutevar8x32_epi32(halves, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    return bad;
}

// Returns how many characters are data before the first that is not.
__attribute__((target("avx2"), always_inline)) inline std::size_t Decode32(const unsigned char* in,
                                                                        unsigned char* out) {
    const __m256i bad = Decode32Bad(in, out);
    const auto bad_lanes = static_cast<std::uint64_t>(static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpgt_epi8(bad, _mm256_setzero_si256()))));
    return static_cast<std::size_t>(__builtin_ctzll(bad_lanes | (std::uint64_t{1} << 32)));
}

__attribute__((target("avx2"))) VectorRun RunAvx2(const unsigned char* in, std::size_t groups,
                                                  std::size_t readable, unsigned char* out) {
    VectorRun run;
    std::size_t k = 0;
    while (k < groups && readable - 4 * k >= 32) {
        if (RunDone(Decode32(in + 4 * k, out + 3 * k) / 4, 8, groups, k, run)) return run;
    }
    if (k < groups && readable - 4 * k >= 16) {
        if (RunDone(Decode16(Load16(in + 4 * k), out + 3 * k) / 4, 4, groups, k, run)) return run;
    }
    return k < groups ? RunShortTail(in, groups, k, out) : VectorRun{k, false};
}

// Each line is decoded in Steps steps of thirty-two, the lanes past its end
// left out of the test; where the next line begins does not depend on what
// this one held, so the lines' steps overlap in the processor.
template <std::size_t... S>
__attribute__((target("avx2"))) std::size_t SameLinesIn(std::index_sequence<S...>,
                                                        const unsigned char* in,
                                                        std::size_t readable, std::size_t width,
                                                        std::string_view line_end,
                                                        std::size_t most, unsigned char* out) {
    constexpr std::size_t kSteps = sizeof...(S) + 1;
    constexpr std::size_t kLast = kSteps - 1;
    // Lanes of the last step within the line: a window on 32 set bytes and 32 clear ones.
    alignas(32) static constexpr unsigned char kLanes[64] = {
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const std::size_t rest = width - 32 * kLast;  // 4 to 32
    const __m256i last_lanes =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLanes + 32 - rest));
    // The line end and the byte after it, as two bytes read together: the
    // masked ones equal `want`, and a lone CR's next byte is no LF.
    const bool crlf = line_end.size() == 2;
    const bool lone_cr = !crlf && line_end[0] == '\r';
    const std::uint16_t mask = crlf ? 0xFFFF : 0x00FF;
    const std::uint16_t want = crlf ? 0x0A0D : static_cast<unsigned char>(line_end[0]);
    const std::uint16_t not_lf = lone_cr ? 0x0A00 : 0x0001;  // 1: a high byte never tests so
    const std::size_t stride = width + line_end.size();
    const std::size_t decoded = width / 4 * 3;
    // A line's test reads its steps, its line end and the byte after that.
    const std::size_t reach = std::max(32 * kSteps, stride + 1);
    std::size_t n = 0;
    for (; n < most && n * stride + reach <= readable; ++n) {
        const unsigned char* q = in + n * stride;
        unsigned char* w = out + n * decoded;
        // In order: each step's store reaches into the bytes of the next.
        __m256i bad = _mm256_setzero_si256();
        ((bad = _mm256_or_si256(bad, Decode32Bad(q + 32 * S, w + 24 * S))), ...);
        bad = _mm256_or_si256(
            bad, _mm256_and_si256(Decode32Bad(q + 32 * kLast, w + 24 * kLast), last_lanes));
        const auto end = static_cast<std::uint16_t>(q[width] | q[width + 1] << 8);
        const bool ends = (end & mask) == want && (end & 0xFF00) != not_lf;
        if (!_mm256_testz_si256(bad, bad) || !ends) break;
    }
    return n;
}

__attribute__((target("avx2"))) std::size_t SameLinesAvx2(const unsigned char* in,
                                                          std::size_t readable, std::size_t width,
                                                          std::string_view line_end,
                                                          std::size_t most, unsigned char* out) {
    static_assert(kBase64MostSameWidth == 4 * 32);
    switch ((width + 31) / 32) {
        case 1:
            return SameLinesIn(std::make_index_sequence<0>(), in, readable, width, line_end, most, out);
        case 2:
            return SameLinesIn(std::make_index_sequence<1>(), in, readable, width, line_end, most, out);
        case 3:
            return SameLinesIn(std::make_index_sequence<2>(), in, readable, width, line_end, most, out);
        default:
            return SameLinesIn(std::make_index_sequence<3>(), in, readable, width, line_end, most, out);
    }
}

#endif

VectorRun NoRun(const unsigned char*, std::size_t, std::size_t, unsigned char*) { return {}; }

using RunFunction = VectorRun (*)(const unsigned char*, std::size_t, std::size_t, unsigned char*);

RunFunction ChooseRun() {
#ifdef MERVOLA_BASE64_AVX2
    if (__builtin_cpu_supports("avx2")) return RunAvx2;
#endif
    return __builtin_cpu_supports("ssse3") ? RunSsse3 : NoRun;
}

const RunFunction kRun = ChooseRun();

using SameLinesFunction = std::size_t (*)(const unsigned char*, std::size_t, std::size_t,
                                          std::string_view, std::size_t, unsigned char*);

std::size_t NoSameLines(const unsigned char*, std::size_t, std::size_t, std::string_view,
                        std::size_t, unsigned char*) {
    return 0;
}

SameLinesFunction ChooseSameLines() {
#ifdef MERVOLA_BASE64_AVX2
    if (__builtin_cpu_supports("avx2")) return SameLinesAvx2;
#endif
    return NoSameLines;
}

const SameLinesFunction kSameLines = ChooseSameLines();

}  // namespace

VectorRun DecodeBase64Run(const unsigned char* in, std::size_t groups, std::size_t readable,
                          unsigned char* out) {
    return kRun(in, groups, readable, out);
}

std::size_t DecodeBase64SameLines(const unsigned char* in, std::size_t readable, std::size_t width,
                                  std::string_view line_end, std::size_t most,
                                  unsigned char* out) {
    return kSameLines(in, readable, width, line_end, most, out);
}

#else

VectorRun DecodeBase64Run(const unsigned char*, std::size_t, std::size_t, unsigned char*) {
    return {};
}

std::size_t DecodeBase64SameLines(const unsigned char*, std::size_t, std::size_t,
                                  std::string_view, std::size_t, unsigned char*) {
    return 0;
}

#endif

}  // namespace mervola
