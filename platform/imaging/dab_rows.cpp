#include "platform/imaging/dab_rows.h"

#include <cstring>

#include "platform/gfx/fast_paths.h"
#include "platform/imaging/retouch.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orv {

namespace dab_detail {

void PaintRowPlain(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha) {
  const int tr = RedComponent(color), tg = GreenComponent(color), tb = BlueComponent(color);
  for (int32_t k = 0; k < count; ++k) {
    const int w = weights[k];
    if (!w) continue;
    const TColor32 c = row[k];
    const int a = AlphaComponent(c);
    row[k] = (TColor32(alpha ? MixChannel(a, 255, w) : a) << 24) | (TColor32(MixChannel(RedComponent(c), tr, w)) << 16) |
             (TColor32(MixChannel(GreenComponent(c), tg, w)) << 8) | MixChannel(BlueComponent(c), tb, w);
  }
}

#if defined(__x86_64__)
namespace {

// One unpacked half (two pixels, 16-bit lanes): (c (255 - w) + t w + 127) / 255, the
// division as (x + 128 + ((x + 128) >> 8)) >> 8, which is the same for every x up to
// 255 x 255 and keeps every step inside 16 bits.
inline __m128i MixHalf(__m128i c, __m128i w, __m128i target) {
  const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(c, _mm_sub_epi16(full, w)), _mm_mullo_epi16(target, w));
  x = _mm_add_epi16(x, half);
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

}  // namespace

void PaintRowSse2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha) {
  const __m128i zero = _mm_setzero_si128();
  const TColor32 t = color | 0xFF000000u;  // alpha's target; its weight is 0 without alpha editing
  const __m128i target = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(t)), zero);
  const __m128i lanes = _mm_set1_epi32(alpha ? -1 : 0x00FFFFFF);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    uint32_t four;
    std::memcpy(&four, weights + k, 4);
    // Each pixel's weight in its four bytes (none in alpha's without alpha editing).
    __m128i w = _mm_cvtsi32_si128(int32_t(four));
    w = _mm_unpacklo_epi8(w, w);
    w = _mm_and_si128(_mm_unpacklo_epi16(w, w), lanes);
    __m128i* p = reinterpret_cast<__m128i*>(row + k);
    const __m128i c = _mm_loadu_si128(p);
    const __m128i lo = MixHalf(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(w, zero), target);
    const __m128i hi = MixHalf(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(w, zero), target);
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
  }
  PaintRowPlain(row + k, weights + k, count - k, color, alpha);
}
#endif

}  // namespace dab_detail

TPaintRow PaintRow() {
  if (!FastPathOn(fpVectorLoops)) return dab_detail::PaintRowPlain;
#if defined(__x86_64__)
  return WideVectorsOn() ? dab_detail::PaintRowAvx2 : dab_detail::PaintRowSse2;
#else
  return dab_detail::PaintRowPlain;
#endif
}

}  // namespace orv
