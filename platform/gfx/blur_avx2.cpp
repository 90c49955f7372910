// The 256-bit loops of GaussianBlur32 and of the fast blur, compiled for processors
// that have them and chosen at run time.
#include "platform/gfx/blur_lanes.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <cstring>
#include <immintrin.h>

namespace orv::blur_detail {

namespace {

// The same arithmetic with 256-bit vectors: the same IEEE operations in the same order
// (no fused multiply-add), so the bytes are those of the baseline loops. One step is
// eight pixels, four vectors of eight channel values.
__attribute__((target("avx2"), always_inline)) inline void GaussLoad8(const uint8_t* p, __m256* v) {
  for (int k = 0; k < 4; ++k)
    v[k] = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * k))));
}

__attribute__((target("avx2"), always_inline)) inline void GaussStore8(const __m256* v, uint8_t* p) {
  const __m256i a = _mm256_packus_epi32(_mm256_cvttps_epi32(v[0]), _mm256_cvttps_epi32(v[1]));
  const __m256i b = _mm256_packus_epi32(_mm256_cvttps_epi32(v[2]), _mm256_cvttps_epi32(v[3]));
  // The packs work within 128-bit halves: put the 4-byte groups back in order.
  const __m256i c = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), c);
}

}  // namespace

__attribute__((target("avx2"))) void GaussLanesWide(TColor32* base, int32_t count, size_t stride, int32_t n,
                                                    int32_t w, int32_t aheadTotal, float* ring) {
  // ring: 4 stages x w steps x 32 values
  const size_t bytes = size_t(count) * 4;
  const bool full = count == 8;
  auto bytesAt = [](TColor32* b, size_t i, size_t s) { return reinterpret_cast<uint8_t*>(b + i * s); };
  alignas(32) uint8_t raw[32] = {};
  __m256 first[4], last[4];
  std::memcpy(raw, bytesAt(base, 0, stride), bytes);
  GaussLoad8(raw, first);
  std::memcpy(raw, bytesAt(base, size_t(n - 1), stride), bytes);
  GaussLoad8(raw, last);
  const __m256 inverse = _mm256_set1_ps(1.0f / float(w));
  __m256 sum[4][4];
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) sum[k][l] = _mm256_add_ps(_mm256_mul_ps(first[l], _mm256_set1_ps(float(w))), _mm256_set1_ps(0.5f));
  for (size_t e = 0; e < size_t(4) * size_t(w); ++e)
    for (int l = 0; l < 4; ++l) _mm256_store_ps(ring + e * 32 + size_t(l) * 8, first[l]);
  const size_t stageSize = size_t(w) * 32;
  size_t pos = 0;
  for (int32_t i = 0, steps = n + aheadTotal; i < steps; ++i) {
    __m256 v[4];
    // A column's next lines are a row apart: fetched ahead, the loads do not wait on
    // memory (the processor's own prefetch does not cross pages).
    if (i + GaussPrefetchSteps < n)
      _mm_prefetch(reinterpret_cast<const char*>(bytesAt(base, size_t(i + GaussPrefetchSteps), stride)), _MM_HINT_T0);
    if (i >= n - 1) {
      for (int l = 0; l < 4; ++l) v[l] = last[l];
    } else if (full) {
      GaussLoad8(bytesAt(base, size_t(i), stride), v);
    } else {
      std::memcpy(raw, bytesAt(base, size_t(i), stride), bytes);
      GaussLoad8(raw, v);
    }
    // Unrolled, so that the sums and the ring's addresses need no loop of their own.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      float* slot = ring + size_t(k) * stageSize + pos;
#pragma GCC unroll 4
      for (int l = 0; l < 4; ++l) {
        const __m256 old = _mm256_load_ps(slot + 8 * l);
        sum[k][l] = _mm256_add_ps(sum[k][l], _mm256_sub_ps(v[l], old));
        _mm256_store_ps(slot + 8 * l, v[l]);
        v[l] = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_mul_ps(sum[k][l], inverse)));
      }
    }
    pos += 32;
    if (pos == stageSize) pos = 0;
    if (i >= aheadTotal) {
      uint8_t* out = bytesAt(base, size_t(i - aheadTotal), stride);
      if (full) {
        GaussStore8(v, out);
      } else {
        GaussStore8(v, raw);
        std::memcpy(out, raw, bytes);
      }
    }
  }
}

ORV_WIDE_TARGET_BEGIN
namespace wide {
#include "platform/gfx/blur_kernels.inc"

void FastBlurRows(const uint16_t* line, int n, const int* radii, int stages, bool exact, float* ring,
                  uint16_t* const* out, const size_t* stripStride) {
  KFastBlurRows(line, n, radii, stages, exact, reinterpret_cast<KV8f*>(ring), out, stripStride);
}
void PremultiplyFour(const TColor32* const* rows, int n, uint16_t* line) { KPremultiplyFour(rows, n, line); }
void FastBlurColumn(const uint16_t* in, int n, const int* radii, int stages, bool exact, float* ring, TColor32* out,
                    size_t outStride, int count) {
  KFastBlurColumn(in, n, radii, stages, exact, reinterpret_cast<KV8f*>(ring), out, outStride, count);
}
void Unpremultiply(const uint16_t* p, TColor32* dst, int count) { KUnpremultiply(p, dst, count); }
void RunningMeanPixels(const uint16_t* in, uint16_t* out, int n, int w) { KRunningMeanPixels(in, out, n, w); }
int32_t BoxRun(const int32_t* add, const int32_t* sub, int32_t* out, int64_t count, int32_t sum, int32_t window,
               float inverse) {
  return KBoxRun(add, sub, out, count, sum, window, inverse);
}
}  // namespace wide
ORV_WIDE_TARGET_END

void FastBlurRowsWide(const uint16_t* line, int n, const int* radii, int stages, bool exact, float* ring,
                      uint16_t* const* out, const size_t* stripStride) {
  wide::FastBlurRows(line, n, radii, stages, exact, ring, out, stripStride);
}
void PremultiplyFourWide(const TColor32* const* rows, int n, uint16_t* line) { wide::PremultiplyFour(rows, n, line); }
void FastBlurColumnWide(const uint16_t* in, int n, const int* radii, int stages, bool exact, float* ring,
                        TColor32* out, size_t outStride, int count) {
  wide::FastBlurColumn(in, n, radii, stages, exact, ring, out, outStride, count);
}
void UnpremultiplyWide(const uint16_t* p, TColor32* dst, int count) { wide::Unpremultiply(p, dst, count); }
void RunningMeanPixelsWide(const uint16_t* in, uint16_t* out, int n, int w) { wide::RunningMeanPixels(in, out, n, w); }
int32_t BoxRunWide(const int32_t* add, const int32_t* sub, int32_t* out, int64_t count, int32_t sum, int32_t window,
                   float inverse) {
  return wide::BoxRun(add, sub, out, count, sum, window, inverse);
}

}  // namespace orv::blur_detail

#endif
