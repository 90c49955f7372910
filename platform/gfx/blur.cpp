#include "platform/gfx/blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/gfx/row_workers.h"

namespace orv {

namespace {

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
void BoxPass(const uint16_t* in, uint16_t* out, int n, int lanes, int r) {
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
    BoxPass(a, b, n, lanes, r);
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

}  // namespace

void FastBlur(TBitmap32& bitmap, float radius, const TRect& bounds) {
  if (!(radius >= 1)) return;
  const TRect b = Limit(bitmap, bounds);
  if (b.IsEmpty()) return;
  const std::vector<int> radii = BoxRadii(std::min(radius, 256.0f));
  const int w = b.Width(), h = b.Height();
  std::vector<uint16_t> work(size_t(w) * h * 4);

  // Rows: premultiply and blur along x.
  ParallelRows(0, h, [&](int32_t y) {
    thread_local std::vector<uint16_t> spare;
    if (spare.size() < size_t(w) * 4) spare.resize(size_t(w) * 4);
    uint16_t* line = work.data() + size_t(y) * w * 4;
    const TColor32* src = bitmap.ScanLine(b.Top + y) + b.Left;
    for (int x = 0; x < w; ++x) Premultiply(src[x], line + size_t(x) * 4);
    BoxPasses(line, spare.data(), w, 4, radii);
  });

  // Columns, a strip of 16 at a time gathered into one contiguous block, then back to
  // straight alpha into the bitmap.
  const int strips = (w + 15) / 16;
  ParallelRows(0, strips, [&](int32_t s) {
    const int x0 = s * 16, sw = std::min(16, w - x0), lanes = sw * 4;
    thread_local std::vector<uint16_t> block, spare;
    if (block.size() < size_t(h) * kMaxLanes) block.resize(size_t(h) * kMaxLanes), spare.resize(size_t(h) * kMaxLanes);
    for (int y = 0; y < h; ++y)
      std::memcpy(block.data() + size_t(y) * lanes, work.data() + (size_t(y) * w + x0) * 4, size_t(lanes) * 2);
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
  // Walk lines along the major axis u; the minor coordinate follows with the slope.
  // Every pixel lies on exactly one line v0 + off[u], so lines can run in parallel.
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
  std::vector<int> off(static_cast<size_t>(ulen));
  const double slope = dv / du;
  for (int u = 0; u < ulen; ++u) off[size_t(u)] = static_cast<int>(std::nearbyint(u * slope));
  const int offMin = std::min(off.front(), off.back()), offMax = std::max(off.front(), off.back());
  const int lines = vlen + (offMax - offMin);
  const TDivider div(uint32_t(hi - lo + 1));
  ParallelRows(0, lines, [&](int32_t line) {
    const int v0 = line - offMax;
    thread_local std::vector<uint16_t> in, out;
    thread_local std::vector<TColor32*> where;
    in.clear(), where.clear();
    for (int u = 0; u < ulen; ++u) {
      const int v = v0 + off[size_t(u)];
      if (v < 0 || v >= vlen) continue;
      TColor32* p = horz ? bitmap.ScanLine(b.Top + v) + b.Left + u : bitmap.ScanLine(b.Top + u) + b.Left + v;
      where.push_back(p);
      in.resize(in.size() + 4);
      Premultiply(*p, in.data() + in.size() - 4);
    }
    const int n = static_cast<int>(where.size());
    if (n == 0) return;
    out.resize(in.size());
    auto at = [&](int i) { return in.data() + size_t(std::clamp(i, 0, n - 1)) * 4; };
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int j = lo; j <= hi; ++j)
      for (int l = 0; l < 4; ++l) sum[l] += at(j)[l];
    for (int k = 0; k < n; ++k) {
      const uint16_t* add = at(k + hi + 1);
      const uint16_t* sub = at(k + lo);
      for (int l = 0; l < 4; ++l) {
        out[size_t(k) * 4 + l] = div(sum[l]);
        sum[l] += uint32_t(add[l]) - sub[l];
      }
    }
    for (int k = 0; k < n; ++k) *where[size_t(k)] = Unpremultiply(out.data() + size_t(k) * 4, *where[size_t(k)]);
  });
  bitmap.Changed();
}

}  // namespace orv
