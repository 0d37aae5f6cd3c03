// The vector steps that the base64 decoders of this folder share: the
// nibble-table method, sixteen characters a step with SSSE3, thirty-two with
// AVX2. For the decoders' own files only.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MERVOLA_BASE64_SSSE3 1
// MinGW's compiler does not keep the stack aligned for 32-byte registers.
#if !defined(_WIN32)
#define MERVOLA_BASE64_AVX2 1
#endif
#endif

namespace mervola::base64_steps {

#ifdef MERVOLA_BASE64_SSSE3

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

#endif

#endif

}  // namespace mervola::base64_steps
