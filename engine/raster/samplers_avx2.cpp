// The map sampler's 256-bit inner loop, compiled for processors that have it and chosen
// at run time: four pixels a step where the SSE2 loop takes one.
#include "engine/raster/sampler_loops.h"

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

// (l (256 - w) + r w + 128) >> 8 in 16-bit lanes, iw holding 256 - w.
__attribute__((target("avx2"))) inline __m256i Blend16(__m256i l, __m256i r, __m256i iw, __m256i w) {
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(l, iw), _mm256_mullo_epi16(r, w));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

__attribute__((target("avx2"))) inline __m256i Load8(const TColor32* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight pixels of one sub-sample of a shifted run in 16-bit lanes (pixels 0, 1, 4, 5 in
// lo, 2, 3, 6, 7 in hi, as the byte unpacks leave them): the sums and rounding of the
// SSE2 loop, across and then down.
__attribute__((target("avx2"))) inline void ShiftedEight(const TColor32* p, int64_t width, __m256i wx, __m256i ix,
                                                          __m256i wy, __m256i iy, __m256i& lo, __m256i& hi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i tl = Load8(p), tr = Load8(p + 1), bl = Load8(p + width), br = Load8(p + width + 1);
  lo = Blend16(Blend16(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero), ix, wx),
               Blend16(_mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero), ix, wx), iy, wy);
  hi = Blend16(Blend16(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero), ix, wx),
               Blend16(_mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero), ix, wx), iy, wy);
}

}  // namespace

__attribute__((target("avx2"))) int32_t ShiftedRunAvx2(const TColor32* bits, int64_t width, const TShiftedRun& run,
                                                      int32_t n, TColor32* out) {
  const int s = run.S;
  __m256i wx[4], ix[4], wy[4], iy[4];
  for (int i = 0; i < s; ++i) {
    wx[i] = _mm256_set1_epi16(run.Wx[i]), ix[i] = _mm256_set1_epi16(int16_t(256 - run.Wx[i]));
    wy[i] = _mm256_set1_epi16(run.Wy[i]), iy[i] = _mm256_set1_epi16(int16_t(256 - run.Wy[i]));
  }
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i lo, hi;
    ShiftedEight(bits + run.Offset[0] + k, width, wx[0], ix[0], wy[0], iy[0], lo, hi);
    for (int i = 1; i < s; ++i) {
      __m256i l, h;
      ShiftedEight(bits + run.Offset[i] + k, width, wx[i], ix[i], wy[i], iy[i], l, h);
      lo = _mm256_add_epi16(lo, l), hi = _mm256_add_epi16(hi, h);
    }
    if (s == 4) lo = _mm256_srli_epi16(lo, 2), hi = _mm256_srli_epi16(hi, 2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(lo, hi));
  }
  return k;
}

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
