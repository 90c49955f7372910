#include "engine/samplers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx/blend.h"
#include "platform/gfx/row_workers.h"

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

void TdtpMapSampler::FillRow(int32_t x, int32_t y, int32_t count, TColor32* out, TScratch& scratch) const {
  if (!FSource || !FInverseTransform) {
    std::fill_n(out, count, FSource ? FSource->OuterColor() : TColor32(0));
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
    const TBitmap32* own = FSource;
    FSource = &copy;
    try {
      Render(sourceRect);
    } catch (...) {
      FSource = own;
      throw;
    }
    FSource = own;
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
  const uint32_t masterAlpha = FSource->MasterAlpha();
  // A source in merge mode (a shape's cache) layers over the destination, so that on a
  // transparent destination (another cache) its alpha builds up; over an opaque one this
  // gives the colours of blending, up to rounding.
  const bool merge = FSource->CombineMode() == cmMerge;
  TBitmap32& dst = *FDestination;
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
