#include "codec/Base64Blocks.h"

#include <cstdint>
#include <cstring>

#include "codec/Base64Steps.h"

namespace mervola {

#ifdef MERVOLA_BASE64_SSSE3

namespace {

using namespace base64_steps;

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

}  // namespace

VectorRun DecodeBase64Run(const unsigned char* in, std::size_t groups, std::size_t readable,
                          unsigned char* out) {
    return kRun(in, groups, readable, out);
}

#else

VectorRun DecodeBase64Run(const unsigned char*, std::size_t, std::size_t, unsigned char*) {
    return {};
}

#endif

}  // namespace mervola
