// The map sampler's 256-bit loops, compiled for processors that have them and chosen at
// run time: the inner run four pixels a step where the SSE2 loop takes one, and the
// shifted run eight where the SSE2 loop takes four.
#include "engine/raster/sampler_loops.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::sampler_detail {

namespace {

// The two rows of a pixel's 2 x 2 neighbours (left, right) as one 128-bit value.
__attribute__((target("avx2"))) inline __m128i Quad(const TColor32* p, int64_t width) {
  const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(top), reinterpret_cast<const double*>(p + width)));
}

// Per 128-bit half (one pixel): the rows' left and right neighbours as channel pairs,
// multiplied with the pair weights (256 - wx, wx) in one multiply-add, and the two
// rows' results paired the same way for wy. The sums and rounding of the 16-bit lanes
// of the SSE2 loop, in 32-bit lanes: (l (256 - w) + r w + 128) >> 8 twice.
__attribute__((target("avx2"))) inline __m256i Pair(__m256i quads, __m256i wx, __m256i wy) {
  const __m256i pairsTop = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                            0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m256i pairsBottom = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1,  //
                                               8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  const __m256i half = _mm256_set1_epi32(128);
  const __m256i top = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(quads, pairsTop), wx), half), 8);
  const __m256i bottom =
      _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(quads, pairsBottom), wx), half), 8);
  const __m256i rows = _mm256_or_si256(top, _mm256_slli_epi32(bottom, 16));
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(rows, wy), half), 8);
}

// Pair weights of the fractions in the low bytes of four 64-bit lanes: (256 - w) in the
// low word of a 32-bit lane and w in the high one, i.e. w x 65535 + 256.
__attribute__((target("avx2"))) inline __m256i PairWeights(__m256i pos) {
  const __m256i w = _mm256_and_si256(pos, _mm256_set1_epi64x(255));
  return _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(w, 16), w), _mm256_set1_epi64x(256));
}

}  // namespace

ORV_WIDE_TARGET_BEGIN
namespace wide {

#define SRV __m256i
#define SR(op) _mm256_##op
#define SRSI(op) _mm256_##op##_si256
#define SR_STEP 8
#include "engine/raster/shifted_run.inc"
#undef SRV
#undef SR
#undef SRSI
#undef SR_STEP

}  // namespace wide

int32_t ShiftedRunAvx2(const TColor32* bits, int64_t width, const TShiftedRun& run, int32_t n, TColor32* out) {
  return wide::ShiftedRunLanes(bits, width, run, n, out);
}
ORV_WIDE_TARGET_END

__attribute__((target("avx2"))) int32_t BilinearRunAvx2(const TColor32* bits, int64_t width, int64_t fx, int64_t fy,
                                                       const int64_t* sx, const int64_t* sy, int32_t n,
                                                       TColor32* out) {
  // Pixel centres sit at half pixels: move them onto the integer grid first.
  fx -= 128;
  fy -= 128;
  const __m256i bx = _mm256_set1_epi64x(fx), by = _mm256_set1_epi64x(fy);
  int32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const TColor32* p[4];
    for (int i = 0; i < 4; ++i) p[i] = bits + ((fy + sy[k + i]) >> 8) * width + ((fx + sx[k + i]) >> 8);
    // Pixels 0 and 2 in one vector (a half each), 1 and 3 in the other.
    const __m256i even = _mm256_inserti128_si256(_mm256_castsi128_si256(Quad(p[0], width)), Quad(p[2], width), 1);
    const __m256i odd = _mm256_inserti128_si256(_mm256_castsi128_si256(Quad(p[1], width)), Quad(p[3], width), 1);
    // The weights of pixels 0, 1 | 2, 3 in the 64-bit lanes, spread over each half.
    const __m256i wx = PairWeights(_mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sx + k)), bx));
    const __m256i wy = PairWeights(_mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sy + k)), by));
    const __m256i e = Pair(even, _mm256_shuffle_epi32(wx, 0x00), _mm256_shuffle_epi32(wy, 0x00));
    const __m256i o = Pair(odd, _mm256_shuffle_epi32(wx, 0xAA), _mm256_shuffle_epi32(wy, 0xAA));
    // Channels back to bytes: pixels 0, 1 in the low half, 2, 3 in the high one.
    const __m256i words = _mm256_packs_epi32(e, o);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
  }
  return k;
}

}  // namespace orv::sampler_detail

#endif
