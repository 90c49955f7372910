// The span runs' 256-bit loops, compiled for processors that have them and chosen at
// run time: eight pixels a step, the arithmetic of the SSE2 loops in each 128-bit half.
#include "platform/gfx/span_runs.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "platform/gfx/blend.h"

namespace orv::span_detail {

namespace {

// One unpacked half of eight pixels, 16-bit lanes: MulDiv255(x, ia) + the colour's share.
__attribute__((target("avx2"))) inline __m256i ConstAlphaHalf(__m256i v, __m256i mul, __m256i share) {
  __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(v, mul), _mm256_set1_epi16(128));
  t = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
  return _mm256_add_epi16(t, share);
}

}  // namespace

__attribute__((target("avx2"))) ORV_SPAN_LOOP void KeepAlphaRunAvx2(uint32_t rgb, TColor32* d, int32_t count) {
  const __m256i keep = _mm256_set1_epi32(int32_t(0xFF000000u)), color = _mm256_set1_epi32(int32_t(rgb));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(p, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(p), keep), color));
  }
  KeepAlphaRunPlain(rgb, d + i, count - i);
}

__attribute__((target("avx2"))) ORV_SPAN_LOOP void ConstAlphaRunAvx2(TColor32 color, uint32_t a, TColor32* d, int32_t count) {
  const uint32_t ia = 255 - a;
  const int16_t fr = int16_t(MulDiv255(RedComponent(color), a));
  const int16_t fg = int16_t(MulDiv255(GreenComponent(color), a));
  const int16_t fb = int16_t(MulDiv255(BlueComponent(color), a));
  const __m256i zero = _mm256_setzero_si256(), mul = _mm256_set1_epi16(int16_t(ia));
  const __m256i share = _mm256_setr_epi16(fb, fg, fr, 0, fb, fg, fr, 0, fb, fg, fr, 0, fb, fg, fr, 0);
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    const __m256i b = _mm256_loadu_si256(p);
    // Unpacking and packing work within each 128-bit half, so the pixels keep their places.
    const __m256i mixed =
        _mm256_packus_epi16(ConstAlphaHalf(_mm256_unpacklo_epi8(b, zero), mul, share),
                            ConstAlphaHalf(_mm256_unpackhi_epi8(b, zero), mul, share));
    _mm256_storeu_si256(p, _mm256_or_si256(_mm256_andnot_si256(alpha, mixed), _mm256_and_si256(alpha, b)));
  }
  ConstAlphaRunPlain(color, a, d + i, count - i);
}

__attribute__((target("avx2"))) ORV_SPAN_LOOP void SolidRunAvx2(TColor32 color, TColor32* d, int32_t count) {
  const __m256i v = _mm256_set1_epi32(int32_t(color));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
  SolidRunPlain(color, d + i, count - i);
}

}  // namespace orv::span_detail

#endif
