/*
 * Fills a stretch of a row with one colour in three ways: replacing the colour but keeping each
 * pixel's alpha, mixing at a constant alpha, or overwriting whole pixels. A caller asks once for a
 * table of three function pointers and then calls through it for each run. The SSE2 loops take
 * four pixels a step and pass what is left to their plain twins, so both must round alike or a
 * run's tail would show.
 */
#include "platform/gfx/span_runs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/blend.h"
#include "platform/gfx/fast_paths.h"

namespace orv {

namespace span_detail {

// The alpha byte of rgb must be zero, since its bits are ORed into the alpha being kept.
ORV_SPAN_LOOP void KeepAlphaRunPlain(uint32_t rgb, TColor32* d, int32_t count) {
  for (int32_t i = 0; i < count; ++i) d[i] = (d[i] & 0xFF000000) | rgb;
}

// Per channel c' = MulDiv255(c_f, a) + MulDiv255(c_b, 255 - a), the colour's share
// worked out once.
ORV_SPAN_LOOP void ConstAlphaRunPlain(TColor32 color, uint32_t a, TColor32* d, int32_t count) {
  const uint32_t ia = 255 - a;
  const uint32_t fr = MulDiv255(RedComponent(color), a);
  const uint32_t fg = MulDiv255(GreenComponent(color), a);
  const uint32_t fb = MulDiv255(BlueComponent(color), a);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t b = d[i];
    const uint32_t r = fr + MulDiv255((b >> 16) & 0xFF, ia);
    const uint32_t g = fg + MulDiv255((b >> 8) & 0xFF, ia);
    const uint32_t bl = fb + MulDiv255(b & 0xFF, ia);
    // The sums need no mask: the two shares are at most a and 255 - a, so with a = 128 white over
    // white gives 128 + 127 = 255 and nothing carries into the next channel.
    d[i] = (b & 0xFF000000) | (r << 16) | (g << 8) | bl;
  }
}

ORV_SPAN_LOOP void SolidRunPlain(TColor32 color, TColor32* d, int32_t count) {
  for (int32_t i = 0; i < count; ++i) d[i] = color;
}

}  // namespace span_detail

namespace {

#if defined(__SSE2__)
ORV_SPAN_LOOP void KeepAlphaRunSse2(uint32_t rgb, TColor32* d, int32_t count) {
  const __m128i keep = _mm_set1_epi32(int32_t(0xFF000000u)), color = _mm_set1_epi32(int32_t(rgb));
  int32_t i = 0;
  // With a count of 7 this runs once and leaves 3 pixels to the plain loop.
  for (; i + 4 <= count; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep), color));
  }
  span_detail::KeepAlphaRunPlain(rgb, d + i, count - i);
}

ORV_SPAN_LOOP void ConstAlphaRunSse2(TColor32 color, uint32_t a, TColor32* d, int32_t count) {
  const uint32_t ia = 255 - a;
  const uint32_t fr = MulDiv255(RedComponent(color), a);
  const uint32_t fg = MulDiv255(GreenComponent(color), a);
  const uint32_t fb = MulDiv255(BlueComponent(color), a);
  // 16-bit lanes hold B, G, R, A of two pixels; x * ia + 128 stays below 65,536, and
  // the share plus the destination's part stays at most 255.
  const __m128i zero = _mm_setzero_si128();
  const __m128i mul = _mm_set1_epi16(int16_t(ia)), bias = _mm_set1_epi16(128);
  const __m128i share = _mm_setr_epi16(int16_t(fb), int16_t(fg), int16_t(fr), 0, int16_t(fb), int16_t(fg),
                                       int16_t(fr), 0);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  auto half = [&](__m128i v) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, mul), bias);
    // Divides by 255 with rounding: for v = 200 and ia = 127, t is 25,528, and (25,528 + 99) >> 8
    // = 100. The shifts must be logical, as lanes can pass 32,767.
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_add_epi16(t, share);
  };
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    const __m128i b = _mm_loadu_si128(p);
    const __m128i mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(b, zero)), half(_mm_unpackhi_epi8(b, zero)));
    // The mixed alpha lane is meaningless and is replaced by the destination's own alpha.
    _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, b)));
  }
  span_detail::ConstAlphaRunPlain(color, a, d + i, count - i);
}

ORV_SPAN_LOOP void SolidRunSse2(TColor32 color, TColor32* d, int32_t count) {
  const __m128i v = _mm_set1_epi32(int32_t(color));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
  span_detail::SolidRunPlain(color, d + i, count - i);
}
#endif

}  // namespace

TSpanRuns SpanRuns() {
#if defined(__SSE2__)
  if (FastPathOn(fpVectorLoops)) {
#if defined(__x86_64__)
    // Asked only once vector loops are on, so switching those off rules out the AVX2 loops too.
    if (WideVectorsOn())
      return {span_detail::KeepAlphaRunAvx2, span_detail::ConstAlphaRunAvx2, span_detail::SolidRunAvx2};
#endif
    return {KeepAlphaRunSse2, ConstAlphaRunSse2, SolidRunSse2};
  }
#endif
  return {span_detail::KeepAlphaRunPlain, span_detail::ConstAlphaRunPlain, span_detail::SolidRunPlain};
}

}  // namespace orv
