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

  // The pixels are read from a premultiplied copy, as every one of them feeds several
  // lines and the bitmap is written meanwhile.
  const int bw = b.Width();
  std::vector<uint16_t> source(size_t(bw) * b.Height() * 4);
  ParallelRows(0, b.Height(), [&](int32_t y) {
    const TColor32* row = bitmap.ScanLine(b.Top + y) + b.Left;
    for (int x = 0; x < bw; ++x) Premultiply(row[x], &source[(size_t(y) * bw + x) * 4]);
  });
  auto at = [&](int u, int v) {
    return &source[(horz ? size_t(v) * bw + u : size_t(u) * bw + v) * 4];
  };

  const TDivider div(uint32_t(hi - lo + 1));
  // Line n sampled and box-filtered into out (ulen x 4 premultiplied lanes).
  // The line is held with its ends repeated outwards by the window's reach, so that the
  // running sum needs no bounds checks: entry i of the line sits at pad + i.
  const int pad = -lo;
  const size_t padded = size_t(ulen + hi - lo + 1);
  auto buildLine = [&](int n, std::vector<uint16_t>& in, std::vector<uint16_t>& out) {
    uint16_t* line = in.data() + size_t(pad) * 4;
    for (int u = 0; u < ulen; ++u) {
      const int v = n + off[size_t(u)];
      const uint16_t* p0 = at(u, std::clamp(v, 0, vlen - 1));
      const uint16_t* p1 = at(u, std::clamp(v + 1, 0, vlen - 1));
      const uint32_t f = frac[size_t(u)];
      for (int l = 0; l < 4; ++l) line[size_t(u) * 4 + l] = uint16_t((p0[l] * (256 - f) + p1[l] * f + 128) >> 8);
    }
    for (int i = lo; i < 0; ++i) std::memcpy(line + i * 4, line, 4 * sizeof(uint16_t));
    for (int i = ulen; i <= ulen + hi; ++i) std::memcpy(line + size_t(i) * 4, line + size_t(ulen - 1) * 4, 4 * sizeof(uint16_t));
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
    thread_local std::vector<uint16_t> in, below, above;
    in.resize(padded * 4), below.resize(size_t(ulen) * 4), above.resize(size_t(ulen) * 4);
    const int a0 = first + block * kBlock, a1 = std::min(a0 + kBlock, last);
    buildLine(a0, in, below);
    for (int a = a0; a < a1; ++a) {
      buildLine(a + 1, in, above);
      for (int u = 0; u < ulen; ++u) {
        const int v = a + 1 + off[size_t(u)];
        if (v < 0 || v >= vlen) continue;
        const uint32_t f = frac[size_t(u)];
        uint16_t p[4];
        for (int l = 0; l < 4; ++l)
          p[l] = uint16_t((below[size_t(u) * 4 + l] * f + above[size_t(u) * 4 + l] * (256 - f) + 128) >> 8);
        TColor32* target = horz ? bitmap.ScanLine(b.Top + v) + b.Left + u : bitmap.ScanLine(b.Top + u) + b.Left + v;
        *target = Unpremultiply(p, *target);
      }
      std::swap(below, above);
    }
  });
  bitmap.Changed();
}

}  // namespace orv
