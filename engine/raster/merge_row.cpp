#include "engine/raster/merge_row.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/blend.h"
#include "platform/gfx/fast_paths.h"

namespace orv {

namespace {

// x / d for x < 2^16 and 1 <= d <= 255 as a multiply: the rounded-up reciprocal is exact
// in that range.
struct TReciprocals {
  uint32_t Table[256];
  TReciprocals() {
    Table[0] = 0;
    for (uint64_t d = 1; d < 256; ++d) Table[d] = static_cast<uint32_t>(((uint64_t(1) << 32) + d - 1) / d);
  }
};
const TReciprocals kReciprocals;

inline uint32_t DivSmall(uint32_t x, uint32_t d) {
  return static_cast<uint32_t>((uint64_t(x) * kReciprocals.Table[d]) >> 32);
}

// MergeColor32Ex, inline and without divisions.
inline TColor32 MergePixel(TColor32 f, TColor32 b, uint32_t masterAlpha) {
  uint32_t fa = f >> 24;
  if (masterAlpha < 255) fa = MulDiv255(fa, masterAlpha);
  if (fa == 255) return f;
  if (fa == 0) return b;
  const uint32_t ba = b >> 24;
  if (ba == 0) return (f & 0x00FFFFFF) | fa << 24;
  const uint32_t bw = MulDiv255(ba, 255 - fa);
  const uint32_t ra = fa + bw, half = ra / 2;
  auto ch = [&](int shift) { return DivSmall(((f >> shift) & 0xFF) * fa + ((b >> shift) & 0xFF) * bw + half, ra); };
  return ra << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

#if defined(__SSE2__)
// Four pixels over an opaque destination. There the merge's weights are fa and 255 - fa
// exactly and its result alpha is 255, so each channel is (f fa + b (255 - fa) + 127) /
// 255, at most 65,152: a 16-bit lane holds it and (x + 1) x 257 >> 16 divides it
// exactly (fa = 0 and fa = 255 come out as b and f).
inline __m128i MergeOpaque4(__m128i f, __m128i d, uint32_t masterAlpha) {
  const __m128i zero = _mm_setzero_si128();
  __m128i fa = _mm_srli_epi32(f, 24);
  if (masterAlpha < 255) {
    // MulDiv255(fa, masterAlpha); the product stays below 2^16 in the low half.
    __m128i t = _mm_add_epi32(_mm_mullo_epi16(fa, _mm_set1_epi32(int32_t(masterAlpha))), _mm_set1_epi32(128));
    fa = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
  }
  const __m128i fa2 = _mm_or_si128(fa, _mm_slli_epi32(fa, 16));  // fa in both 16-bit halves
  const __m128i wlo = _mm_unpacklo_epi32(fa2, fa2), whi = _mm_unpackhi_epi32(fa2, fa2);
  const __m128i full = _mm_set1_epi16(255), bias = _mm_set1_epi16(128), m257 = _mm_set1_epi16(257);
  auto half = [&](__m128i fv, __m128i dv, __m128i w) {
    const __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(fv, w), _mm_mullo_epi16(dv, _mm_sub_epi16(full, w))), bias);
    return _mm_mulhi_epu16(x, m257);  // bias 128: the + 127 and the + 1 of the division
  };
  const __m128i lo = half(_mm_unpacklo_epi8(f, zero), _mm_unpacklo_epi8(d, zero), wlo);
  const __m128i hi = half(_mm_unpackhi_epi8(f, zero), _mm_unpackhi_epi8(d, zero), whi);
  return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int32_t(0xFF000000u)));
}

void MergeRowSse2(const TColor32* f, TColor32* d, int32_t count, uint32_t masterAlpha) {
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, alpha), alpha)) != 0xFFFF) {
      merge_detail::MergeRowPlain(f + k, d + k, 4, masterAlpha);
      continue;
    }
    const __m128i fv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), MergeOpaque4(fv, dv, masterAlpha));
  }
  merge_detail::MergeRowPlain(f + k, d + k, count - k, masterAlpha);
}
#endif

}  // namespace

namespace merge_detail {

void MergeRowPlain(const TColor32* f, TColor32* d, int32_t count, uint32_t masterAlpha) {
  for (int32_t k = 0; k < count; ++k) d[k] = MergePixel(f[k], d[k], masterAlpha);
}

}  // namespace merge_detail

void MergeRowEx(const TColor32* f, TColor32* d, int32_t count, uint32_t masterAlpha) {
  if (count <= 0 || masterAlpha == 0) return;
#if defined(__SSE2__)
  if (FastPathOn(fpVectorLoops)) {
#if defined(__x86_64__)
    if (WideVectorsOn()) return merge_detail::MergeRowAvx2(f, d, count, masterAlpha);
#endif
    return MergeRowSse2(f, d, count, masterAlpha);
  }
#endif
  merge_detail::MergeRowPlain(f, d, count, masterAlpha);
}

}  // namespace orv
