#include "engine/raster/samplers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/raster/merge_row.h"
#include "engine/raster/sampler_loops.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/scope.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

// Far-off positions are held where 24.8 arithmetic cannot overflow; they read as the
// outer colour all the same.
constexpr double kFarAway = 1e12;

int64_t ToFixed8(double v) {
  if (!(v > -kFarAway)) v = -kFarAway;  // also catches NaN
  if (v > kFarAway) v = kFarAway;
  return static_cast<int64_t>(std::nearbyint(v * 256.0));
}

void MapPoint(const TdtpGenericTransform& t, double x, double y, double& qx, double& qy) {
  if (const auto* affine = dynamic_cast<const TdtpTransform*>(&t)) return affine->Transform(x, y, qx, qy);
  TFloatPoint q;
  t.Transform({static_cast<float>(x), static_cast<float>(y)}, q);
  qx = q.X, qy = q.Y;
}

// Linear interpolation of two colours, red with blue and alpha with green in one word
// each; w is the weight of b (0..256). At w = 0 the result is a exactly.
inline TColor32 Lerp(TColor32 a, TColor32 b, uint32_t w) {
  const uint32_t iw = 256 - w;
  const uint32_t rb = (((a & 0x00FF00FF) * iw + (b & 0x00FF00FF) * w + 0x00800080) >> 8) & 0x00FF00FF;
  const uint32_t ag = ((((a >> 8) & 0x00FF00FF) * iw + ((b >> 8) & 0x00FF00FF) * w + 0x00800080) >> 8) & 0x00FF00FF;
  return rb | (ag << 8);
}

}  // namespace

TdtpSampler::TdtpSampler() = default;

TdtpSampler::~TdtpSampler() = default;

void TdtpSampler::SetTransform(const TdtpGenericTransform* t) {
  FTransform = t;
  FInverseTransform.reset();
  if (!t) return;
  std::unique_ptr<TdtpGenericTransform> inverse = t->Create();
  inverse->Assign(*t);
  if (inverse->Invert()) FInverseTransform = std::move(inverse);
}

TdtpMapSampler::TdtpMapSampler() { SetOversampling(2); }

void TdtpMapSampler::SetOversampling(int n) {
  if (int64_t(n) * n == FSampleCount) return;
  if (n < 1 || n > 6) throw ESamplerError("Illegal oversampling value");
  FOversampling = n;
  FSampleCount = n * n;
  FSubPixelOffsets.clear();
  if (n == 1) {
    FRowMethod = &TdtpMapSampler::SingleRow;
    return;
  }
  FRowMethod = &TdtpMapSampler::OversampledRow;
  FSubPixelOffsets.resize(size_t(FSampleCount));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      FSubPixelOffsets[size_t(j + n * i)] = {static_cast<float>((i + 0.5) / n - 0.5),
                                             static_cast<float>((j + 0.5) / n - 0.5)};
}

void TdtpMapSampler::SpreadSteps(int64_t total, int32_t n, std::vector<int64_t>& steps) {
  steps.resize(size_t(n) + 1);
  steps[0] = 0;
  const int64_t q = total / n, r = total % n, sign = total < 0 ? -1 : 1;
  int64_t acc = 0, rem = 0;
  for (int32_t i = 1; i <= n; ++i) {
    acc += q;
    rem += r;
    if (std::llabs(rem) >= n) {
      acc += sign;
      rem -= sign * n;
    }
    steps[size_t(i)] = acc;
  }
}

namespace {

// The blend weights (0..255 toward the next pixel) remapped for oversampling N: the
// blend between neighbours narrows to 1/N of a pixel, so that the N x N sub-samples see
// each source pixel as a square: the identity stays exact and an edge turned by any
// angle is covered by area. The extra step outwards absorbs the rounding of sub-sample
// positions to 1/256 pixel. N = 1 is plain bilinear.
struct TWeightTables {
  uint16_t Table[7][256];
  TWeightTables() {
    for (int n = 1; n <= 6; ++n)
      for (int w = 0; w < 256; ++w) {
        int32_t d = w - 128;
        d += d > 0 ? 1 : d < 0 ? -1 : 0;
        Table[n][w] = static_cast<uint16_t>(n == 1 ? w : std::clamp(d * n + 128, 0, 256));
      }
  }
};

const uint16_t* WeightTable(int oversampling) {
  static const TWeightTables tables;
  return tables.Table[std::clamp(oversampling, 1, 6)];
}

// What a row of lookups needs of the source, read once per row.
struct TSourceView {
  const TColor32* Bits;
  int64_t Width;
  int64_t Left, Top, Right, Bottom;  // the clip rectangle
  TColor32 Outer;
  const uint16_t* Weights;

  TSourceView(const TBitmap32& b, int oversampling)
      : Bits(b.Bits()), Width(b.Width()), Left(b.ClipRect().Left), Top(b.ClipRect().Top),
        Right(b.ClipRect().Right), Bottom(b.ClipRect().Bottom), Outer(b.OuterColor()),
        Weights(WeightTable(oversampling)) {}
};

[[gnu::noinline]] TColor32 SampleEdge(const TSourceView& v, int64_t ix, int64_t iy, uint32_t wx, uint32_t wy) {
  if (ix + 1 < v.Left || iy + 1 < v.Top || ix >= v.Right || iy >= v.Bottom) return v.Outer;
  auto at = [&](int64_t px, int64_t py) {
    return px >= v.Left && py >= v.Top && px < v.Right && py < v.Bottom ? v.Bits[py * v.Width + px] : v.Outer;
  };
  return Lerp(Lerp(at(ix, iy), at(ix + 1, iy), wx), Lerp(at(ix, iy + 1), at(ix + 1, iy + 1), wx), wy);
}

inline TColor32 Sample(const TSourceView& v, int64_t x, int64_t y) {
  // Pixel centres sit at half pixels: move them onto the integer grid first.
  x -= 128;
  y -= 128;
  const int64_t ix = x >> 8, iy = y >> 8;
  const uint32_t wx = v.Weights[x & 255], wy = v.Weights[y & 255];
  if (ix >= v.Left && iy >= v.Top && ix + 1 < v.Right && iy + 1 < v.Bottom) {
    const TColor32* p = v.Bits + iy * v.Width + ix;
    const TColor32* q = p + v.Width;
    return Lerp(Lerp(p[0], p[1], wx), Lerp(q[0], q[1], wx), wy);
  }
  return SampleEdge(v, ix, iy, wx, wy);
}

}  // namespace

TColor32 TdtpMapSampler::Lookup(const TBitmap32& source, int64_t x, int64_t y, int oversampling) {
  return Sample(TSourceView(source, oversampling), x, y);
}

void TdtpMapSampler::SingleRow(int32_t x, int32_t y, int32_t count, TColor32* out, TScratch& scratch) const {
  const TdtpGenericTransform& inv = *FInverseTransform;
  const TSourceView src(*FSource, 1);
  const double cx = x + 0.5, cy = y + 0.5;
  if (inv.HasTransform() && count > 1) {
    double p0x, p0y, p1x, p1y;
    MapPoint(inv, cx, cy, p0x, p0y);
    MapPoint(inv, cx + (count - 1), cy, p1x, p1y);
    SpreadSteps(ToFixed8(p1x - p0x), count - 1, scratch.StepsX);
    SpreadSteps(ToFixed8(p1y - p0y), count - 1, scratch.StepsY);
    const int64_t fx = ToFixed8(p0x), fy = ToFixed8(p0y);
    const int64_t* sx = scratch.StepsX.data();
    const int64_t* sy = scratch.StepsY.data();
    for (int32_t k = 0; k < count; ++k) out[k] = Sample(src, fx + sx[k], fy + sy[k]);
    return;
  }
  for (int32_t k = 0; k < count; ++k) {
    double px, py;
    MapPoint(inv, cx + k, cy, px, py);
    out[k] = Sample(src, ToFixed8(px), ToFixed8(py));
  }
}

void TdtpMapSampler::OversampledRow(int32_t x, int32_t y, int32_t count, TColor32* out, TScratch& scratch) const {
  const TdtpGenericTransform& inv = *FInverseTransform;
  const TSourceView src(*FSource, FOversampling);
  const int s = FSampleCount;
  if (scratch.Samples.size() < size_t(s) * size_t(count)) scratch.Samples.resize(size_t(s) * size_t(count));
  TColor32* samples = scratch.Samples.data();
  const double cx = x + 0.5, cy = y + 0.5;
  if (inv.HasTransform() && count > 1) {
    double p0x, p0y, p1x, p1y;
    MapPoint(inv, cx, cy, p0x, p0y);
    MapPoint(inv, cx + (count - 1), cy, p1x, p1y);
    SpreadSteps(ToFixed8(p1x - p0x), count - 1, scratch.StepsX);
    SpreadSteps(ToFixed8(p1y - p0y), count - 1, scratch.StepsY);
    const int64_t* sx = scratch.StepsX.data();
    const int64_t* sy = scratch.StepsY.data();
    for (int i = 0; i < s; ++i) {
      double qx, qy;
      MapPoint(inv, cx + FSubPixelOffsets[size_t(i)].X, cy + FSubPixelOffsets[size_t(i)].Y, qx, qy);
      const int64_t fx = ToFixed8(qx), fy = ToFixed8(qy);
      for (int32_t k = 0; k < count; ++k) samples[size_t(k) * s + i] = Sample(src, fx + sx[k], fy + sy[k]);
    }
  } else {
    for (int i = 0; i < s; ++i)
      for (int32_t k = 0; k < count; ++k) {
        double qx, qy;
        MapPoint(inv, cx + FSubPixelOffsets[size_t(i)].X + k, cy + FSubPixelOffsets[size_t(i)].Y, qx, qy);
        samples[size_t(k) * s + i] = Sample(src, ToFixed8(qx), ToFixed8(qy));
      }
  }
  // The mean of each byte, truncated: v / s as a multiply by a rounded-up reciprocal,
  // exact for the sums that s samples of bytes can reach.
  const uint64_t recip = ((uint64_t(1) << 32) + uint64_t(s) - 1) / uint64_t(s);
  auto div = [recip](uint32_t v) { return static_cast<uint32_t>((uint64_t(v) * recip) >> 32); };
  for (int32_t k = 0; k < count; ++k) {
    const TColor32* p = samples + size_t(k) * s;
    uint32_t rb = 0, ag = 0;  // two bytes per word: s x 255 stays below 2^16
    for (int i = 0; i < s; ++i) {
      rb += p[i] & 0x00FF00FF;
      ag += (p[i] >> 8) & 0x00FF00FF;
    }
    out[k] = div(rb & 0xFFFF) | div(rb >> 16) << 16 | div(ag & 0xFFFF) << 8 | div(ag >> 16) << 24;
  }
}

namespace {

// Row steps as SpreadSteps spreads them, at any k without the table: k x Q plus the
// truncated k x R / N, which is what its running remainder adds up to.
struct TStepper {
  int64_t Q = 0, R = 0, Sign = 1;
  int32_t N = 0;  // 0: a single pixel, no steps
  void Set(int64_t total, int32_t n) {
    N = n;
    Q = n ? total / n : 0;
    R = n ? total % n : 0;
    Sign = total < 0 ? -1 : 1;
  }
  int64_t At(int64_t k) const { return N ? k * Q + k * R / N : 0; }
  // steps[a .. a + count) into out.
  void Fill(int64_t a, int32_t count, int64_t* out) const {
    if (!N) return void(std::fill_n(out, count, 0));
    int64_t acc = At(a), rem = a * R % N;
    for (int32_t k = 0; k < count; ++k) {
      out[k] = acc;
      acc += Q;
      rem += R;
      if (std::llabs(rem) >= N) {
        acc += Sign;
        rem -= Sign * N;
      }
    }
  }
};

// The k in [0, count) with lo <= (base + step(k) - 128) >> 8 < hi, the steps being
// monotone: an interval [a, b). In closed form: step(k) = k Q + k R / N truncated is
// the truncated k T / N for the total T = Q N + R (Q and R share T's sign), so each
// bound is one division where a search would take one per probe.
void Window(const TStepper& st, int32_t count, int64_t base, int64_t lo, int64_t hi, int32_t& a, int32_t& b) {
  const int64_t total = st.Q * st.N + st.R;
  if (st.N == 0 || total == 0) {
    const int64_t v = (base - 128) >> 8;
    a = v >= lo ? 0 : count;
    b = v >= hi ? 0 : count;
    if (b < a) b = a;
    return;
  }
  // The first k with k |T| / N >= need (truncated), limited to count: 64 bits while
  // need x N fits (need is a source position in 1/256 pixel, N below 2^31), else 128.
  const uint64_t n = uint64_t(st.N), t = total < 0 ? 0 - uint64_t(total) : uint64_t(total);
  auto firstReaching = [&](int64_t need) -> int32_t {
    if (need <= 0) return 0;
    if (need < (int64_t(1) << 31)) {
      const uint64_t k = uint64_t(need) * n / t + (uint64_t(need) * n % t != 0);
      return static_cast<int32_t>(std::min<uint64_t>(k, uint64_t(count)));
    }
    const unsigned __int128 p = static_cast<unsigned __int128>(need) * n;
    const unsigned __int128 k = p / t + (p % t != 0);
    return static_cast<int32_t>(std::min<unsigned __int128>(k, count));
  };
  if (total > 0) {
    // Rising: at(k) >= bound once step(k) >= (bound << 8) + 128 - base.
    a = firstReaching((lo << 8) + 128 - base);
    b = firstReaching((hi << 8) + 128 - base);
  } else {
    // Falling: at(k) < bound once -step(k) >= base - 128 - (bound << 8) + 1.
    a = firstReaching(base - 128 - (hi << 8) + 1);
    b = firstReaching(base - 128 - (lo << 8) + 1);
  }
  if (b < a) b = a;
}

// Sample without the edge checks: the four neighbours are inside the clip.
inline void AddInner(const TSourceView& v, int64_t x, int64_t y, uint32_t& rb, uint32_t& ag) {
  x -= 128;
  y -= 128;
  const uint32_t wx = v.Weights[x & 255], wy = v.Weights[y & 255];
  const TColor32* p = v.Bits + (y >> 8) * v.Width + (x >> 8);
  const TColor32* q = p + v.Width;
  const TColor32 c = Lerp(Lerp(p[0], p[1], wx), Lerp(q[0], q[1], wx), wy);
  rb += c & 0x00FF00FF;
  ag += (c >> 8) & 0x00FF00FF;
}

#if defined(__SSE2__)
// AddInner's colour in the low four 16-bit lanes, channel for channel the same sums:
// every one stays below 2^16, so the 16-bit products and adds are exact. Inlined
// always: at -O1 (the sanitizer builds) clang calls it, a call per sub-sample.
[[gnu::always_inline]] inline __m128i InnerVector(const TSourceView& v, int64_t x, int64_t y) {
  x -= 128;
  y -= 128;
  const int16_t wx = int16_t(v.Weights[x & 255]), wy = int16_t(v.Weights[y & 255]);
  const TColor32* p = v.Bits + (y >> 8) * v.Width + (x >> 8);
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i t = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + v.Width)));
  // Left neighbours of both rows, then the right ones; the top row in lanes 0 to 3.
  const __m128i left = _mm_unpacklo_epi8(t, zero), right = _mm_unpackhi_epi8(t, zero);
  const __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(int16_t(256 - wx))),
                                                               _mm_mullo_epi16(right, _mm_set1_epi16(wx))),
                                                 half),
                                   8);
  const __m128i m = _mm_mullo_epi16(h, _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - wy)), _mm_set1_epi16(wy)));
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), half), 8);
}

#define SRV __m128i
#define SR(op) _mm_##op
#define SRSI(op) _mm_##op##_si128
#define SR_STEP 4
#include "engine/raster/shifted_run.inc"
#undef SRV
#undef SR
#undef SRSI
#undef SR_STEP
#endif

inline void AddChecked(const TSourceView& v, int64_t x, int64_t y, uint32_t& rb, uint32_t& ag) {
  const TColor32 c = Sample(v, x, y);
  rb += c & 0x00FF00FF;
  ag += (c >> 8) & 0x00FF00FF;
}

// n pixels of S sub-samples each (S = 0: s at run time), each the truncated mean of its
// sub-samples as OversampledRow takes it; sx, sy and out start at the first of them.
template <int S, bool Inner>
void SampleSpan(const TSourceView& v, const int64_t* fx, const int64_t* fy, int s, const int64_t* sx,
                const int64_t* sy, int32_t n, TColor32* out) {
  const int m = S ? S : s;
  const uint64_t recip = ((uint64_t(1) << 32) + uint64_t(m) - 1) / uint64_t(m);
  auto div = [=](uint32_t w) { return static_cast<uint32_t>((uint64_t(w) * recip) >> 32); };
#if defined(__SSE2__)
  // The vector loops unless fpVectorLoops is off; at one sample a pixel the 256-bit one
  // takes the run four pixels a step where the processor has it, this one the rest.
  if (Inner && FastPathOn(fpVectorLoops)) {
    int32_t k = 0;
#if defined(__x86_64__)
    if (S == 1 && WideVectorsOn()) k = sampler_detail::BilinearRunAvx2(v.Bits, v.Width, fx[0], fy[0], sx, sy, n, out);
#endif
    for (; k < n; ++k) {
      __m128i acc = _mm_setzero_si128();
      for (int i = 0; i < m; ++i) acc = _mm_add_epi16(acc, InnerVector(v, fx[i] + sx[k], fy[i] + sy[k]));
      if (m == 1 || m == 4) {
        if (m == 4) acc = _mm_srli_epi16(acc, 2);
        out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(acc, acc)));
      } else {
        out[k] = div(uint32_t(_mm_extract_epi16(acc, 0))) | div(uint32_t(_mm_extract_epi16(acc, 1))) << 8 |
                 div(uint32_t(_mm_extract_epi16(acc, 2))) << 16 | div(uint32_t(_mm_extract_epi16(acc, 3))) << 24;
      }
    }
    return;
  }
#endif
  for (int32_t k = 0; k < n; ++k) {
    uint32_t rb = 0, ag = 0;
    for (int i = 0; i < m; ++i) {
      if (Inner) AddInner(v, fx[i] + sx[k], fy[i] + sy[k], rb, ag);
      else AddChecked(v, fx[i] + sx[k], fy[i] + sy[k], rb, ag);
    }
    if (m == 1) out[k] = rb | ag << 8;
    else out[k] = div(rb & 0xFFFF) | div(rb >> 16) << 16 | div(ag & 0xFFFF) << 8 | div(ag >> 16) << 24;
  }
}

template <int S>
void SampleRuns(const TSourceView& v, const int64_t* fx, const int64_t* fy, int s, const int64_t* sx,
                const int64_t* sy, int32_t checkedBefore, int32_t inner, int32_t checkedAfter, TColor32* out) {
  SampleSpan<S, false>(v, fx, fy, s, sx, sy, checkedBefore, out);
  int32_t k = checkedBefore;
  SampleSpan<S, true>(v, fx, fy, s, sx + k, sy + k, inner, out + k);
  k += inner;
  SampleSpan<S, false>(v, fx, fy, s, sx + k, sy + k, checkedAfter, out + k);
}

// BlendColor32Ex pixel for pixel, inline and without divisions.
inline TColor32 BlendPixel(TColor32 f, TColor32 b, uint32_t masterAlpha) {
  uint32_t fa = f >> 24;
  if (masterAlpha < 255) fa = MulDiv255(fa, masterAlpha);
  if (fa == 0) return b;
  if (fa == 255) return (f & 0x00FFFFFF) | (b & 0xFF000000);
  const uint32_t ia = 255 - fa;
  auto ch = [&](int shift) { return MulDiv255((f >> shift) & 0xFF, fa) + MulDiv255((b >> shift) & 0xFF, ia); };
  return (b & 0xFF000000) | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// Destination blocks of kBandRows rows by kTileWidth pixels read a compact patch of the
// source; whole rows of a turned picture would each cross a thousand source rows, and
// those misses, not the arithmetic, were the cost.
constexpr int32_t kBandRows = 16;
constexpr int32_t kTileWidth = 64;

}  // namespace

struct TdtpMapSampler::TRowPlan {
  int S = 1;
  int64_t Fx[36], Fy[36];  // the sub-samples of the row's first pixel, 24.8
  TStepper X, Y;
  // [Lo, Hi): where some sub-sample has a neighbour inside the clip (outside it the
  // pixel is the outer colour); [Ia, Ib): where every neighbour is (no edge checks).
  int32_t Lo = 0, Ia = 0, Ib = 0, Hi = 0;

  // Set when every sub-sample of pixel k lands on the one source pixel (CopyX + k, CopyY)
  // with weights of 0 or 1 only (the picture at its own size, moved by whole pixels):
  // then the inner part of the row is that run of source pixels.
  bool Copy = false;
  int64_t CopyX = 0, CopyY = 0;
  // Set when the row is the source moved by fractions of a pixel at its own scale (a
  // cache made at the resolution of the page it goes on): every sub-sample keeps its
  // neighbours' weights along the row, so the inner part is blended several pixels a
  // step. Only at one or four sub-samples, the ones drawing uses.
  bool Shift = false;
  sampler_detail::TShiftedRun Run;

  void FindCopy(const TSourceView& v) {
    const bool moved = X.Q == 256 && X.R == 0 && Y.Q == 0 && Y.R == 0;
    Copy = moved;
    for (int i = 0; i < S && Copy; ++i) {
      const int64_t x = Fx[i] - 128, y = Fy[i] - 128;
      const uint32_t wx = v.Weights[x & 255], wy = v.Weights[y & 255];
      const int64_t px = (x >> 8) + (wx == 256), py = (y >> 8) + (wy == 256);
      if ((wx != 0 && wx != 256) || (wy != 0 && wy != 256) || (i > 0 && (px != CopyX || py != CopyY))) Copy = false;
      CopyX = px, CopyY = py;
    }
    Shift = moved && !Copy && (S == 1 || S == 4);
    if (!Shift) return;
    Run.S = S;
    for (int i = 0; i < S; ++i) {
      const int64_t x = Fx[i] - 128, y = Fy[i] - 128;
      Run.Offset[i] = (y >> 8) * v.Width + (x >> 8);
      Run.Wx[i] = int16_t(v.Weights[x & 255]);
      Run.Wy[i] = int16_t(v.Weights[y & 255]);
    }
  }

  // Pixels [a, a + n) of the row's inner part as a shifted run, in the vector loops;
  // returns how many it took (the rest of a step is left to the caller).
  int32_t SampleShifted(const TSourceView& v, int32_t a, int32_t n, TColor32* out) const {
    int32_t k = 0;
#if defined(__SSE2__)
    const TColor32* bits = v.Bits + a;
#if defined(__x86_64__)
    if (WideVectorsOn()) k = sampler_detail::ShiftedRunAvx2(bits, v.Width, Run, n, out);
#endif
    sampler_detail::TShiftedRun rest = Run;
    for (int i = 0; i < S; ++i) rest.Offset[i] += k;
    k += ShiftedRunLanes(bits, v.Width, rest, n - k, out + k);
#else
    (void)v, (void)a, (void)n, (void)out;
#endif
    return k;
  }

  // Pixels [a, b) of the row, a and b inside [Lo, Hi).
  void Sample(const TSourceView& v, int32_t a, int32_t b, TColor32* out) const {
    int64_t sx[kTileWidth], sy[kTileWidth];
    for (int32_t c = a; c < b; c += kTileWidth) {
      const int32_t e = std::min(b, c + kTileWidth), n = e - c;
      const int32_t i0 = std::clamp(Ia, c, e), i1 = std::clamp(Ib, i0, e);
      TColor32* o = out + (c - a);
      if (Copy && i0 == c && i1 == e) {
        std::copy_n(v.Bits + CopyY * v.Width + CopyX + c, n, o);
        continue;
      }
      X.Fill(c, n, sx);
      Y.Fill(c, n, sy);
      if (Shift && i1 > i0 && FastPathOn(fpVectorLoops)) {
        // The ends meet the clip; the inner run goes a step at a time, its last few
        // pixels one at a time as before.
        const int32_t k = i0 - c + SampleShifted(v, i0, i1 - i0, o + (i0 - c));
        switch (S) {
          case 1:
            SampleRuns<1>(v, Fx, Fy, S, sx, sy, i0 - c, 0, 0, o);
            SampleRuns<1>(v, Fx, Fy, S, sx + k, sy + k, 0, i1 - c - k, e - i1, o + k);
            break;
          default:
            SampleRuns<4>(v, Fx, Fy, S, sx, sy, i0 - c, 0, 0, o);
            SampleRuns<4>(v, Fx, Fy, S, sx + k, sy + k, 0, i1 - c - k, e - i1, o + k);
            break;
        }
        continue;
      }
      if (Copy && i1 > i0) {
        // The inner run is the source's own pixels; only the ends meet the clip.
        std::copy_n(v.Bits + CopyY * v.Width + CopyX + i0, i1 - i0, o + (i0 - c));
        const int32_t k = i1 - c;
        switch (S) {
          case 1:
            SampleRuns<1>(v, Fx, Fy, S, sx, sy, i0 - c, 0, 0, o);
            SampleRuns<1>(v, Fx, Fy, S, sx + k, sy + k, 0, 0, e - i1, o + k);
            break;
          case 4:
            SampleRuns<4>(v, Fx, Fy, S, sx, sy, i0 - c, 0, 0, o);
            SampleRuns<4>(v, Fx, Fy, S, sx + k, sy + k, 0, 0, e - i1, o + k);
            break;
          default:
            SampleRuns<0>(v, Fx, Fy, S, sx, sy, i0 - c, 0, 0, o);
            SampleRuns<0>(v, Fx, Fy, S, sx + k, sy + k, 0, 0, e - i1, o + k);
            break;
        }
        continue;
      }
      switch (S) {
        case 1: SampleRuns<1>(v, Fx, Fy, S, sx, sy, i0 - c, i1 - i0, e - i1, o); break;
        case 4: SampleRuns<4>(v, Fx, Fy, S, sx, sy, i0 - c, i1 - i0, e - i1, o); break;
        default: SampleRuns<0>(v, Fx, Fy, S, sx, sy, i0 - c, i1 - i0, e - i1, o); break;
      }
    }
  }
};

bool TdtpMapSampler::FastRows() const {
  return FastPathOn(fpFastRows) && FSource && FInverseTransform && FInverseTransform->HasTransform();
}

void TdtpMapSampler::PlanRow(int32_t x, int32_t y, int32_t count, TRowPlan& plan) const {
  const TdtpGenericTransform& inv = *FInverseTransform;
  const TBitmap32& src = *FSource;
  const TRect& clip = src.ClipRect();
  const int s = FSampleCount;
  const double cx = x + 0.5, cy = y + 0.5;
  double p0x, p0y, p1x, p1y;
  MapPoint(inv, cx, cy, p0x, p0y);
  if (count > 1) {
    MapPoint(inv, cx + (count - 1), cy, p1x, p1y);
    plan.X.Set(ToFixed8(p1x - p0x), count - 1);
    plan.Y.Set(ToFixed8(p1y - p0y), count - 1);
  } else {
    plan.X.Set(0, 0);
    plan.Y.Set(0, 0);
  }
  plan.S = s;
  if (s == 1) {
    plan.Fx[0] = ToFixed8(p0x), plan.Fy[0] = ToFixed8(p0y);
  } else {
    for (int i = 0; i < s; ++i) {
      double qx, qy;
      MapPoint(inv, cx + FSubPixelOffsets[size_t(i)].X, cy + FSubPixelOffsets[size_t(i)].Y, qx, qy);
      plan.Fx[i] = ToFixed8(qx), plan.Fy[i] = ToFixed8(qy);
    }
  }
  int32_t lo = count, hi = 0, ia = 0, ib = count;
  for (int i = 0; i < s; ++i) {
    int32_t ax, bx, ay, by;
    Window(plan.X, count, plan.Fx[i], clip.Left - 1, clip.Right, ax, bx);
    Window(plan.Y, count, plan.Fy[i], clip.Top - 1, clip.Bottom, ay, by);
    const int32_t a = std::max(ax, ay), b = std::min(bx, by);
    if (a < b) lo = std::min(lo, a), hi = std::max(hi, b);
    Window(plan.X, count, plan.Fx[i], clip.Left, int64_t(clip.Right) - 1, ax, bx);
    Window(plan.Y, count, plan.Fy[i], clip.Top, int64_t(clip.Bottom) - 1, ay, by);
    ia = std::max({ia, ax, ay}), ib = std::min({ib, bx, by});
  }
  if (hi <= lo) lo = hi = 0;
  plan.Lo = lo, plan.Hi = hi;
  plan.Ia = std::clamp(ia, lo, hi);
  plan.Ib = std::clamp(ib, plan.Ia, hi);
  plan.FindCopy(TSourceView(src, FOversampling));
}

void TdtpMapSampler::FastRender(int32_t x0, int32_t y0, int32_t y1, int32_t count) {
  TBitmap32& dst = *FDestination;
  const uint32_t masterAlpha = MasterAlpha();
  // Nothing that is fully transparent changes the destination: a master alpha of 0
  // draws nothing, and with a transparent outer colour only the part of each row that
  // meets the source is drawn.
  if (masterAlpha == 0) return;
  const bool merge = FSource->CombineMode() == cmMerge;
  const TColor32 outer = FSource->OuterColor();
  const bool skipOuter = (outer >> 24) == 0;
  const TSourceView view(*FSource, FOversampling);
  auto combine = [&](const TColor32* f, TColor32* d, int32_t n) {
    if (merge)
      MergeRowEx(f, d, n, masterAlpha);
    else
      for (int32_t k = 0; k < n; ++k) d[k] = BlendPixel(f[k], d[k], masterAlpha);
  };
  const int32_t bands = (y1 - y0 + kBandRows) / kBandRows;
  ParallelRows(0, bands, [&](int32_t band) {
    TRowPlan plans[kBandRows];
    const int32_t top = y0 + band * kBandRows, rows = std::min(kBandRows, y1 + 1 - top);
    int32_t lo = count, hi = 0;
    for (int32_t r = 0; r < rows; ++r) {
      TRowPlan& p = plans[r];
      PlanRow(x0, top + r, count, p);
      if (!skipOuter) {
        const std::vector<TColor32> fill(size_t(std::max(p.Lo, count - p.Hi)), outer);
        TColor32* d = dst.ScanLine(top + r) + x0;
        combine(fill.data(), d, p.Lo);
        combine(fill.data(), d + p.Hi, count - p.Hi);
      }
      if (p.Lo < p.Hi) lo = std::min(lo, p.Lo), hi = std::max(hi, p.Hi);
    }
    TColor32 tile[kTileWidth];
    for (int32_t c = lo; c < hi; c += kTileWidth)
      for (int32_t r = 0; r < rows; ++r) {
        const TRowPlan& p = plans[r];
        const int32_t a = std::max(c, p.Lo), e = std::min(c + kTileWidth, p.Hi);
        if (a >= e) continue;
        p.Sample(view, a, e, tile);
        combine(tile, dst.ScanLine(top + r) + x0 + a, e - a);
      }
  });
}

void TdtpMapSampler::FillRow(int32_t x, int32_t y, int32_t count, TColor32* out, TScratch& scratch) const {
  if (!FSource || !FInverseTransform) {
    std::fill_n(out, count, FSource ? FSource->OuterColor() : TColor32(0));
    return;
  }
  if (FastRows()) {
    TRowPlan plan;
    PlanRow(x, y, count, plan);
    const TColor32 outer = FSource->OuterColor();
    std::fill(out, out + plan.Lo, outer);
    plan.Sample(TSourceView(*FSource, FOversampling), plan.Lo, plan.Hi, out + plan.Lo);
    std::fill(out + plan.Hi, out + count, outer);
    return;
  }
  (this->*FRowMethod)(x, y, count, out, scratch);
}

const TColor32* TdtpMapSampler::GetRow(int32_t x, int32_t y, int32_t count) {
  if (count <= 0) return FRowBuffer.data();
  if (FRowBuffer.size() < size_t(count)) FRowBuffer.resize(size_t(count));
  FillRow(x, y, count, FRowBuffer.data(), FScratch);
  return FRowBuffer.data();
}

void TdtpMapSampler::Render(const TFloatRect& sourceRect) {
  if (!FDestination || !FSource || !FTransform || !FInverseTransform || FDestination->Empty()) return;
  if (FDestination == FSource) {
    // Drawing a bitmap onto itself: rows written early would be sampled again later.
    TBitmap32 copy;
    copy.Assign(*FSource);
    TRestore source(FSource, &copy);
    Render(sourceRect);
    return;
  }
  TFloatPoint corners[4] = {{sourceRect.Left, sourceRect.Top},
                            {sourceRect.Right, sourceRect.Top},
                            {sourceRect.Right, sourceRect.Bottom},
                            {sourceRect.Left, sourceRect.Bottom}};
  FTransform->TransformPoints(corners, 4);
  double minX = corners[0].X, maxX = minX, minY = corners[0].Y, maxY = minY;
  for (const TFloatPoint& p : corners) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
    minX = std::min<double>(minX, p.X), maxX = std::max<double>(maxX, p.X);
    minY = std::min<double>(minY, p.Y), maxY = std::max<double>(maxY, p.Y);
  }
  const double w = FDestination->Width() - 1, h = FDestination->Height() - 1;
  // Clamped on both sides before the conversion, so that far corners cannot overflow.
  const int32_t x0 = static_cast<int32_t>(std::clamp(std::floor(minX), 0.0, w + 1));
  const int32_t x1 = static_cast<int32_t>(std::clamp(std::ceil(maxX), -1.0, w));
  const int32_t y0 = static_cast<int32_t>(std::clamp(std::floor(minY), 0.0, h + 1));
  const int32_t y1 = static_cast<int32_t>(std::clamp(std::ceil(maxY), -1.0, h));
  if (y1 < y0 || x1 < x0) return;
  const int32_t count = x1 - x0 + 1;
  const uint32_t masterAlpha = MasterAlpha();
  // A source in merge mode (a shape's cache) layers over the destination, so that on a
  // transparent destination (another cache) its alpha builds up; over an opaque one this
  // gives the colours of blending, up to rounding.
  const bool merge = FSource->CombineMode() == cmMerge;
  TBitmap32& dst = *FDestination;
  if (FastRows()) {
    FastRender(x0, y0, y1, count);
    return dst.Changed();
  }
  // Rows are independent: each worker fills its own scratch and blends its own row.
  ParallelRows(y0, y1 + 1, [&](int32_t y) {
    thread_local TScratch scratch;
    thread_local std::vector<TColor32> row;
    if (row.size() < size_t(count)) row.resize(size_t(count));
    FillRow(x0, y, count, row.data(), scratch);
    if (merge) MergeLineEx32(row.data(), dst.ScanLine(y) + x0, count, masterAlpha);
    else if (masterAlpha == 255) BlendLine32(row.data(), dst.ScanLine(y) + x0, count);
    else BlendLineEx32(row.data(), dst.ScanLine(y) + x0, count, masterAlpha);
  });
  dst.Changed();
}

}  // namespace orv
