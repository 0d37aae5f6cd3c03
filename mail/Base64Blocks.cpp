#include "mail/Base64Blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MERVOLA_BASE64_SSSE3 1
#endif

namespace mervola {

#ifdef MERVOLA_BASE64_SSSE3

namespace {

// The nibble-table method: the low and high nibble of each character index two
// small tables whose AND is zero exactly for the 64 data characters; a third
// table, indexed by the high nibble (and "/"), gives the offset from the
// character to its 6-bit value. Then pairs and quads of values are merged and
// the twelve bytes gathered.
__attribute__((target("ssse3"))) std::size_t DecodeBlocksSsse3(const unsigned char* in,
                                                               std::size_t blocks,
                                                               unsigned char* out) {
    const __m128i lut_lo = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                         0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i lut_hi = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10,
                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i lut_roll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i pairs = _mm_set1_epi32(0x01400140);
    const __m128i quads = _mm_set1_epi32(0x00011000);
    const __m128i gather = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);

    std::size_t k = 0;
    for (; k < blocks; ++k, in += 16, out += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i hi = _mm_and_si128(_mm_srli_epi32(v, 4), nibble);
        const __m128i lo = _mm_and_si128(v, nibble);
        const __m128i bad = _mm_and_si128(_mm_shuffle_epi8(lut_lo, lo), _mm_shuffle_epi8(lut_hi, hi));
        if (_mm_movemask_epi8(_mm_cmpgt_epi8(bad, _mm_setzero_si128())) != 0) break;
        const __m128i roll = _mm_shuffle_epi8(lut_roll, _mm_add_epi8(_mm_cmpeq_epi8(v, slash), hi));
        const __m128i values = _mm_add_epi8(v, roll);
        const __m128i merged = _mm_madd_epi16(_mm_maddubs_epi16(values, pairs), quads);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(merged, gather));
    }
    return k;
}

const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");

}  // namespace

std::size_t DecodeBase64Blocks(const unsigned char* in, std::size_t blocks, unsigned char* out) {
    return kHaveSsse3 ? DecodeBlocksSsse3(in, blocks, out) : 0;
}

#else

std::size_t DecodeBase64Blocks(const unsigned char*, std::size_t, unsigned char*) { return 0; }

#endif

}  // namespace mervola
