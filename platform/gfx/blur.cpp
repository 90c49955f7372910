#include "platform/gfx/blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/gfx/blur_lanes.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/scratch_arena.h"
#include "platform/gfx/transpose.h"

namespace orv {

namespace blur_detail {
namespace baseline {
#include "platform/gfx/blur_kernels.inc"
}  // namespace baseline
}  // namespace blur_detail

namespace {

typedef uint32_t V4u __attribute__((vector_size(16)));

// A 4 x 4 block of pixels turned on its diagonal: v[i] holds pixel i of each of the
// four rows.
[[gnu::always_inline]] inline void TurnFour(V4u& a, V4u& b, V4u& c, V4u& d) {
  const V4u t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const V4u t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5), t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5), b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5), d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Premultiplied working colour: blue, green and red times alpha, and alpha times 255,
// so that all four lanes share one scale (0 .. 65025) and fit 16 bits.
inline void Premultiply(TColor32 c, uint16_t* out) {
  const uint32_t a = AlphaComponent(c);
  out[0] = static_cast<uint16_t>(BlueComponent(c) * a);
  out[1] = static_cast<uint16_t>(GreenComponent(c) * a);
  out[2] = static_cast<uint16_t>(RedComponent(c) * a);
  out[3] = static_cast<uint16_t>(a * 255);
}

// Back to straight alpha. Where no alpha at all arrived the pixel stays as it was.
inline TColor32 Unpremultiply(const uint16_t* p, TColor32 old) {
  const uint32_t A = p[3];
  if (A == 0) return old;
  auto ch = [A](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + A / 2) / A); };
  return ch(p[0]) | ch(p[1]) << 8 | ch(p[2]) << 16 | ((A + 127) / 255) << 24;
}

// sum / w rounded, by a multiply; off by far less than one step for the windows used here
// (at most 4097 values of up to 65025).
struct TDivider {
  uint64_t Recip;
  explicit TDivider(uint32_t w) : Recip(((uint64_t(1) << 32) + w / 2) / w) {}
  uint16_t operator()(uint32_t sum) const {
    return static_cast<uint16_t>(std::min<uint64_t>((uint64_t(sum) * Recip + (uint64_t(1) << 31)) >> 32, 65535));
  }
};

constexpr int kMaxLanes = 64;  // 16 pixels of 4 lanes: the width of a column strip

// One box pass over n elements of `lanes` uint16 values each, element by element, the
// ends repeated outwards: out[x] = mean of in[x - r .. x + r].
void BoxPassLanes(const uint16_t* in, uint16_t* out, int n, int lanes, int r) {
  std::array<uint32_t, kMaxLanes> sum{};
  const TDivider div(uint32_t(2 * r + 1));
  auto at = [&](int i) { return in + size_t(std::clamp(i, 0, n - 1)) * lanes; };
  for (int l = 0; l < lanes; ++l) sum[size_t(l)] = uint32_t(r + 1) * in[l];
  for (int i = 1; i <= r; ++i) {
    const uint16_t* p = at(i);
    for (int l = 0; l < lanes; ++l) sum[size_t(l)] += p[l];
  }
  for (int x = 0; x < n; ++x) {
    uint16_t* o = out + size_t(x) * lanes;
    const uint16_t* add = at(x + r + 1);
    const uint16_t* sub = at(x - r);
    for (int l = 0; l < lanes; ++l) {
      o[l] = div(sum[size_t(l)]);
      sum[size_t(l)] += uint32_t(add[l]) - sub[l];
    }
  }
}

// Runs the passes over a line, ping-ponging between line and spare; the result ends
// in line.
void BoxPasses(uint16_t* line, uint16_t* spare, int n, int lanes, const std::vector<int>& radii) {
  uint16_t* a = line;
  uint16_t* b = spare;
  for (int r : radii) {
    if (r <= 0) continue;
    BoxPassLanes(a, b, n, lanes, r);
    std::swap(a, b);
  }
  if (a != line) std::memcpy(line, a, size_t(n) * lanes * sizeof(uint16_t));
}

// Box radii of three passes whose result has the Gaussian's variance, for the sigma
// that falls to 1/255 at the given radius. Narrow blurs get at least one 3-pixel box.
std::vector<int> BoxRadii(double radius) {
  const double sigma = radius / std::sqrt(2.0 * std::log(255.0));
  const int n = 3;
  int wl = static_cast<int>(std::floor(std::sqrt(12.0 * sigma * sigma / n + 1.0)));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const int m = static_cast<int>(
      std::nearbyint((12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0)));
  std::vector<int> radii;
  for (int i = 0; i < n; ++i) radii.push_back(((i < m ? wl : wu) - 1) / 2);
  if (std::all_of(radii.begin(), radii.end(), [](int r) { return r <= 0; })) radii = {1};
  return radii;
}

TRect Limit(const TBitmap32& bitmap, const TRect& r) {
  return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, bitmap.Width()),
          std::min(r.Bottom, bitmap.Height())};
}

void PremultiplyFourBase(const TColor32* const* rows, int n, uint16_t* line) {
  blur_detail::baseline::KPremultiplyFour(rows, n, line);
}
void FastBlurRowsBase(const uint16_t* line, int n, const int* radii, int stages, bool exact, float* ring,
                      uint16_t* const* out, const size_t* stripStride) {
  blur_detail::baseline::KFastBlurRows(line, n, radii, stages, exact,
                                       reinterpret_cast<blur_detail::baseline::KV8f*>(ring), out, stripStride);
}
void FastBlurColumnBase(const uint16_t* in, int n, const int* radii, int stages, bool exact, float* ring,
                        TColor32* out, size_t outStride, int count) {
  blur_detail::baseline::KFastBlurColumn(in, n, radii, stages, exact,
                                         reinterpret_cast<blur_detail::baseline::KV8f*>(ring), out, outStride, count);
}
void UnpremultiplyBase(const uint16_t* p, TColor32* dst, int count) {
  blur_detail::baseline::KUnpremultiply(p, dst, count);
}
void RunningMeanPixelsBase(const uint16_t* in, uint16_t* out, int n, int w) {
  blur_detail::baseline::KRunningMeanPixels(in, out, n, w);
}
int32_t BoxRunBase(const int32_t* add, const int32_t* sub, int32_t* out, int64_t count, int32_t sum, int32_t window,
                   float inverse) {
  return blur_detail::baseline::KBoxRun(add, sub, out, count, sum, window, inverse);
}

// The fast blur's loops: the plain ones, or the vector lanes (AVX2 where the processor
// has it and fpWideVectors is on, else the baseline's) that give the same bytes.
struct TBlurLoops {
  bool Vector = false;
  void (*PremultiplyFour)(const TColor32* const*, int, uint16_t*) = nullptr;
  void (*FastRows)(const uint16_t*, int, const int*, int, bool, float*, uint16_t* const*, const size_t*) = nullptr;
  void (*FastColumn)(const uint16_t*, int, const int*, int, bool, float*, TColor32*, size_t, int) = nullptr;
  void (*Unpremultiply)(const uint16_t*, TColor32*, int) = nullptr;
  void (*RunningMean)(const uint16_t*, uint16_t*, int, int) = nullptr;
};

TBlurLoops ChooseBlurLoops() {
  TBlurLoops loops;
  if (!FastPathOn(fpVectorLoops)) return loops;
  loops.Vector = true;
#if defined(__x86_64__)
  if (WideVectorsOn()) {
    loops.PremultiplyFour = blur_detail::PremultiplyFourWide;
    loops.FastRows = blur_detail::FastBlurRowsWide;
    loops.FastColumn = blur_detail::FastBlurColumnWide;
    loops.Unpremultiply = blur_detail::UnpremultiplyWide;
    loops.RunningMean = blur_detail::RunningMeanPixelsWide;
    return loops;
  }
#endif
  loops.PremultiplyFour = PremultiplyFourBase;
  loops.FastRows = FastBlurRowsBase;
  loops.FastColumn = FastBlurColumnBase;
  loops.Unpremultiply = UnpremultiplyBase;
  loops.RunningMean = RunningMeanPixelsBase;
  return loops;
}

// The vector lanes hold the sums in floats, exact below 2^24, and divide exactly where
// TDivider's multiply does: both hold for windows up to 255 (the blur's largest is 155).
constexpr int kMaxVectorWindow = 255;

// Rows blurred side by side in the lanes: four rows are 16 lanes, two vectors of eight
// per step, and their line (w x 16 values) stays in the core's own cache.
constexpr int kRowGroup = 4;
// Pixels side by side in a column strip of the lanes: one cache line of each row of the
// premultiplied work, which the lanes hold strip by strip (KStripPixels).
constexpr int kColumnStrip = blur_detail::baseline::KStripPixels;

// A worker's rings of the streamed passes, kept between jobs; 32-byte aligned for the
// vector moves.
float* StreamRing(const std::vector<int>& radii, int vectors) {
  thread_local std::vector<float> storage;
  size_t floats = 16;
  for (int r : radii) floats += size_t(2 * r + 1) * size_t(vectors) * 8;
  if (storage.size() < floats) storage.resize(floats);
  void* p = storage.data();
  size_t space = storage.size() * sizeof(float);
  return static_cast<float*>(std::align(32, (floats - 16) * sizeof(float), p, space));
}

}  // namespace

void FastBlur(TBitmap32& bitmap, float radius, const TRect& bounds) {
  if (!(radius >= 1)) return;
  const TRect b = Limit(bitmap, bounds);
  if (b.IsEmpty()) return;
  const std::vector<int> radii = BoxRadii(std::min(radius, 256.0f));
  const int w = b.Width(), h = b.Height();
  const TBlurLoops loops = ChooseBlurLoops();
  std::vector<int> passes;  // the radii of the passes that do something
  for (int r : radii)
    if (r > 0) passes.push_back(r);
  const bool vector = loops.Vector && std::all_of(passes.begin(), passes.end(), [](int r) {
    return 2 * r + 1 <= kMaxVectorWindow;
  });
  // Where a pass's sums and the rounding half pass 2^22 the lanes' quotients need the
  // exact correction (KStageQuotient).
  const bool exact = std::any_of(passes.begin(), passes.end(), [](int r) {
    return double(2 * r + 1) * 65025 + r + 0.5 >= double(1 << 22);
  });
  static_assert((double(2 * 3 + 1) * 65025 + 3.5 < double(1 << 22)), "the correction is for windows past 6");
  // Every element is written before it is read; the lanes' strips are whole ones.
  const TScratch<uint16_t> work(size_t((w + kColumnStrip - 1) / kColumnStrip) * kColumnStrip * h * 4);

  if (vector) {
    // The lanes' work goes strip by strip; the pixels of a last, narrower strip that
    // no row writes are cleared, so that the column pass reads no unset memory.
    const size_t stripStride = size_t(h) * kColumnStrip * 4;
    if (w % kColumnStrip) {
      uint16_t* last = work.Data() + size_t(w / kColumnStrip) * stripStride;
      std::fill(last, last + stripStride, uint16_t(0));
    }
    // Rows: kRowGroup side by side, premultiplied into a line of the lanes, blurred
    // there by the streamed passes and put into the work; a last group of fewer rows
    // repeats its last row in the lanes left over, whose results go to a line of
    // their own.
    const int groups = (h + kRowGroup - 1) / kRowGroup;
    const int stages = int(passes.size());
    ParallelRows(0, groups, [&](int32_t i) {
      thread_local std::vector<uint16_t> side;
      if (side.size() < size_t(w) * 4 * kRowGroup) side.resize(size_t(w) * 4 * kRowGroup);
      const int y0 = i * kRowGroup, count = std::min(kRowGroup, h - y0);
      const TColor32* rows[kRowGroup];
      for (int g = 0; g < kRowGroup; ++g) rows[g] = bitmap.ScanLine(b.Top + y0 + std::min(g, count - 1)) + b.Left;
      const int quads = w / 4 * 4;
      loops.PremultiplyFour(rows, quads, side.data());
      for (int x = quads; x < w; ++x)
        for (int g = 0; g < kRowGroup; ++g) Premultiply(rows[g][x], side.data() + (size_t(x) * kRowGroup + g) * 4);
      uint16_t spare[kColumnStrip * 4];
      uint16_t* out[kRowGroup];
      size_t strides[kRowGroup];
      for (int g = 0; g < kRowGroup; ++g) {
        out[g] = g < count ? work.Data() + size_t(y0 + g) * kColumnStrip * 4 : spare;
        strides[g] = g < count ? stripStride : 0;
      }
      loops.FastRows(side.data(), w, passes.data(), stages, exact, StreamRing(passes, 2), out, strides);
    });
    // Columns: the work's strips, back to straight alpha into the bitmap.
    const int strips = (w + kColumnStrip - 1) / kColumnStrip;
    ParallelRows(0, strips, [&](int32_t s) {
      const int x0 = s * kColumnStrip;
      loops.FastColumn(work.Data() + size_t(s) * stripStride, h, passes.data(), stages, exact, StreamRing(passes, 4),
                       bitmap.ScanLine(b.Top) + b.Left + x0, size_t(bitmap.Width()), std::min(kColumnStrip, w - x0));
    });
    bitmap.Changed();
    return;
  }

  // The plain loops: rows, premultiplied and blurred along x one at a time; then
  // columns, a strip of 16 at a time gathered into one contiguous block, then back to
  // straight alpha into the bitmap.
  ParallelRows(0, h, [&](int32_t y) {
    thread_local std::vector<uint16_t> spare;
    if (spare.size() < size_t(w) * 4) spare.resize(size_t(w) * 4);
    uint16_t* line = work.Data() + size_t(y) * w * 4;
    const TColor32* src = bitmap.ScanLine(b.Top + y) + b.Left;
    for (int x = 0; x < w; ++x) Premultiply(src[x], line + size_t(x) * 4);
    BoxPasses(line, spare.data(), w, 4, radii);
  });
  const int strips = (w + 15) / 16;
  ParallelRows(0, strips, [&](int32_t s) {
    const int x0 = s * 16, sw = std::min(16, w - x0), lanes = sw * 4;
    thread_local std::vector<uint16_t> block, spare;
    if (block.size() < size_t(h) * kMaxLanes) block.resize(size_t(h) * kMaxLanes), spare.resize(size_t(h) * kMaxLanes);
    for (int y = 0; y < h; ++y)
      std::memcpy(block.data() + size_t(y) * lanes, work.Data() + (size_t(y) * w + x0) * 4, size_t(lanes) * 2);
    BoxPasses(block.data(), spare.data(), h, lanes, radii);
    for (int y = 0; y < h; ++y) {
      TColor32* dst = bitmap.ScanLine(b.Top + y) + b.Left + x0;
      const uint16_t* p = block.data() + size_t(y) * lanes;
      for (int x = 0; x < sw; ++x) dst[x] = Unpremultiply(p + x * 4, dst[x]);
    }
  });
  bitmap.Changed();
}

void FastBlur(TBitmap32& bitmap, float radius) { FastBlur(bitmap, radius, bitmap.ClipRect()); }

void MotionBlur(TBitmap32& bitmap, float dist, float angleDeg, const TRect& bounds, bool bidirectional) {
  if (!(dist >= 1) || !std::isfinite(angleDeg)) return;
  const TRect b = Limit(bitmap, bounds);
  if (b.IsEmpty()) return;
  const double rad = double(angleDeg) * std::numbers::pi / 180.0;
  const double dx = std::cos(rad), dy = -std::sin(rad);  // y grows downwards on screen
  // Lines run along the major axis u; on line n the minor coordinate is n + u x slope.
  // Each line is read with linear interpolation across it, box-filtered along it with
  // a running sum, and every pixel is interpolated from the two lines passing either
  // side of it, so that no angle leaves stair-steps.
  const bool horz = std::fabs(dx) >= std::fabs(dy);
  const double du = horz ? dx : dy, dv = horz ? dy : dx;
  const int ulen = horz ? b.Width() : b.Height(), vlen = horz ? b.Height() : b.Width();
  // Past 4096 steps a line only repeats its ends; the cap keeps the sums in 32 bits.
  const double steps = std::min(double(dist) * std::fabs(du), 4096.0);
  int lo, hi;  // the window along u, relative to the pixel
  if (bidirectional) {
    const int half = static_cast<int>(std::nearbyint(steps / 2));
    lo = -half, hi = half;
  } else {
    const int n = static_cast<int>(std::nearbyint(steps));
    lo = du > 0 ? -n : 0, hi = du > 0 ? 0 : n;
  }
  if (lo == hi) return;

  // u x slope = off[u] + frac[u] / 256.
  const double slope = dv / du;
  std::vector<int> off(static_cast<size_t>(ulen));
  std::vector<uint32_t> frac(static_cast<size_t>(ulen));
  for (int u = 0; u < ulen; ++u) {
    const double t = u * slope;
    double whole = std::floor(t);
    int f = static_cast<int>(std::nearbyint((t - whole) * 256));
    if (f == 256) whole += 1, f = 0;
    off[size_t(u)] = static_cast<int>(whole);
    frac[size_t(u)] = uint32_t(f);
  }
  const int offMin = std::min(off.front(), off.back()), offMax = std::max(off.front(), off.back());

  // Along a row (0 or 180 degrees) every line is a row as it stands: no interpolation
  // across lines, each pixel takes its one line's mean unmixed (the weights 256 and 0
  // give the same values), and a line reads only the row it is written back to, so it
  // is premultiplied straight from the bitmap (the lanes' loops; the plain ones keep
  // the general way).
  const TBlurLoops loops = ChooseBlurLoops();
  const bool alongRows = loops.Vector && horz && offMin == 0 && offMax == 0 &&
                         std::all_of(frac.begin(), frac.end(), [](uint32_t f) { return f == 0; });
  // Else the pixels are read from a premultiplied copy, as every one of them feeds
  // several lines and the bitmap is written meanwhile.
  const int bw = b.Width();
  const TScratch<uint16_t> source(alongRows ? 0 : size_t(bw) * b.Height() * 4);  // every element written first
  if (!alongRows) ParallelRows(0, b.Height(), [&](int32_t y) {
    const TColor32* row = bitmap.ScanLine(b.Top + y) + b.Left;
    uint16_t* out = source.Data() + size_t(y) * bw * 4;
    for (int x = 0; x < bw; ++x) Premultiply(row[x], out + size_t(x) * 4);
  });
  const uint16_t* pixels = source.Data();
  auto at = [&](int u, int v) {
    return pixels + (horz ? size_t(v) * bw + u : size_t(u) * bw + v) * 4;
  };

  const TDivider div(uint32_t(hi - lo + 1));
  // The lanes divide as TDivider does for odd windows up to kMaxVectorWindow.
  const int window = hi - lo + 1;
  const bool vectorMean = loops.Vector && window % 2 == 1 && window <= kMaxVectorWindow;
  // Line n sampled and box-filtered into out (ulen x 4 premultiplied lanes).
  // The line is held with its ends repeated outwards by the window's reach, so that the
  // running sum needs no bounds checks: entry i of the line sits at pad + i.
  const int pad = -lo;
  const size_t padded = size_t(ulen + hi - lo + 1);
  auto buildLine = [&](int n, std::vector<uint16_t>& in, std::vector<uint16_t>& out) {
    uint16_t* line = in.data() + size_t(pad) * 4;
    if (alongRows) {
      const TColor32* row = bitmap.ScanLine(b.Top + std::clamp(n, 0, vlen - 1)) + b.Left;
      for (int u = 0; u < ulen; ++u) Premultiply(row[u], line + size_t(u) * 4);
    }
    for (int u = 0; u < ulen && !alongRows; ++u) {
      const int v = n + off[size_t(u)];
      const uint16_t* p0 = at(u, std::clamp(v, 0, vlen - 1));
      const uint16_t* p1 = at(u, std::clamp(v + 1, 0, vlen - 1));
      const uint32_t f = frac[size_t(u)];
      for (int l = 0; l < 4; ++l) line[size_t(u) * 4 + l] = uint16_t((p0[l] * (256 - f) + p1[l] * f + 128) >> 8);
    }
    for (int i = lo; i < 0; ++i) std::memcpy(line + i * 4, line, 4 * sizeof(uint16_t));
    for (int i = ulen; i <= ulen + hi; ++i) std::memcpy(line + size_t(i) * 4, line + size_t(ulen - 1) * 4, 4 * sizeof(uint16_t));
    if (vectorMean) return loops.RunningMean(line + lo * 4, out.data(), ulen, window);
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int j = lo; j <= hi; ++j)
      for (int l = 0; l < 4; ++l) sum[l] += line[j * 4 + l];
    const uint16_t* add = line + size_t(hi + 1) * 4;
    const uint16_t* sub = line + lo * 4;
    for (int k = 0; k < ulen; ++k, add += 4, sub += 4)
      for (int l = 0; l < 4; ++l) {
        out[size_t(k) * 4 + l] = div(sum[l]);
        sum[l] += uint32_t(add[l]) - sub[l];
      }
  };

  // Pixel (u, v) lies between lines v - off[u] - 1 (weight frac) and v - off[u]. Blocks
  // of lines go to the workers; each block builds one line more at its start.
  const int first = -offMax - 1, last = vlen - 1 - offMin;
  constexpr int kBlock = 16;
  const int blocks = (last - first + kBlock - 1) / kBlock;
  ParallelRows(0, blocks, [&](int32_t block) {
    thread_local std::vector<uint16_t> in, below, above, mixed;
    thread_local std::vector<TColor32> gathered;
    in.resize(padded * 4), below.resize(size_t(ulen) * 4), above.resize(size_t(ulen) * 4);
    const int a0 = first + block * kBlock, a1 = std::min(a0 + kBlock, last);
    auto target = [&](int u, int v) {
      return horz ? bitmap.ScanLine(b.Top + v) + b.Left + u : bitmap.ScanLine(b.Top + u) + b.Left + v;
    };
    if (!alongRows) buildLine(a0, in, below);
    for (int a = a0; a < a1; ++a) {
      buildLine(a + 1, in, above);
      if (loops.Vector && alongRows) {
        // The pixels of row a + 1 are this line's, in place.
        if (a + 1 >= 0 && a + 1 < vlen) loops.Unpremultiply(above.data(), target(0, a + 1), ulen);
      } else if (loops.Vector) {
        // The pixels this line pair reaches, mixed, gathered, turned back to straight
        // alpha in lanes and put back.
        mixed.resize(size_t(ulen) * 4), gathered.resize(size_t(ulen));
        int count = 0;
        for (int u = 0; u < ulen; ++u) {
          const int v = a + 1 + off[size_t(u)];
          if (v < 0 || v >= vlen) continue;
          const uint32_t f = frac[size_t(u)];
          for (int l = 0; l < 4; ++l)
            mixed[size_t(count) * 4 + l] =
                uint16_t((below[size_t(u) * 4 + l] * f + above[size_t(u) * 4 + l] * (256 - f) + 128) >> 8);
          gathered[size_t(count++)] = *target(u, v);
        }
        loops.Unpremultiply(mixed.data(), gathered.data(), count);
        count = 0;
        for (int u = 0; u < ulen; ++u) {
          const int v = a + 1 + off[size_t(u)];
          if (v >= 0 && v < vlen) *target(u, v) = gathered[size_t(count++)];
        }
      } else {
        for (int u = 0; u < ulen; ++u) {
          const int v = a + 1 + off[size_t(u)];
          if (v < 0 || v >= vlen) continue;
          const uint32_t f = frac[size_t(u)];
          uint16_t p[4];
          for (int l = 0; l < 4; ++l)
            p[l] = uint16_t((below[size_t(u) * 4 + l] * f + above[size_t(u) * 4 + l] * (256 - f) + 128) >> 8);
          TColor32* t = target(u, v);
          *t = Unpremultiply(p, *t);
        }
      }
      std::swap(below, above);
    }
  });
  bitmap.Changed();
}

namespace {

int32_t* IntBits(TBitmap32& b) { return reinterpret_cast<int32_t*>(b.Bits()); }
const int32_t* IntBits(const TBitmap32& b) { return reinterpret_cast<const int32_t*>(b.Bits()); }

}  // namespace

// ---------------------------------------------------------------- stack blur

namespace {

typedef int32_t V4i __attribute__((vector_size(16)));
typedef double V4d __attribute__((vector_size(32)));

inline V4i Unpack(TColor32 c) {
  return V4i{int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF), int32_t(c >> 24)};
}

inline TColor32 Pack(V4i v) {
  return TColor32(v[0]) | TColor32(v[1]) << 8 | TColor32(v[2]) << 16 | TColor32(v[3]) << 24;
}

// sum div d for sums below 2^31: the 0.5 keeps the product away from whole numbers,
// so the double rounding can never cross one (d <= 1001^2 keeps the error below 1e-7).
inline V4i DivideExact(V4i sum, double inverse) {
  const V4d q = (__builtin_convertvector(sum, V4d) + 0.5) * inverse;
  return __builtin_convertvector(q, V4i);
}

// One stack blur line: out[i] = sum of (r + 1 - |k|) in[i + k], k = -r..r, clamped at
// both ends, div (r + 1)^2. `at(i)` reads input i (0..n-1); out may alias the input
// only through the caller's copies.
template <class In, class Out>
void StackBlurLine(int32_t n, int32_t r, double inverse, In at, Out out) {
  auto clampAt = [&](int64_t i) { return at(static_cast<int32_t>(std::clamp<int64_t>(i, 0, n - 1))); };
  V4i sum{0, 0, 0, 0}, sumIn{0, 0, 0, 0}, sumOut{0, 0, 0, 0};
  for (int32_t k = -r; k <= r; ++k) sum += clampAt(k) * (r + 1 - std::abs(k));
  for (int32_t k = 0; k <= r; ++k) sumOut += clampAt(-k);
  for (int32_t k = 1; k <= r + 1; ++k) sumIn += clampAt(k);
  for (int32_t i = 0; i < n; ++i) {
    out(i, DivideExact(sum, inverse));
    sum += sumIn - sumOut;
    const V4i next = clampAt(int64_t(i) + 1);
    sumOut += next - clampAt(int64_t(i) - r);
    sumIn += clampAt(int64_t(i) + r + 2) - next;
  }
}

constexpr int32_t StackStrip = 16;  // columns per vertical job

}  // namespace

void StackBlur(TBitmap32& bitmap, int32_t radius) {
  if (radius <= 0 || bitmap.Empty()) return;
  const int32_t r = std::min(radius, StackBlurMaxRadius);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const double inverse = 1.0 / (double(r + 1) * double(r + 1));
  // Rows: each row reads a copy of itself, so the results go straight back.
  ForRows(h, bitmap.PixelCount(), [&](int32_t y) {
    thread_local std::vector<TColor32> line;
    TColor32* p = bitmap.ScanLine(y);
    line.assign(p, p + w);
    StackBlurLine(
        w, r, inverse, [&](int32_t i) { return Unpack(line[size_t(i)]); },
        [&](int32_t i, V4i v) { p[i] = Pack(v); });
  });
  // Columns, a strip at a time: the rows a column still reads after it has been written
  // (up to r behind) are kept in a ring.
  const int32_t strips = (w + StackStrip - 1) / StackStrip;
  ForRows(strips, bitmap.PixelCount(), [&](int32_t strip) {
    const int32_t x0 = strip * StackStrip, cols = std::min(StackStrip, w - x0);
    thread_local std::vector<TColor32> column;
    column.resize(size_t(h));
    for (int32_t c = 0; c < cols; ++c) {
      const int32_t x = x0 + c;
      for (int32_t y = 0; y < h; ++y) column[size_t(y)] = bitmap.Pixel(x, y);
      StackBlurLine(
          h, r, inverse, [&](int32_t i) { return Unpack(column[size_t(i)]); },
          [&](int32_t i, V4i v) { bitmap.SetPixel(x, i, Pack(v)); });
    }
  });
  bitmap.Changed();
}

// ---------------------------------------------------------------- integer blur buffers

void AlphaToBlurBuffer(TBitmap32* bitmap, float opacity) {
  if (!bitmap) return;
  const double scale = 256.0 * double(opacity);
  TColor32* p = bitmap->Bits();
  ForChunks(bitmap->PixelCount(), 65536, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      // A negative opacity gives no shadow rather than a wrapped-around opaque one.
      const double v = std::nearbyint(double(p[i] >> 24) * scale);
      p[i] = static_cast<TColor32>(std::clamp(v, 0.0, 2147483647.0));
    }
  });
}

void BlurBufferToColor(TBitmap32* bitmap, TColor32 color) {
  if (!bitmap) return;
  const TColor32 rgb = color & 0x00FFFFFF;
  TColor32* p = bitmap->Bits();
  ForChunks(bitmap->PixelCount(), 65536, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const uint32_t v = p[i];
      if (v >= 256) p[i] = (std::min<uint32_t>(v, 65280) / 256) << 24 | rgb;
    }
  });
}

namespace {

// sum div window, truncated toward zero as C++ divides: the double quotient is within
// one of it (sums below 2^62, quotients below 2^31), and an integer product says which.
struct TExactDivider {
  int64_t Window;
  double Inverse;
  explicit TExactDivider(int64_t window) : Window(window), Inverse(1.0 / double(window)) {}
  int64_t Positive(int64_t s) const {
    int64_t q = int64_t(double(s) * Inverse);
    if (q * Window > s) --q;
    else if ((q + 1) * Window <= s) ++q;
    return q;
  }
  int32_t operator()(int64_t s) const { return int32_t(s >= 0 ? Positive(s) : -Positive(-s)); }
};

// One box pass over out's range [outLo, outHi) of the run [0, n), reading in, which
// holds the run's range [inLo, inHi); values outside [0, n) count as 0 and the range
// read must lie inside [inLo, inHi) where it lies inside [0, n).
// run, where given, takes the stretch inside: the values and sums fit its lanes.
typedef int32_t (*TBoxRun)(const int32_t*, const int32_t*, int32_t*, int64_t, int32_t, int32_t, float);

void BoxPassRange(const int32_t* in, int64_t inLo, int64_t inHi, int32_t* out, int64_t outLo, int64_t outHi, int64_t n,
                  int64_t ahead, int64_t behind, const TExactDivider& div, TBoxRun run) {
  const int64_t lo = std::max<int64_t>(inLo, 0), hi = std::min(inHi, n);
  auto value = [&](int64_t t) -> int64_t { return t >= lo && t < hi ? in[t - inLo] : 0; };
  int64_t sum = 0;
  for (int64_t t = outLo - behind; t <= outLo + ahead; ++t) sum += value(t);
  int64_t j = outLo;
  // The stretch where both ends of the window are inside: no checks.
  const int64_t fastEnd = std::min(outHi, hi - ahead - 1);
  for (; j < outHi && j - behind < lo; ++j) {
    out[j - outLo] = div(sum);
    sum += value(j + ahead + 1) - value(j - behind);
  }
  if (j < fastEnd) {
    const int32_t* add = in + (j + ahead + 1 - inLo);
    const int32_t* sub = in + (j - behind - inLo);
    if (run) {
      sum = run(add, sub, out + (j - outLo), fastEnd - j, int32_t(sum), int32_t(div.Window), float(div.Inverse));
      j = fastEnd;
    }
    for (; j < fastEnd; ++j) {
      out[j - outLo] = div(sum);
      sum += int64_t(*add++) - *sub++;
    }
  }
  for (; j < outHi; ++j) {
    out[j - outLo] = div(sum);
    sum += value(j + ahead + 1) - value(j - behind);
  }
}

constexpr int64_t BoxChunk = 65536;

// Passes of one window with the given look-aheads chained over the run s[0, n) into
// d, chunk by chunk: each chunk runs every pass over the reach the later ones read, so
// the run is read and written once instead of once per pass. Integer sums keep every
// split exact.
void BoxPassChain(const int32_t* s, int32_t* d, int64_t n, int32_t window, const int32_t* aheads, int passes) {
  const TExactDivider div(window);
  TBoxRun lanes = BoxRunBase;
#if defined(__x86_64__)
  if (WideVectorsOn()) lanes = blur_detail::BoxRunWide;
#endif
  ForChunks(n, BoxChunk, [&](int64_t begin, int64_t end) {
    // Ranges from the last pass back to the first: pass k writes [lo[k], hi[k]).
    int64_t lo[8], hi[8];
    lo[passes - 1] = begin, hi[passes - 1] = end;
    for (int k = passes - 1; k > 0; --k) {
      const int64_t behind = int64_t(window) - 1 - aheads[k];
      lo[k - 1] = std::max<int64_t>(lo[k] - behind, 0);
      hi[k - 1] = std::min<int64_t>(hi[k] + aheads[k] + 1, n);
    }
    thread_local std::vector<int32_t> ping, pong;
    const size_t most = size_t(hi[0] - lo[0]);
    if (ping.size() < most) ping.resize(most), pong.resize(most);
    // A mean is no larger than the values it comes from: where the first pass's
    // values times the window stay below 2^24, so do every pass's sums.
    int64_t largest = 0;
    const int64_t readLo = std::max<int64_t>(lo[0] - (int64_t(window) - 1 - aheads[0]), 0);
    const int64_t readHi = std::min<int64_t>(hi[0] + aheads[0] + 1, n);
    for (int64_t t = readLo; t < readHi; ++t) largest = std::max(largest, std::abs(int64_t(s[t])));
    const TBoxRun run = largest * window < (int64_t(1) << 24) ? lanes : nullptr;
    const int32_t* in = s;
    int64_t inLo = 0, inHi = n;
    for (int k = 0; k < passes; ++k) {
      const bool last = k == passes - 1;
      int32_t* out = last ? d + begin : (k % 2 == 0 ? ping.data() : pong.data());
      BoxPassRange(in, inLo, inHi, out, lo[k], hi[k], n, aheads[k], int64_t(window) - 1 - aheads[k], div, run);
      in = out, inLo = lo[k], inHi = hi[k];
    }
  });
}

}  // namespace

void BoxPass(const TBitmap32& src, TBitmap32& dst, int32_t ahead, int32_t window) {
  const int64_t n = src.PixelCount();
  if (n != dst.PixelCount() || window < 1 || n < window) return;
  TBitmap32 copy;
  const TBitmap32* from = &src;
  if (&src == &dst) {  // a running sum must read values the pass has not written yet
    copy.Assign(src);
    from = &copy;
  }
  const int32_t* s = IntBits(*from);
  int32_t* d = IntBits(dst);
  if (FastPathOn(fpVectorLoops)) return BoxPassChain(s, d, n, window, &ahead, 1);
  const int64_t behind = int64_t(window) - 1 - ahead;
  auto value = [&](int64_t i) -> int64_t { return i >= 0 && i < n ? s[i] : 0; };
  // Each chunk starts its own sum; integer sums make that exact, whatever the split.
  ForChunks(n, 65536, [&](int64_t begin, int64_t end) {
    int64_t sum = 0;
    for (int64_t t = begin - behind; t <= begin + ahead; ++t) sum += value(t);
    for (int64_t j = begin; j < end; ++j) {
      d[j] = static_cast<int32_t>(sum / window);
      sum += value(j + ahead + 1) - value(j - behind);
    }
  });
}

void GaussianBlurBuffer(TBitmap32& bitmap, float radius) {
  int32_t w = static_cast<int32_t>(std::nearbyint(std::min(radius, 1e9f)));
  if (w < 2 || bitmap.Empty()) return;
  if (w == 2) w = 3;
  const int32_t c = w / 2, d = (w % 2 == 1) ? c : c - 1;
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  if (FastPathOn(fpVectorLoops)) {
    // Too short a run for the window: every pass leaves its target as it was.
    if (bitmap.PixelCount() < w) return;
    const int64_t n = bitmap.PixelCount();
    // One block beside the bitmap: each chain reads the bitmap whole before the
    // transpose writes it back there.
    const TScratch<int32_t> work{size_t(n)};
    int32_t* a = work.Data();
    const int32_t rows[4] = {c, d, c, d}, columns[4] = {d, c, d, c};
    BoxPassChain(IntBits(bitmap), a, n, w, rows, 4);
    TransposePixels(reinterpret_cast<const TColor32*>(a), bitmap.Bits(), width, height);
    BoxPassChain(IntBits(bitmap), a, n, w, columns, 4);
    TransposePixels(reinterpret_cast<const TColor32*>(a), bitmap.Bits(), height, width);
    return;
  }
  TBitmap32 temp(width, height);
  for (int k = 0; k < 2; ++k) {
    BoxPass(bitmap, temp, c, w);
    BoxPass(temp, bitmap, d, w);
  }
  Transpose(bitmap, temp, width, height);
  for (int k = 0; k < 2; ++k) {
    BoxPass(temp, bitmap, d, w);
    BoxPass(bitmap, temp, c, w);
  }
  Transpose(temp, bitmap, height, width);
}

void BoxBlurBuffer(TBitmap32& bitmap, float radius) {
  int32_t w = static_cast<int32_t>(std::nearbyint(std::min(radius, 1e9f)));
  if (w < 2 || bitmap.Empty()) return;
  if (w % 2 == 0) ++w;
  const int32_t c = w / 2;
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  TBitmap32 temp(width, height);
  BoxPass(bitmap, temp, c, w);
  Transpose(temp, bitmap, width, height);
  BoxPass(bitmap, temp, c, w);
  Transpose(temp, bitmap, height, width);
}

// ---------------------------------------------------------------- Gaussian picture blur

namespace {

typedef float V16f __attribute__((vector_size(64), aligned(64)));
typedef int32_t V16i __attribute__((vector_size(64), aligned(64)));
typedef uint8_t V16b __attribute__((vector_size(16)));

constexpr int32_t GaussMaxWindow = 2001;
constexpr int GaussStripLanes = blur_detail::GaussStripLanes;
constexpr int32_t GaussPrefetchSteps = blur_detail::GaussPrefetchSteps;

int32_t GaussWindow(float radius) {
  int32_t w = static_cast<int32_t>(std::nearbyint(std::clamp(radius, 0.0f, float(GaussMaxWindow))));
  if (w == 2) w = 3;
  return w;
}

[[gnu::always_inline]] inline void BytesToFloats(const uint8_t* p, V16f& v) {
  V16b b;
  std::memcpy(&b, p, 16);
  v = __builtin_convertvector(__builtin_convertvector(b, V16i), V16f);
}

[[gnu::always_inline]] inline void FloatsToBytes(const V16f& v, uint8_t* p) {
  const V16b b = __builtin_convertvector(__builtin_convertvector(v, V16i), V16b);
  std::memcpy(p, &b, 16);
}

// The four box passes chained over one stream: stage k keeps its last w inputs in a
// ring and the running sum of its window (plus 0.5, so that the product with 1/w never
// lands just below a whole number: exact for sums below 2^23 and w up to
// GaussMaxWindow). Every value the stream starts from is the line's first value, as if
// the line had been extended by it without end, so the stages start out full of it:
// no priming, and the output for input i is the value at i - aheadTotal.
//   load(i, v):  the stream value i >= 0 (the caller repeats the last value past the end)
//   store(j, v): the result for j in [0, n)
template <int L, class Load, class Store>
[[gnu::always_inline]] inline void GaussStream(V16f* ring, int32_t w, const V16f* first, int32_t n,
                                               int32_t aheadTotal, Load load, Store store) {
  const V16f inverse = V16f{} + 1.0f / float(w);
  // Four separate sums, not an array: that keeps them in registers.
  V16f s0[L], s1[L], s2[L], s3[L];
  for (int l = 0; l < L; ++l) s0[l] = s1[l] = s2[l] = s3[l] = first[l] * float(w) + 0.5f;
  for (size_t e = 0; e < size_t(4) * size_t(w); ++e)
    for (int l = 0; l < L; ++l) ring[e * L + size_t(l)] = first[l];
  V16f* r0 = ring;
  V16f* r1 = ring + size_t(w) * L;
  V16f* r2 = ring + size_t(2) * size_t(w) * L;
  V16f* r3 = ring + size_t(3) * size_t(w) * L;
  auto stage = [&](V16f* sum, V16f* slot, V16f* v) __attribute__((always_inline)) {
    for (int l = 0; l < L; ++l) {
      sum[l] += v[l] - slot[l];  // the value w steps back leaves the window
      slot[l] = v[l];
      v[l] = __builtin_convertvector(__builtin_convertvector(sum[l] * inverse, V16i), V16f);
    }
  };
  size_t pos = 0;
  const int32_t steps = n + aheadTotal;
  for (int32_t i = 0; i < steps; ++i) {
    V16f v[L];
    load(i, v);
    stage(s0, r0 + pos, v);
    stage(s1, r1 + pos, v);
    stage(s2, r2 + pos, v);
    stage(s3, r3 + pos, v);
    pos += L;
    if (pos == size_t(w) * L) pos = 0;
    if (i >= aheadTotal) store(i - aheadTotal, v);
  }
}

// One line of pixels per lane group: `count` pixels (at most 8) side by side at p,
// the next step `stride` pixels further on, n steps. Written in place: a value is
// stored only after every value up to aheadTotal beyond it has been read.
template <int Dummy = 0>
[[gnu::always_inline]] inline void GaussLanesBody(TColor32* base, int32_t count, size_t stride, int32_t n, int32_t w,
                                                  int32_t aheadTotal, V16f* ring) {
  constexpr int L = GaussStripLanes;
  const size_t bytes = size_t(count) * 4;
  const bool full = bytes == size_t(L) * 16;
  auto load = [&](int32_t i, V16f* v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(base + size_t(i) * stride);
    if (full) {
      for (int l = 0; l < L; ++l) BytesToFloats(p + 16 * l, v[l]);
    } else {
      alignas(16) uint8_t raw[L * 16] = {};
      std::memcpy(raw, p, bytes);
      for (int l = 0; l < L; ++l) BytesToFloats(raw + 16 * l, v[l]);
    }
  };
  V16f first[L], last[L];
  load(0, first);
  load(n - 1, last);
  GaussStream<L>(
      ring, w, first, n, aheadTotal,
      [&](int32_t i, V16f* v) {
        // A column's next lines are a row apart: fetched ahead, the loads do not wait on
        // memory (the processor's own prefetch does not cross pages).
        if (i + GaussPrefetchSteps < n) __builtin_prefetch(base + size_t(i + GaussPrefetchSteps) * stride);
        if (i < n - 1) load(i, v);
        else
          for (int l = 0; l < L; ++l) v[l] = last[l];
      },
      [&](int32_t j, V16f* v) {
        uint8_t* p = reinterpret_cast<uint8_t*>(base + size_t(j) * stride);
        if (full) {
          for (int l = 0; l < L; ++l) FloatsToBytes(v[l], p + 16 * l);
        } else {
          alignas(16) uint8_t raw[L * 16];
          for (int l = 0; l < L; ++l) FloatsToBytes(v[l], raw + 16 * l);
          std::memcpy(p, raw, bytes);
        }
      });
}

void GaussLanesBase(TColor32* base, int32_t count, size_t stride, int32_t n, int32_t w, int32_t aheadTotal,
                    float* ring) {
  GaussLanesBody(base, count, stride, n, w, aheadTotal, reinterpret_cast<V16f*>(ring));
}

// Pixels x .. x + 3 of four rows into four steps of a lane group at out (step i at out +
// i x stride), and back.
inline void TurnQuad(const TColor32* const* rows, size_t x, TColor32* out, size_t stride) {
  V4u v[4];
  for (int r = 0; r < 4; ++r) std::memcpy(&v[r], rows[r] + x, sizeof(V4u));
  TurnFour(v[0], v[1], v[2], v[3]);
  for (int i = 0; i < 4; ++i) std::memcpy(out + size_t(i) * stride, &v[i], sizeof(V4u));
}

inline void TurnQuadBack(const TColor32* in, size_t stride, TColor32* const* rows, size_t x) {
  V4u v[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&v[i], in + size_t(i) * stride, sizeof(V4u));
  TurnFour(v[0], v[1], v[2], v[3]);
  for (int r = 0; r < 4; ++r) std::memcpy(rows[r] + x, &v[r], sizeof(V4u));
}

// The rings of one worker, kept between jobs; 64-byte aligned for the vector moves.
V16f* GaussRing(int32_t w, int lanes) {
  thread_local std::vector<float> storage;
  const size_t floats = size_t(4) * size_t(w) * size_t(lanes) * 16 + 16;
  if (storage.size() < floats) storage.resize(floats);
  void* p = storage.data();
  size_t space = storage.size() * sizeof(float);
  return static_cast<V16f*>(std::align(64, floats * sizeof(float) - 64, p, space));
}

}  // namespace

void GaussianBlur32(TBitmap32& bitmap, float radius) {
  const int32_t w = GaussWindow(radius);
  if (w < 2 || bitmap.Empty()) return;
  const int32_t c = w / 2, d = (w % 2 == 1) ? c : c - 1;
  const int32_t aheadTotal = 2 * c + 2 * d;  // look-ahead c, d, c, d
#if defined(__x86_64__)
  auto lanes = WideVectorsOn() ? blur_detail::GaussLanesWide : GaussLanesBase;
#else
  auto lanes = GaussLanesBase;
#endif
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  constexpr int32_t group = GaussStripLanes * 4;  // pixels side by side in one step

  // Rows, eight at a time: turned into columns of a small buffer (one step = one pixel of
  // each row, side by side), blurred there, turned back.
  const int32_t groups = (height + group - 1) / group;
  ForRows(groups, bitmap.PixelCount(), [&](int32_t g) {
    V16f* ring = GaussRing(w, GaussStripLanes);
    thread_local std::vector<TColor32> turned;
    turned.resize(size_t(width) * group);
    const int32_t y0 = g * group, count = std::min(group, height - y0);
    // Four rows at a time by 4 x 4 blocks turned in the lanes; a group of fewer rows
    // one pixel at a time.
    const int32_t quads = count == group ? width / 4 : 0;
    for (int32_t q = 0; q < group / 4 && quads > 0; ++q) {
      const TColor32* rows[4];
      for (int r = 0; r < 4; ++r) rows[r] = bitmap.ScanLine(y0 + 4 * q + r);
      for (int32_t x = 0; x < 4 * quads; x += 4)
        TurnQuad(rows, size_t(x), turned.data() + size_t(x) * group + size_t(4 * q), group);
    }
    for (int32_t r = 0; r < count; ++r) {
      const TColor32* row = bitmap.ScanLine(y0 + r);
      for (int32_t x = 4 * quads; x < width; ++x) turned[size_t(x) * group + size_t(r)] = row[x];
    }
    lanes(turned.data(), count, group, width, w, aheadTotal, reinterpret_cast<float*>(ring));
    for (int32_t q = 0; q < group / 4 && quads > 0; ++q) {
      TColor32* rows[4];
      for (int r = 0; r < 4; ++r) rows[r] = bitmap.ScanLine(y0 + 4 * q + r);
      for (int32_t x = 0; x < 4 * quads; x += 4)
        TurnQuadBack(turned.data() + size_t(x) * group + size_t(4 * q), group, rows, size_t(x));
    }
    for (int32_t r = 0; r < count; ++r) {
      TColor32* row = bitmap.ScanLine(y0 + r);
      for (int32_t x = 4 * quads; x < width; ++x) row[x] = turned[size_t(x) * group + size_t(r)];
    }
  });

  // Columns, eight at a time, straight in the bitmap.
  const int32_t strips = (width + group - 1) / group;
  ForRows(strips, bitmap.PixelCount(), [&](int32_t s) {
    V16f* ring = GaussRing(w, GaussStripLanes);
    const int32_t x0 = s * group;
    lanes(bitmap.ScanLine(0) + x0, std::min(group, width - x0), size_t(width), height, w, aheadTotal,
          reinterpret_cast<float*>(ring));
  });
}
}  // namespace orv
