// The row merge's 256-bit loop, compiled for processors that have it and chosen at run
// time: eight pixels a step, the arithmetic of the SSE2 loop in each 128-bit half.
#include "engine/raster/merge_row.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::merge_detail {

namespace {

// The 16-bit lanes of one unpacked half: (a w + b (255 - w) +
// 127) / 255 with the division as (x + 1) x 257 >> 16.
__attribute__((target("avx2"))) inline __m256i MergeHalf(__m256i a, __m256i b, __m256i w) {
  const __m256i full = _mm256_set1_epi16(255), bias = _mm256_set1_epi16(128), m257 = _mm256_set1_epi16(257);
  const __m256i x =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, w), _mm256_mullo_epi16(b, _mm256_sub_epi16(full, w))), bias);
  return _mm256_mulhi_epu16(x, m257);
}

}  // namespace

__attribute__((target("avx2"))) void MergeRowAvx2(const TColor32* f, TColor32* d, int32_t count,
                                                  uint32_t masterAlpha) {
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i master = _mm256_set1_epi32(int32_t(masterAlpha)), round = _mm256_set1_epi32(128);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(dv, alpha), alpha)) != -1) {
      MergeRowPlain(f + k, d + k, 8, masterAlpha);
      continue;
    }
    const __m256i fv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + k));
    __m256i fa = _mm256_srli_epi32(fv, 24);
    if (masterAlpha < 255) {
      const __m256i t = _mm256_add_epi32(_mm256_mullo_epi16(fa, master), round);
      fa = _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 8)), 8);
    }
    const __m256i fa2 = _mm256_or_si256(fa, _mm256_slli_epi32(fa, 16));
    const __m256i wlo = _mm256_unpacklo_epi32(fa2, fa2), whi = _mm256_unpackhi_epi32(fa2, fa2);
    const __m256i lo = MergeHalf(_mm256_unpacklo_epi8(fv, zero), _mm256_unpacklo_epi8(dv, zero), wlo);
    const __m256i hi = MergeHalf(_mm256_unpackhi_epi8(fv, zero), _mm256_unpackhi_epi8(dv, zero), whi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha));
  }
  MergeRowPlain(f + k, d + k, count - k, masterAlpha);
}

}  // namespace orv::merge_detail

#endif
