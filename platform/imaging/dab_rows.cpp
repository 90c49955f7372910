/*
 * Blends one brush colour into a run of pixels by a weight per pixel, either over what the row now
 * holds or afresh from a saved base, so that overlapping dabs do not build up. DabRows picks the
 * pair of loops, and a vector loop takes whole groups and hands the leftover pixels to a narrower
 * one, ending in the plain loop, which takes any count. PaintOnce relies on most carrying over
 * from one call to the next.
 */
#include "platform/imaging/dab_rows.h"

#include <cstring>

#include "platform/gfx/fast_paths.h"
#include "platform/imaging/retouch.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orv {

namespace dab_detail {

namespace {

inline TColor32 MixPixel(TColor32 c, TColor32 color, int w, bool alpha) {
  const int a = AlphaComponent(c);
  // Alpha heads for 255 and not for color's own alpha, which is never read here.
  return (TColor32(alpha ? MixChannel(a, 255, w) : a) << 24) |
         (TColor32(MixChannel(RedComponent(c), RedComponent(color), w)) << 16) |
         (TColor32(MixChannel(GreenComponent(c), GreenComponent(color), w)) << 8) |
         MixChannel(BlueComponent(c), BlueComponent(color), w);
}

}  // namespace

void PaintRowPlain(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha) {
  for (int32_t k = 0; k < count; ++k)
    if (weights[k]) row[k] = MixPixel(row[k], color, weights[k], alpha);
}

void PaintOnceRowPlain(TColor32* row, const TColor32* base, uint8_t* most, const uint8_t* weights, int32_t count,
                       TColor32 color, bool alpha) {
  for (int32_t k = 0; k < count; ++k) {
    // Equal weights are skipped as well. After a dab of 100, a second 100 changes nothing, while
    // 150 mixes base at 150 rather than adding to the earlier result.
    if (weights[k] <= most[k]) continue;
    most[k] = weights[k];
    row[k] = MixPixel(base[k], color, weights[k], alpha);
  }
}

#if defined(__x86_64__)
namespace {

#define DMV __m128i
#define DM(op) _mm_##op
#define DMSI(op) _mm_##op##_si128
#include "platform/imaging/dab_mix.inc"
#undef DMV
#undef DM
#undef DMSI

// Four bytes, each spread over its pixel's four.
inline __m128i Spread4(uint32_t four) {
  __m128i v = _mm_cvtsi32_si128(int32_t(four));
  // Bytes a b c d become aabbccdd here, then aaaabbbbccccdddd.
  v = _mm_unpacklo_epi8(v, v);
  return _mm_unpacklo_epi16(v, v);
}

inline uint32_t Load4(const uint8_t* p) {
  uint32_t v;
  // The copy allows p at any alignment.
  std::memcpy(&v, p, 4);
  return v;
}

// The lanes that keep a weight: alpha's only with alpha editing.
inline __m128i WeightLanes(bool alpha) { return _mm_set1_epi32(alpha ? -1 : 0x00FFFFFF); }

}  // namespace

void PaintRowSse2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha) {
  const __m128i target = DabTarget(color), lanes = WeightLanes(alpha);
  int32_t k = 0;
  // With count 10 this takes pixels 0 to 7 and the plain loop the last two.
  for (; k + 4 <= count; k += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(row + k);
    _mm_storeu_si128(p, DabMix(_mm_loadu_si128(p), _mm_and_si128(Spread4(Load4(weights + k)), lanes), target));
  }
  PaintRowPlain(row + k, weights + k, count - k, color, alpha);
}

void PaintOnceRowSse2(TColor32* row, const TColor32* base, uint8_t* most, const uint8_t* weights, int32_t count,
                      TColor32 color, bool alpha) {
  const __m128i target = DabTarget(color), lanes = WeightLanes(alpha);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128i w = _mm_cvtsi32_si128(int32_t(Load4(weights + k))), m = _mm_cvtsi32_si128(int32_t(Load4(most + k)));
    // SSE2 compares bytes for greater only as signed, so the unsigned maximum stands in: it equals
    // m exactly where w <= m.
    const __m128i larger = _mm_max_epu8(w, m);
    // 0xFF where the weight is above the most so far: there the pixel changes.
    const uint32_t above = ~uint32_t(_mm_cvtsi128_si32(_mm_cmpeq_epi8(larger, m)));
    const uint32_t kept = uint32_t(_mm_cvtsi128_si32(larger));
    std::memcpy(most + k, &kept, 4);
    // The mask covers alpha too, whatever the alpha flag: a taken pixel gets base's alpha when
    // alpha is not edited, as in the plain loop.
    const __m128i take = Spread4(above);
    const __m128i mixed =
        DabMix(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + k)), _mm_and_si128(Spread4(Load4(weights + k)), lanes),
             target);
    __m128i* p = reinterpret_cast<__m128i*>(row + k);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(take, mixed), _mm_andnot_si128(take, _mm_loadu_si128(p))));
  }
  PaintOnceRowPlain(row + k, base + k, most + k, weights + k, count - k, color, alpha);
}
#endif

}  // namespace dab_detail

TDabRows DabRows() {
  using namespace dab_detail;
  if (!FastPathOn(fpVectorLoops)) return {PaintRowPlain, PaintOnceRowPlain};
#if defined(__x86_64__)
  if (WideVectorsOn()) return {PaintRowAvx2, PaintOnceRowAvx2};
  return {PaintRowSse2, PaintOnceRowSse2};
#else
  return {PaintRowPlain, PaintOnceRowPlain};
#endif
}

}  // namespace orv
