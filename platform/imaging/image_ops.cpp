/*
 * Changes a bitmap's pixels in place along three routes. Adjustments that treat each channel by
 * itself fill a 256-entry table per channel and hand it to ApplyTables; hue changes go pixel by
 * pixel through MapVisible; operations that read other pixels work from a copy, a derived plane or
 * padded bands, because rows are processed in parallel. ApplyFilter branches the most: a plain
 * loop over a copy, or bands through 16-bit lanes, float lanes or a plain row loop, depending on
 * the size of the weights and the divisor.
 */
#include "platform/imaging/image_ops.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gfx/channel_tables.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/band_rows.h"
#include "platform/imaging/image_ops_lanes.h"
#include "platform/rtl/exception.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orv {

namespace image_ops_detail {
namespace baseline {
#include "platform/imaging/filter_kernels.inc"

#if defined(__x86_64__)
#define F16V __m128i
#define F16(op) _mm_##op
#define F16SI(op) _mm_##op##_si128
#include "platform/imaging/filter16_kernels.inc"
#undef F16V
#undef F16
#undef F16SI
#endif
}  // namespace baseline

// The kernel for the 16-bit lanes: both signs' sums of products (with the half on the
// positive side) must stay below 2^16, and the division by den must come out as a
// shift, or a shift, a multiply-high and a shift, with the plain loop's quotient
// (clamped to 255) for every sum the lanes can hold.
bool MakeFilter16(const int32_t* k, int32_t den, TFilter16& f) {
  if (den <= 0 || den > 65535) return false;
  int64_t pos = 0, neg = 0;
  for (int i = 0; i < 9; ++i) (k[i] > 0 ? pos : neg) += int64_t(std::abs(k[i]));
  // As 255 is the largest channel value, top is the largest positive sum. Weights adding up to 256
  // over a divisor of 256 give 65280 + 128 = 65408 and fit; 257 over 257 gives 65535 + 128 and is
  // refused.
  const int64_t half = den / 2, top = half + pos * 255;
  if (top > 65535 || neg * 255 > 65535) return false;
  f = {};
  f.Half = uint16_t(half);
  // Positive weights are listed first, then the negated negative ones, and Positive marks the
  // border; zeros are left out. The kernel 0 -1 0 -1 5 -1 0 -1 0 becomes a weight of 5, then four
  // of 1, with Count 5 and Positive 1.
  for (int sign : {1, -1})
    for (int i = 0; i < 9; ++i)
      if (k[i] * sign > 0) {
        f.Row[f.Count] = i / 3, f.Column[f.Count] = i % 3, f.Weight[f.Count] = uint16_t(k[i] * sign);
        ++f.Count;
        if (sign > 0) f.Positive = f.Count;
      }
  // Splits den into a power of two and an odd rest: 16 is shift 4 and rest 1, needing no multiply;
  // 12 is shift 2 and rest 3.
  f.PreShift = std::countr_zero(uint32_t(den));
  const uint32_t odd = uint32_t(den) >> f.PreShift;
  // Tries every sum from 0 to top against real division instead of relying on a proof. That is at
  // most 65536 sums a candidate, once per filter call and not per row.
  auto exact = [&] {
    for (uint32_t t = 0; t <= uint32_t(top); ++t) {
      uint32_t q = t >> f.PreShift;
      if (f.Multiply) q = (q * f.Magic) >> 16;
      q >>= f.PostShift;
      if (std::min(q, 255u) != std::min(t / uint32_t(den), 255u)) return false;
    }
    return true;
  };
  if (odd == 1) return exact();
  f.Multiply = true;
  // Looks for a rounded-up reciprocal of the odd rest, smallest shift first. For nine weights of 1
  // over 9, top is 2299 and the first try, 65544 / 9 = 7282, already passes. The multiplier grows
  // with the shift, so once it exceeds 16 bits no later shift can work.
  for (f.PostShift = 0; f.PostShift < 16; ++f.PostShift) {
    const uint64_t magic = ((uint64_t(1) << (16 + f.PostShift)) + odd - 1) / odd;
    if (magic > 65535) break;
    f.Magic = uint16_t(magic);
    if (exact()) return true;
  }
  return false;
}

#if defined(__x86_64__)
int Filter16RowBase(const TColor32* const* rows, TColor32* out, int w, const TFilter16& f) {
  return baseline::F16FilterRow(rows, out, w, f);
}
#endif
}  // namespace image_ops_detail

namespace {

// The first test is a negation so that NaN also gives 0 and does not reach lround.
inline uint32_t Clamp255(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint32_t(std::lround(v));
}

inline uint32_t Clamp255i(int32_t v) { return uint32_t(std::clamp(v, 0, 255)); }

inline int32_t Ch(TColor32 c, int k) { return int32_t((c >> (16 - 8 * k)) & 0xFF); }  // 0 red, 1 green, 2 blue

// r, g and b must already lie in 0..255; a larger one would spill into the next channel or alpha.
inline TColor32 WithChannels(TColor32 c, uint32_t r, uint32_t g, uint32_t b) {
  return (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Visible pixels through fn(c) -> rgb, rows on the workers.
template <class F>
void MapVisible(TBitmap32& bitmap, const F& fn) {
  // Alpha sits in the top byte, so a value above 0x00FFFFFF has an alpha of at least 1. The alpha
  // fn returns is thrown away. Rows run in parallel, so fn must not change shared state.
  ParallelRows(0, bitmap.Height(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0, w = bitmap.Width(); x < w; ++x)
      if (p[x] > 0x00FFFFFFu) p[x] = (fn(p[x]) & 0x00FFFFFFu) | (p[x] & 0xFF000000u);
  });
  bitmap.Changed();
}

// The same table for all three channels, or one per channel (red, green, blue), in the
// channel tables' loop, rows on the workers.
void ApplyTables(TBitmap32& bitmap, const std::array<std::array<uint8_t, 256>, 3>& t) {
  const TChannelTables tables(t[0], t[1], t[2]);
  const int32_t w = bitmap.Width();
  ParallelRows(0, bitmap.Height(), [&](int32_t y) { tables.ApplyToRow(bitmap.ScanLine(y), w); });
  bitmap.Changed();
}

// Hue comes out in degrees, saturation and value in 0..1; a grey has no hue and gets 0. Adding 6
// before fmod keeps hues on the blue side of red from going negative: magenta gives (0 - 1) / 1 +
// 6 = 5, so 300.
void RgbToHsv(TColor32 c, double& h, double& s, double& v) {
  const double r = Ch(c, 0) / 255.0, g = Ch(c, 1) / 255.0, b = Ch(c, 2) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  if (d <= 0) h = 0;
  else if (mx == r) h = 60 * std::fmod((g - b) / d + 6, 6.0);
  else if (mx == g) h = 60 * ((b - r) / d + 2);
  else h = 60 * ((r - g) / d + 4);
}

// Takes hues outside 0..360 too, and uses c only for its alpha. A tiny negative hue can round to
// exactly 360 after the addition; the % 6 then maps sector 6 back to 0, which is red.
TColor32 HsvToRgb(TColor32 c, double h, double s, double v) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  const double cc = v * s, x = cc * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1)), m = v - cc;
  double r = 0, g = 0, b = 0;
  switch (int(h / 60) % 6) {
    case 0: r = cc, g = x; break;
    case 1: r = x, g = cc; break;
    case 2: g = cc, b = x; break;
    case 3: g = x, b = cc; break;
    case 4: r = x, b = cc; break;
    default: r = cc, b = x; break;
  }
  return WithChannels(c, Clamp255((r + m) * 255), Clamp255((g + m) * 255), Clamp255((b + m) * 255));
}

// Borrows only the hue from RgbToHsv and replaces its saturation. Black and white have d = 0, and
// testing that first avoids 0 / 0, as the divisor is 0 at lightness 0 and 1.
void RgbToHsl(TColor32 c, double& h, double& s, double& l) {
  const double r = Ch(c, 0) / 255.0, g = Ch(c, 1) / 255.0, b = Ch(c, 2) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double v;
  RgbToHsv(c, h, s, v);
  l = (mx + mn) / 2;
  s = d <= 0 ? 0 : d / (1 - std::fabs(2 * l - 1));
}

// Goes through HSV: lightness 0.25 with saturation 0.5 gives v = 0.375 and sv = 0.667, so the
// channels span 0.125 to 0.375, whose middle is 0.25 again. Black has v = 0 and skips the
// division.
TColor32 HslToRgb(TColor32 c, double h, double s, double l) {
  const double v = l + s * std::min(l, 1 - l);
  const double sv = v > 0 ? 2 * (1 - l / v) : 0;
  return HsvToRgb(c, h, std::clamp(sv, 0.0, 1.0), v);
}

// Each channel's count of visible pixels per value.
std::array<std::array<uint64_t, 256>, 3> Histograms(const TBitmap32& bitmap, uint64_t& visible) {
  std::array<std::array<uint64_t, 256>, 3> h{};
  visible = 0;
  const TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    if (p[i] <= 0x00FFFFFFu) continue;
    ++visible;
    for (int k = 0; k < 3; ++k) ++h[k][Ch(p[i], k)];
  }
  return h;
}

}  // namespace

void ContrastOp(TBitmap32& bitmap, int32_t amount) {
  const double f = (100.0 + std::clamp(amount, -100, 1000)) / 100.0;
  std::array<std::array<uint8_t, 256>, 3> t;
  for (int v = 0; v < 256; ++v) t[0][v] = t[1][v] = t[2][v] = uint8_t(Clamp255((v - 128) * f + 128));
  ApplyTables(bitmap, t);
}

void IntensityRGBall(TBitmap32& bitmap, int32_t red, int32_t green, int32_t blue) {
  // An offset of 255 already saturates every value, so the limit changes no result and keeps v +
  // d[k] from overflowing.
  const int32_t d[3] = {std::clamp(red, -255, 255), std::clamp(green, -255, 255), std::clamp(blue, -255, 255)};
  std::array<std::array<uint8_t, 256>, 3> t;
  for (int k = 0; k < 3; ++k)
    for (int v = 0; v < 256; ++v) t[k][v] = uint8_t(Clamp255i(v + d[k]));
  ApplyTables(bitmap, t);
}

void HSVvar(TBitmap32& bitmap, int32_t hue, int32_t saturation, int32_t value) {
  // The remainder keeps the sign of hue, and HsvToRgb wraps the sum back. Greys carry hue 0, so
  // raising the saturation without turning the hue tints them red.
  const double dh = hue % 360, ds = std::clamp(saturation, -100, 100) / 100.0, dv = std::clamp(value, -100, 100) / 100.0;
  MapVisible(bitmap, [=](TColor32 c) {
    double h, s, v;
    RgbToHsv(c, h, s, v);
    return HsvToRgb(c, h + dh, std::clamp(s + ds, 0.0, 1.0), std::clamp(v + dv, 0.0, 1.0));
  });
}

void HSLvar(TBitmap32& bitmap, int32_t hue, int32_t saturation, int32_t lightness) {
  const double dh = hue % 360, ds = std::clamp(saturation, -100, 100) / 100.0,
               dl = std::clamp(lightness, -100, 100) / 100.0;
  MapVisible(bitmap, [=](TColor32 c) {
    double h, s, l;
    RgbToHsl(c, h, s, l);
    return HslToRgb(c, h + dh, std::clamp(s + ds, 0.0, 1.0), std::clamp(l + dl, 0.0, 1.0));
  });
}

namespace {

// One filtered row from three padded rows (pixel x at rows[j][x + 1]), for kernels
// whose sums do not fit the lanes' floats: the plain loop's arithmetic.
void FilterRowPlain(const TColor32* const* rows, TColor32* out, int32_t w, const int32_t* k, int32_t den) {
  // Adding den / 2 before a truncating division rounds to nearest: over 9, a sum of 13 gives 17 /
  // 9 = 1 and 14 gives 18 / 9 = 2. Sums that end at 0 or 255 are settled first, which keeps the
  // rest inside DivideByInverse's range.
  const double inverse = 1.0 / den;
  const int64_t half = den / 2, top = int64_t(256) * den;
  auto divide = [&](int64_t sum) -> uint32_t {
    const int64_t s = sum + half;
    if (s <= 0) return 0;
    if (s >= top) return 255;
    return uint32_t(DivideByInverse(s, den, inverse));
  };
  for (int32_t x = 0; x < w; ++x) {
    const TColor32 c = rows[1][x + 1];
    // An invisible pixel is copied across as it is, yet its stored colour still counts in its
    // neighbours' sums.
    if (c <= 0x00FFFFFFu) {
      out[x] = c;
      continue;
    }
    int32_t sr = 0, sg = 0, sb = 0;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        const TColor32 p = rows[j][x + i];
        const int32_t kk = k[j * 3 + i];
        sr += kk * int32_t((p >> 16) & 0xFF);
        sg += kk * int32_t((p >> 8) & 0xFF);
        sb += kk * int32_t(p & 0xFF);
      }
    out[x] = WithChannels(c, divide(sr), divide(sg), divide(sb));
  }
}

void FilterRowBase(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half) {
  image_ops_detail::baseline::FFilterRow(rows, out, w, k, den, half);
}


// The filter without a copy of the picture, in bands (band_rows.h).
void FilterInBands(TBitmap32& bitmap, const int32_t* k, int32_t den) {
  const int32_t w = bitmap.Width();
  // Every product, sum and quotient a whole number below 2^24: the float lanes are exact.
  int64_t reach = den;
  // Nine weights of 65536 reach about 150 million, far past 2^24 = 16777216, and so go to
  // FilterRowPlain.
  for (int i = 0; i < 9; ++i) reach += int64_t(std::abs(k[i])) * 255;
  const bool lanes = reach < (int64_t(1) << 24) && den < 65536;
  float kf[9];
  for (int i = 0; i < 9; ++i) kf[i] = float(k[i]);
  auto row = FilterRowBase;
  if (WideVectorsOn()) row = image_ops_detail::FilterRowWide;
#if defined(__x86_64__)
  image_ops_detail::TFilter16 f16;
  const bool lanes16 = image_ops_detail::MakeFilter16(k, den, f16);
  auto row16 = image_ops_detail::Filter16RowBase;
  if (WideVectorsOn()) row16 = image_ops_detail::Filter16RowWide;
#endif
  PassInBands(
      bitmap, [w](const TColor32* src, TColor32* dst) { return PadRow(src, dst, w); },
      [&](const TBandRows& r, TColor32* out, int32_t) {
        const TColor32* const* rows = r.Rows;
#if defined(__x86_64__)
        if (lanes16) {
          const int32_t done = row16(rows, out, w, f16);
          // Pixel x sits at index x + 1 of a padded row, so moving all three pointers by done
          // keeps the left neighbour of the first leftover pixel in reach.
          const TColor32* rest[3] = {rows[0] + done, rows[1] + done, rows[2] + done};
          if (done < w) FilterRowPlain(rest, out + done, w - done, k, den);
          return;
        }
#endif
        if (lanes) row(rows, out, w, kf, float(den), float(den / 2));
        else FilterRowPlain(rows, out, w, k, den);
      });
}

}  // namespace

void ApplyFilter(TBitmap32& bitmap, const std::array<int32_t, 9>& kernel, int32_t divisor) {
  if (divisor == 0) throw EInvalidArgument("The filter's divisor is 0");
  if (bitmap.Empty()) return;
  int32_t k[9];
  for (int i = 0; i < 9; ++i) k[i] = std::clamp(kernel[i], -65536, 65536);  // keeps the sums inside int32
  int32_t den = divisor, sign = 1;
  if (den < 0) den = -den, sign = -1;
  // The divisor's sign moves into the weights, since the rounding and clipping work on a positive
  // divisor: a sum of 90 over -9 becomes -90 over 9 and ends as 0.
  if (sign < 0)
    for (int32_t& v : k) v = -v;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (FastPathOn(fpVectorLoops)) return FilterInBands(bitmap, k, den);
  // Neighbouring rows are filtered at the same time and in place, so the sums have to read from an
  // untouched copy.
  const std::vector<TColor32> src(bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount());
  const double inverse = 1.0 / den;
  // FilterRowPlain repeats this rounding and clipping; change both together, or the result will
  // depend on whether fpVectorLoops is on.
  const int64_t half = den / 2, top = int64_t(256) * den;
  // Rounded half away from zero; a negative sum rounds to 0 or below, which is 0 here.
  auto divide = [&](int64_t sum) -> uint32_t {
    const int64_t s = sum + half;
    if (s <= 0) return 0;
    if (s >= top) return 255;
    return uint32_t(DivideByInverse(s, den, inverse));
  };
  ParallelRows(0, h, [&](int32_t y) {
    const TColor32* rows[3] = {src.data() + int64_t(std::max(y - 1, 0)) * w, src.data() + int64_t(y) * w,
                               src.data() + int64_t(std::min(y + 1, h - 1)) * w};
    TColor32* out = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 c = rows[1][x];
      if (c <= 0x00FFFFFFu) continue;
      const int32_t xs[3] = {x > 0 ? x - 1 : 0, x, x + 1 < w ? x + 1 : w - 1};
      // At most 9 x 65536 x 255 in magnitude: inside int32.
      int32_t sr = 0, sg = 0, sb = 0;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          const TColor32 p = rows[j][xs[i]];
          const int32_t kk = k[j * 3 + i];
          sr += kk * int32_t((p >> 16) & 0xFF);
          sg += kk * int32_t((p >> 8) & 0xFF);
          sb += kk * int32_t(p & 0xFF);
        }
      out[x] = WithChannels(c, divide(sr), divide(sg), divide(sb));
    }
  });
  bitmap.Changed();
}

void Threshold(TBitmap32& bitmap, TColor32 downLimit, TColor32 upLimit, TColor32 downValue, TColor32 upValue) {
  // Channels are judged separately: limits of 127 and 128 with black and white as the values still
  // allow eight colours, not two.
  std::array<std::array<uint8_t, 256>, 3> t;
  for (int k = 0; k < 3; ++k)
    for (int v = 0; v < 256; ++v)
      t[k][v] = uint8_t(v <= Ch(downLimit, k) ? Ch(downValue, k) : v >= Ch(upLimit, k) ? Ch(upValue, k) : v);
  ApplyTables(bitmap, t);
}

void HistEqualize(TBitmap32& bitmap, TColor32 low, TColor32 high) {
  uint64_t n = 0;
  const auto hist = Histograms(bitmap, n);
  if (n == 0) return;
  std::array<std::array<uint8_t, 256>, 3> t;
  for (int k = 0; k < 3; ++k) {
    // cdfMin is the count at the lowest used value, which lands on lo. Red values 10, 10, 20 and
    // 30 onto 0..255 give cdfMin 2 and n 4: 10 becomes 0, 20 becomes 127.5 rounded to 128, and 30
    // becomes 255.
    uint64_t cdf = 0, cdfMin = 0;
    for (int v = 0; v < 256 && cdfMin == 0; ++v) cdfMin = hist[k][v];
    const double lo = Ch(low, k), hi = Ch(high, k);
    for (int v = 0; v < 256; ++v) {
      cdf += hist[k][v];
      // Below the lowest used value cdf is 0, and the inner test keeps the unsigned subtraction
      // from wrapping. A channel with a single value has n equal to cdfMin and goes to lo.
      const double f = n > cdfMin ? double(cdf > cdfMin ? cdf - cdfMin : 0) / double(n - cdfMin) : 0;
      t[k][v] = uint8_t(Clamp255(lo + (hi - lo) * f));
    }
  }
  ApplyTables(bitmap, t);
}

void HistAutoEqualize(TBitmap32& bitmap) {
  uint64_t n = 0;
  const auto hist = Histograms(bitmap, n);
  if (n == 0) return;
  std::array<std::array<uint8_t, 256>, 3> t;
  for (int k = 0; k < 3; ++k) {
    // Up to 0.5 % of the visible pixels are cut at each end. With 1000 of them the cut is 5:
    // counts of 3, 1 and 4 at values 0, 1 and 2 stop lo at 2, since 8 exceeds 5. Below 200 pixels
    // only unused values are passed over.
    const double cut = double(n) * 0.005;
    int lo = 0, hi = 255;
    for (uint64_t sum = 0; lo < 255 && double(sum + hist[k][lo]) <= cut; ++lo) sum += hist[k][lo];
    for (uint64_t sum = 0; hi > 0 && double(sum + hist[k][hi]) <= cut; --hi) sum += hist[k][hi];
    for (int v = 0; v < 256; ++v) t[k][v] = hi > lo ? uint8_t(Clamp255((v - lo) * 255.0 / (hi - lo))) : uint8_t(v);
  }
  ApplyTables(bitmap, t);
}

void BumpMapping(TBitmap32& bitmap, int32_t x0, int32_t y0, int32_t width, int32_t height, int32_t depth,
                 TColor32 color) {
  if (bitmap.Empty()) return;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // The relief is worked out in full before a pixel is written, because each row needs the rows
  // above and below as they were. The weights add up to 256, so heights run from 0 to 1.
  std::vector<float> relief(size_t(bitmap.PixelCount()));
  for (int64_t i = 0; i < bitmap.PixelCount(); ++i) {
    const TColor32 c = bitmap.Bits()[i];
    relief[size_t(i)] = float(Ch(c, 0) * 61 + Ch(c, 1) * 174 + Ch(c, 2) * 21) / (256.0f * 255.0f);
  }
  const double rx = std::max(1, std::abs(width)), ry = std::max(1, std::abs(height));
  const double scale = std::clamp(depth, -1000, 1000) / 100.0 * 4;
  const double lightR = Ch(color, 0) / 255.0, lightG = Ch(color, 1) / 255.0, lightB = Ch(color, 2) / 255.0;
  ParallelRows(0, h, [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    const float* r0 = relief.data() + int64_t(std::max(y - 1, 0)) * w;
    const float* r2 = relief.data() + int64_t(std::min(y + 1, h - 1)) * w;
    const float* r1 = relief.data() + int64_t(y) * w;
    for (int32_t x = 0; x < w; ++x) {
      if (p[x] <= 0x00FFFFFFu) continue;
      const double ex = (x - x0) / rx, ey = (y - y0) / ry, e = std::sqrt(ex * ex + ey * ey);
      // From the ellipse's edge outwards spot is 0, and with it both shade and highlight, so
      // visible pixels there turn black.
      const double spot = e >= 1 ? 0 : 1 - e;
      // The relief's normal against the direction towards the light overhead.
      const double nx = -(r1[std::min(x + 1, w - 1)] - r1[std::max(x - 1, 0)]) * scale;
      const double ny = -(r2[x] - r0[x]) * scale;
      // lz is at least 1, so the length cannot be 0. A flat pixel right under the light has
      // lambert and spot 1, and its 100 with a light of 50 becomes 150.
      double lx = x0 - x, ly = y0 - y, lz = std::max(rx, ry);
      const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
      lx /= ll, ly /= ll, lz /= ll;
      const double nl = std::sqrt(nx * nx + ny * ny + 1);
      const double lambert = std::max(0.0, (nx * lx + ny * ly + lz) / nl);
      const double shade = spot * lambert;
      const double highlight = std::pow(lambert, 16) * spot;
      const TColor32 c = p[x];
      p[x] = WithChannels(c, Clamp255(Ch(c, 0) * shade + 255 * lightR * highlight),
                          Clamp255(Ch(c, 1) * shade + 255 * lightG * highlight),
                          Clamp255(Ch(c, 2) * shade + 255 * lightB * highlight));
    }
  });
  bitmap.Changed();
}

void Lens(TBitmap32& bitmap, int32_t x0, int32_t y0, int32_t width, int32_t height, double refraction) {
  if (!std::isfinite(refraction) || refraction <= 0) throw EInvalidArgument("The lens's refraction must be above 0");
  if (bitmap.Empty() || width <= 0 || height <= 0) return;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const std::vector<TColor32> src(bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount());
  const double cx = x0 + width / 2.0, cy = y0 + height / 2.0, ax = width / 2.0, ay = height / 2.0;
  ParallelRows(std::max(0, y0), std::min(h, int32_t(std::min<int64_t>(int64_t(y0) + height, h))), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = std::max(0, x0), xe = int32_t(std::min<int64_t>(int64_t(x0) + width, w)); x < xe; ++x) {
      const double dx = (x + 0.5 - cx) / ax, dy = (y + 0.5 - cy) / ay, r = std::sqrt(dx * dx + dy * dy);
      // The centre would divide 0 by 0 and keeps its pixel. At r = 0.5 and refraction 2, f is 0.25
      // / 0.5 = 0.5, so the pixel reads from radius 0.25 and the middle looks larger.
      if (r >= 1 || r <= 0) continue;
      const double f = std::pow(r, refraction) / r;
      // A lens that hangs over the border can point outside the picture; the clamp then takes the
      // nearest edge pixel.
      const int32_t sx = int32_t(std::clamp(std::floor(cx + dx * f * ax), 0.0, double(w - 1)));
      const int32_t sy = int32_t(std::clamp(std::floor(cy + dy * f * ay), 0.0, double(h - 1)));
      p[x] = src[size_t(int64_t(sy) * w + sx)];
    }
  });
  bitmap.Changed();
}

void Wave(TBitmap32& bitmap, int32_t amplitude, int32_t wavelength, int32_t phase, bool reflective) {
  if (wavelength == 0) throw EInvalidArgument("The wave's wavelength is 0");
  if (bitmap.Empty()) return;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // The limit keeps the rounded shift well inside int32.
  const double amp = std::clamp(amplitude, -100000, 100000);
  const std::vector<TColor32> src(bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount());
  ParallelRows(0, h, [&](int32_t y) {
    const double shift = amp * std::sin(2 * M_PI * y / wavelength + (phase % 360) * M_PI / 180);
    const int32_t d = int32_t(std::lround(shift));
    const TColor32* s = src.data() + int64_t(y) * w;
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      int64_t sx = int64_t(x) - d;
      if (reflective) {
        // Mirrors with a period of two widths, so the edge pixel appears twice in a row. In a row
        // of 10 shifted right by 3, x = 1 gives -2, then 18, then 19 - 18 = 1; x = 2 gives -1, 19,
        // 0.
        const int64_t period = 2 * int64_t(w);
        sx %= period;
        if (sx < 0) sx += period;
        if (sx >= w) sx = period - 1 - sx;
      } else {
        sx = std::clamp<int64_t>(sx, 0, w - 1);
      }
      p[x] = s[sx];
    }
  });
  bitmap.Changed();
}

void GammaCorrect(TBitmap32& bitmap, double gamma, bool red, bool green, bool blue) {
  if (!std::isfinite(gamma) || gamma <= 0) throw EInvalidArgument("The gamma must be above 0");
  std::array<uint8_t, 256> g;
  // At gamma 2, 64 becomes 255 x sqrt(64 / 255), about 127.7, stored as 128; 0 and 255 stay. A
  // gamma above 1 therefore brightens the middle tones.
  for (int v = 0; v < 256; ++v) g[v] = uint8_t(Clamp255(255 * std::pow(v / 255.0, 1 / gamma)));
  std::array<std::array<uint8_t, 256>, 3> t;
  for (int v = 0; v < 256; ++v) {
    t[0][v] = red ? g[v] : uint8_t(v);
    t[1][v] = green ? g[v] : uint8_t(v);
    t[2][v] = blue ? g[v] : uint8_t(v);
  }
  ApplyTables(bitmap, t);
}

}  // namespace orv
