// The photo reduction's 256-bit loops, compiled for processors that have them and
// chosen at run time.
#include "engine/raster/reduce_loops.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::reduce_detail {

namespace {

// The opaque row again, four positions per step: each position's taps are loaded four
// pixels at a time, shuffled into channel pairs and multiplied with the pair weights of
// the wide table; two positions share a vector. The same sums as above, to the bit.
// Chunks (groups of four taps) is fixed for the common reductions, 0 for any other.
template <int32_t Chunks>
__attribute__((target("avx2"))) void FilterOpaqueRowAvx2(const TColor32* src, const TWideAxis& wide,
                                                         uint16_t* out) {
  const __m256i pairsLow = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                            0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m256i pairsHigh = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1,  //
                                             8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  const __m256i half = _mm256_set1_epi32(int32_t(WeightHalf));
  const int32_t chunks = Chunks ? Chunks : wide.Taps / 4;
  const int32_t* start = wide.Start.data();
  const int32_t* w = wide.Weights.data();
  const int32_t outputs = wide.Outputs;
  for (int32_t i = 0; i < outputs; i += 4, start += 4, out += 16) {
    __m256i v[2];
#pragma GCC unroll 2
    for (int32_t h = 0; h < 2; ++h) {
      const TColor32* pa = src + start[2 * h];
      const TColor32* pb = src + start[2 * h + 1];
      __m256i acc = _mm256_setzero_si256();
#pragma GCC unroll 2
      for (int32_t c = 0; c < chunks; ++c, w += 16) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 4 * c));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 4 * c));
        const __m256i px = _mm256_inserti128_si256(_mm256_castsi128_si256(left), right, 1);
        const __m256i w01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
        const __m256i w23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8));
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(px, pairsLow), w01));
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(px, pairsHigh), w23));
      }
      acc = _mm256_sub_epi32(_mm256_slli_epi32(acc, 8), acc);  // x 255
      v[h] = _mm256_srli_epi32(_mm256_add_epi32(acc, half), WeightBits);
    }
    // The pack interleaves the halves: positions i, i+2, i+1, i+3 back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v[0], v[1]), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
  }
}

}  // namespace

void FilterOpaqueRowWide(const TColor32* src, const TWideAxis& wide, uint16_t* out) {
  switch (wide.Taps) {
    case 4: FilterOpaqueRowAvx2<1>(src, wide, out); break;
    case 8: FilterOpaqueRowAvx2<2>(src, wide, out); break;
    default: FilterOpaqueRowAvx2<0>(src, wide, out); break;
  }
}

namespace {

// An output row from opaque rows only, eight pixels per step. The filtered values are
// shifted by 32768 into signed 16-bit lanes so that two rows go through one
// multiply-add; the weights sum to WeightOne, so the shift comes back as one constant.
// Division by 255 is a multiply by 32897 and a shift by 23, exact for these values.
// The same bytes as the plain loop; alpha comes out 255. Pairs (of taps) is fixed for
// the common reductions, 0 for any other.
template <int32_t Pairs>
__attribute__((target("avx2"))) void FilterDownOpaqueAvx2(const uint16_t* const* rows, const int32_t* weights,
                                                          int32_t count, int32_t pixels, TColor32* out) {
  const int32_t pairs = Pairs ? Pairs : (count + 1) / 2;
  const uint16_t* first[WideMaxPairs];
  const uint16_t* second[WideMaxPairs];
  __m256i pairWeights[WideMaxPairs];
  for (int32_t p = 0; p < pairs; ++p) {
    const int32_t k0 = std::min(2 * p, count - 1), k1 = std::min(2 * p + 1, count - 1);
    first[p] = rows[k0];
    second[p] = rows[k1];
    const int32_t w0 = 2 * p < count ? weights[k0] : 0, w1 = 2 * p + 1 < count ? weights[k1] : 0;
    pairWeights[p] = _mm256_set1_epi32((w0 & 0xFFFF) | (w1 << 16));
  }
  const __m256i shift = _mm256_set1_epi16(int16_t(-32768));
  const __m256i back = _mm256_set1_epi32((32768 << WeightBits) + int32_t(WeightHalf));
  const __m256i round = _mm256_set1_epi16(127);
  const __m256i by255 = _mm256_set1_epi16(int16_t(32897));
  for (int32_t x = 0; x + 8 <= pixels; x += 8) {
    __m256i q[2];
#pragma GCC unroll 2
    for (int32_t j = 0; j < 2; ++j) {
      const size_t at = size_t(x) * 4 + size_t(j) * 16;
      __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
#pragma GCC unroll 4
      for (int32_t p = 0; p < pairs; ++p) {
        const __m256i a = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first[p] + at)), shift);
        const __m256i b = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second[p] + at)), shift);
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), pairWeights[p]));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), pairWeights[p]));
      }
      lo = _mm256_srli_epi32(_mm256_add_epi32(lo, back), WeightBits);
      hi = _mm256_srli_epi32(_mm256_add_epi32(hi, back), WeightBits);
      const __m256i sums = _mm256_packus_epi32(lo, hi);  // undoes the unpack's order
      q[j] = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(sums, round), by255), 7);
    }
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(q[0], q[1]), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), bytes);
  }
}

}  // namespace

void FilterDownOpaqueWide(const uint16_t* const* rows, const int32_t* weights, int32_t count, int32_t pixels,
                          TColor32* out) {
  switch ((count + 1) / 2) {
    case 1: FilterDownOpaqueAvx2<1>(rows, weights, count, pixels, out); break;
    case 2: FilterDownOpaqueAvx2<2>(rows, weights, count, pixels, out); break;
    default: FilterDownOpaqueAvx2<0>(rows, weights, count, pixels, out); break;
  }
}

}  // namespace orv::reduce_detail

#endif
