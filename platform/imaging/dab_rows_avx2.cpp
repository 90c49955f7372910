// The brush row's 256-bit loop, compiled for processors that have it and chosen at run
// time: eight pixels a step, the arithmetic of the SSE2 loop in each 128-bit half.
#include "platform/imaging/dab_rows.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::dab_detail {

ORV_WIDE_TARGET_BEGIN
namespace {

inline __m256i MixHalf(__m256i c, __m256i w, __m256i target) {
  const __m256i full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(128);
  __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_sub_epi16(full, w)), _mm256_mullo_epi16(target, w));
  x = _mm256_add_epi16(x, half);
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

}  // namespace

void PaintRowAvx2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha) {
  const __m256i zero = _mm256_setzero_si256();
  const TColor32 t = color | 0xFF000000u;
  const __m256i target = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(t)), zero);
  // Pixels 0 .. 3 in the low half, 4 .. 7 in the high one, each weight in its pixel's
  // four bytes; an index with bit 7 set (-128) gives alpha's byte 0 without alpha editing.
  const char a = alpha ? 0 : char(-128);
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, char(0 | a), 1, 1, 1, char(1 | a), 2, 2, 2, char(2 | a), 3, 3, 3,
                                          char(3 | a), 4, 4, 4, char(4 | a), 5, 5, 5, char(5 | a), 6, 6, 6, char(6 | a),
                                          7, 7, 7, char(7 | a));
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m256i eight = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + k)));
    const __m256i w = _mm256_shuffle_epi8(eight, spread);
    __m256i* p = reinterpret_cast<__m256i*>(row + k);
    const __m256i c = _mm256_loadu_si256(p);
    const __m256i lo = MixHalf(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(w, zero), target);
    const __m256i hi = MixHalf(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(w, zero), target);
    _mm256_storeu_si256(p, _mm256_packus_epi16(lo, hi));
  }
  PaintRowSse2(row + k, weights + k, count - k, color, alpha);
}
ORV_WIDE_TARGET_END

}  // namespace orv::dab_detail

#endif
