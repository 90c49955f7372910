// The brush rows' 256-bit loops, compiled for processors that have them and chosen at
// run time: eight pixels a step, the arithmetic of the SSE2 loops in each 128-bit half.
#include "platform/imaging/dab_rows.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::dab_detail {

ORV_WIDE_TARGET_BEGIN
namespace wide {

#define DMV __m256i
#define DM(op) _mm256_##op
#define DMSI(op) _mm256_##op##_si256
#include "platform/imaging/dab_mix.inc"
#undef DMV
#undef DM
#undef DMSI

// Pixels 0 .. 3 in the low half, 4 .. 7 in the high one, each byte of eight in its
// pixel's four bytes; with alpha false an index with bit 7 set (-128) leaves alpha's
// byte 0.
inline __m256i SpreadPattern(bool alpha) {
  const char a = alpha ? 0 : char(-128);
  return _mm256_setr_epi8(0, 0, 0, char(0 | a), 1, 1, 1, char(1 | a), 2, 2, 2, char(2 | a), 3, 3, 3, char(3 | a),  //
                          4, 4, 4, char(4 | a), 5, 5, 5, char(5 | a), 6, 6, 6, char(6 | a), 7, 7, 7, char(7 | a));
}

inline __m256i Spread8(__m128i eight, __m256i pattern) {
  return _mm256_shuffle_epi8(_mm256_broadcastq_epi64(eight), pattern);
}

inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

}  // namespace wide

void PaintRowAvx2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha) {
  const __m256i target = wide::DabTarget(color), pattern = wide::SpreadPattern(alpha);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(row + k);
    _mm256_storeu_si256(p, wide::DabMix(_mm256_loadu_si256(p), wide::Spread8(wide::Load8(weights + k), pattern), target));
  }
  PaintRowSse2(row + k, weights + k, count - k, color, alpha);
}

void PaintOnceRowAvx2(TColor32* row, const TColor32* base, uint8_t* most, const uint8_t* weights, int32_t count,
                      TColor32 color, bool alpha) {
  const __m256i target = wide::DabTarget(color), pattern = wide::SpreadPattern(alpha), whole = wide::SpreadPattern(true);
  const __m128i ones = _mm_set1_epi8(char(-1));
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m128i w = wide::Load8(weights + k), m = wide::Load8(most + k);
    const __m128i larger = _mm_max_epu8(w, m);
    // 0xFF where the weight is above the most so far: there the pixel changes.
    const __m128i above = _mm_xor_si128(_mm_cmpeq_epi8(larger, m), ones);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(most + k), larger);
    const __m256i take = wide::Spread8(above, whole);
    const __m256i mixed = wide::DabMix(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + k)), wide::Spread8(w, pattern), target);
    __m256i* p = reinterpret_cast<__m256i*>(row + k);
    _mm256_storeu_si256(p, _mm256_or_si256(_mm256_and_si256(take, mixed), _mm256_andnot_si256(take, _mm256_loadu_si256(p))));
  }
  PaintOnceRowSse2(row + k, base + k, most + k, weights + k, count - k, color, alpha);
}
ORV_WIDE_TARGET_END

}  // namespace orv::dab_detail

#endif
