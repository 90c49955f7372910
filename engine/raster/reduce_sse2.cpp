// The photo reduction's 128-bit loops.
#include "engine/raster/reduce_loops.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace orv::reduce_detail {

// A row without transparency (most photo rows): alpha is 255 throughout, so the
// weighted sum of the plain channels times 255 is the premultiplied sum, to the bit.
// Two taps go through one multiply-add of 16-bit lanes.
void FilterOpaqueRowSse2(const TColor32* src, const TFilterAxis& axis, uint16_t* out) {
  const int32_t* weights = axis.Weights.data();
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(int32_t(WeightHalf));
  alignas(16) int32_t lanes[4];
  for (const TTaps& t : axis.Taps) {
    const TColor32* p = src + t.First;
    const int32_t* w = weights + t.Offset;
    __m128i acc = zero;
    int32_t k = 0;
    for (; k + 1 < t.Count; k += 2) {
      const __m128i px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)), zero);
      const __m128i pairs = _mm_unpacklo_epi16(px, _mm_srli_si128(px, 8));  // b0 b1 g0 g1 r0 r1 a0 a1
      acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, _mm_set1_epi32((w[k + 1] << 16) | w[k])));
    }
    if (k < t.Count) {
      const __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(p[k])), zero);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(px, zero), _mm_set1_epi32(w[k])));
    }
    acc = _mm_sub_epi32(_mm_slli_epi32(acc, 8), acc);  // x 255
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_srli_epi32(_mm_add_epi32(acc, half), WeightBits));
    out[0] = uint16_t(lanes[0]);
    out[1] = uint16_t(lanes[1]);
    out[2] = uint16_t(lanes[2]);
    out[3] = uint16_t(lanes[3]);
    out += 4;
  }
}

namespace {

// sums[i] += w x row[i] over a filtered row.
void AccumulateRowSse2(uint32_t* sums, const uint16_t* row, uint32_t w, size_t count) {
  size_t i = 0;
  const __m128i weight = _mm_set1_epi16(int16_t(w));  // w <= 16384
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i lo = _mm_mullo_epi16(v, weight), hi = _mm_mulhi_epu16(v, weight);
    __m128i* a = reinterpret_cast<__m128i*>(sums + i);
    _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_unpacklo_epi16(lo, hi)));
    _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_unpackhi_epi16(lo, hi)));
  }
  for (; i < count; ++i) sums[i] += w * row[i];
}

}  // namespace

void FilterDownSse2(const uint16_t* const* rows, const int32_t* weights, int32_t count, int32_t width,
                    TColor32* out) {
  thread_local std::vector<uint32_t> sums;
  const size_t values = size_t(width) * 4;
  sums.assign(values, WeightHalf);
  for (int32_t k = 0; k < count; ++k) AccumulateRowSse2(sums.data(), rows[k], uint32_t(weights[k]), values);
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t* v = sums.data() + size_t(x) * 4;
    out[x] = PixelFromSums(v[0] >> WeightBits, v[1] >> WeightBits, v[2] >> WeightBits, v[3] >> WeightBits);
  }
}

}  // namespace orv::reduce_detail

#endif
