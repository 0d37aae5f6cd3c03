#include "codec/Base64SameLines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "codec/B64Table.h"
#include "codec/Base64Steps.h"

#if defined(MERVOLA_BASE64_AVX2)
// 64 characters a step where the processor permutes bytes across a whole
// 512-bit register (AVX-512 VBMI).
#define MERVOLA_BASE64_AVX512 1
#endif

namespace mervola {

namespace {

// A line as the model line is: its width, its line end, and the test that a
// line ends so. The line end and the byte after it are read as two bytes: the
// masked ones equal `want`, and a lone CR's next byte is no LF.
struct LineShape {
    LineShape(std::size_t width, std::string_view line_end)
        : width(width),
          stride(width + line_end.size()),
          decoded(width / 4 * 3),
          mask(line_end.size() == 2 ? 0xFFFF : 0x00FF),
          want(line_end.size() == 2 ? 0x0A0D : static_cast<unsigned char>(line_end[0])),
          // 1: a high byte that never tests so.
          not_lf(line_end == "\r" ? 0x0A00 : 0x0001) {}

    bool Ends(const unsigned char* line) const {
        const auto end = static_cast<std::uint16_t>(line[width] | line[width + 1] << 8);
        return (end & mask) == want && (end & 0xFF00) != not_lf;
    }

    std::size_t width, stride, decoded;
    std::uint16_t mask, want, not_lf;
};

#ifdef MERVOLA_BASE64_AVX2

using namespace base64_steps;

// Each line is decoded in Steps steps of thirty-two, the lanes past its end
// left out of the test; where the next line begins does not depend on what
// this one held, so the lines' steps overlap in the processor.
template <std::size_t... S>
__attribute__((target("avx2"))) std::size_t SameLines32(std::index_sequence<S...>,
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
    const LineShape shape(width, line_end);
    // A line's test reads its steps, its line end and the byte after that.
    const std::size_t reach = std::max(32 * kSteps, shape.stride + 1);
    std::size_t n = 0;
    for (; n < most && n * shape.stride + reach <= readable; ++n) {
        const unsigned char* q = in + n * shape.stride;
        unsigned char* w = out + n * shape.decoded;
        // In order: each step's store reaches into the bytes of the next.
        __m256i bad = _mm256_setzero_si256();
        ((bad = _mm256_or_si256(bad, Decode32Bad(q + 32 * S, w + 24 * S))), ...);
        bad = _mm256_or_si256(
            bad, _mm256_and_si256(Decode32Bad(q + 32 * kLast, w + 24 * kLast), last_lanes));
        if (!_mm256_testz_si256(bad, bad) || !shape.Ends(q)) break;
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
            return SameLines32(std::make_index_sequence<0>(), in, readable, width, line_end, most, out);
        case 2:
            return SameLines32(std::make_index_sequence<1>(), in, readable, width, line_end, most, out);
        case 3:
            return SameLines32(std::make_index_sequence<2>(), in, readable, width, line_end, most, out);
        default:
            return SameLines32(std::make_index_sequence<3>(), in, readable, width, line_end, most, out);
    }
}

#endif

#ifdef MERVOLA_BASE64_AVX512

#define MERVOLA_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The value of each character below 128 (0x80 for one that is not data): the
// low seven bits of a character index it, and a character of 128 or more has
// its own high bit set, so that OR-ing both tells every character that is not data.
constexpr std::array<unsigned char, 128> kValues = [] {
    std::array<unsigned char, 128> v{};
    for (std::size_t c = 0; c < v.size(); ++c) v[c] = kB64Table[c] < 64 ? kB64Table[c] : 0x80;
    return v;
}();

// The three bytes of each group, first byte highest in its 32 bits, in order.
constexpr std::array<unsigned char, 64> kPack = [] {
    std::array<unsigned char, 64> p{};
    for (std::size_t j = 0; j < 48; ++j) p[j] = static_cast<unsigned char>(4 * (j / 3) + 2 - j % 3);
    return p;
}();

struct Tables64 {
    __m512i lo, hi, pack;
};

MERVOLA_TARGET_AVX512 inline Tables64 Load64() {
    return {_mm512_loadu_si512(kValues.data()), _mm512_loadu_si512(kValues.data() + 64),
            _mm512_loadu_si512(kPack.data())};
}

// Sixty-four characters into their 48 bytes (first in the result); the lanes
// that hold no data character are added to bad.
MERVOLA_TARGET_AVX512 inline __m512i Decode64(const Tables64& t, __m512i v, std::uint64_t& bad) {
    const __m512i values = _mm512_permutex2var_epi8(t.lo, v, t.hi);
    bad |= _mm512_movepi8_mask(_mm512_or_si512(values, v));
    const __m512i merged =
        _mm512_madd_epi16(_mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140)),
                          _mm512_set1_epi32(0x00011000));
    // The zeroing form: the plain one starts from an undefined register, which
    // GCC 12 warns of.
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, t.pack, merged);
}

// As SameLines32, in steps of sixty-four; the last step loads and stores only
// the line's own bytes, so a line reads nothing past its line end and the byte after.
template <std::size_t... S>
MERVOLA_TARGET_AVX512 std::size_t SameLines64(std::index_sequence<S...>, const unsigned char* in,
                                              std::size_t readable, std::size_t width,
                                              std::string_view line_end, std::size_t most,
                                              unsigned char* out) {
    constexpr std::size_t kLast = sizeof...(S);
    const Tables64 t = Load64();
    const std::size_t rest = width - 64 * kLast;  // 4 to 64
    const __mmask64 last_lanes = rest == 64 ? ~__mmask64{0} : (__mmask64{1} << rest) - 1;
    const __mmask64 last_bytes = (__mmask64{1} << (rest / 4 * 3)) - 1;
    const LineShape shape(width, line_end);
    std::size_t n = 0;
    for (; n < most && n * shape.stride + shape.stride + 1 <= readable; ++n) {
        const unsigned char* q = in + n * shape.stride;
        unsigned char* w = out + n * shape.decoded;
        std::uint64_t bad = 0;
        (_mm512_storeu_si512(w + 48 * S, Decode64(t, _mm512_loadu_si512(q + 64 * S), bad)), ...);
        std::uint64_t last_bad = 0;
        _mm512_mask_storeu_epi8(
            w + 48 * kLast, last_bytes,
            Decode64(t, _mm512_maskz_loadu_epi8(last_lanes, q + 64 * kLast), last_bad));
        bad |= last_bad & last_lanes;
        if (bad != 0 || !shape.Ends(q)) break;
    }
    return n;
}

MERVOLA_TARGET_AVX512 std::size_t SameLinesAvx512(const unsigned char* in, std::size_t readable,
                                                  std::size_t width, std::string_view line_end,
                                                  std::size_t most, unsigned char* out) {
    static_assert(kBase64MostSameWidth == 2 * 64);
    if (width <= 64)
        return SameLines64(std::make_index_sequence<0>(), in, readable, width, line_end, most, out);
    return SameLines64(std::make_index_sequence<1>(), in, readable, width, line_end, most, out);
}

#endif

std::size_t NoSameLines(const unsigned char*, std::size_t, std::size_t, std::string_view,
                        std::size_t, unsigned char*) {
    return 0;
}

std::vector<Base64SameLinesDecoder> Available() {
    std::vector<Base64SameLinesDecoder> all;
#ifdef MERVOLA_BASE64_AVX512
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        all.push_back(SameLinesAvx512);
#endif
#ifdef MERVOLA_BASE64_AVX2
    if (__builtin_cpu_supports("avx2")) all.push_back(SameLinesAvx2);
#endif
    return all;
}

const std::vector<Base64SameLinesDecoder> kDecoders = Available();
const Base64SameLinesDecoder kDecode = kDecoders.empty() ? NoSameLines : kDecoders.front();

}  // namespace

std::size_t DecodeBase64SameLines(const unsigned char* in, std::size_t readable, std::size_t width,
                                  std::string_view line_end, std::size_t most,
                                  unsigned char* out) {
    return kDecode(in, readable, width, line_end, most, out);
}

std::span<const Base64SameLinesDecoder> Base64SameLinesDecoders() { return kDecoders; }

}  // namespace mervola
