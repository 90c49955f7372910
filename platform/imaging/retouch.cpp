/*
 * Edits pictures in place: selects areas in a byte mask, floods regions of similar colour,
 * corrects red eyes, makes selected areas transparent and paints retouch strokes. A selection is a
 * flag plus one byte per pixel, 0 outside to 255 fully inside, which the mask-driven edits use as
 * a mixing weight. A stroke builds a square of dab weights once, or again when the brush turns,
 * then LineTo spaces dabs along the pointer's path and Dab mixes tool results into the picture by
 * those weights. Most edits report a rectangle of what they touched, joined through Grow.
 */
#include "platform/imaging/retouch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/resampler.h"
#include "platform/gfx/scratch_arena.h"
#include "platform/gfx/transfer.h"
#include "platform/imaging/dab_rows.h"
#include "platform/imaging/flood_rows.h"

namespace orv {

namespace {

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Rounds to the nearest integer before clamping, so 254.6 gives 255 and not 254.
int Clamp255(double v) { return Clamp255(static_cast<int>(std::lround(v))); }

// Unions that treat an empty rectangle as nothing rather than as a point at 0, 0.
TRect Grow(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return UnionOf(a, b);
}

TColor32 RGB(int r, int g, int b, int a) {
  return Color32(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

// One row's run of flooded pixels, Left .. Right inclusive.
struct TFloodSpan {
  int32_t Y, Left, Right;
};

// 4-neighbour flood from (x, y) over the pixels matching the seed: the runs it took, and
// their bounds. Nothing of the picture changes, so every pixel is compared with the
// picture's own colours.
TRect Flood(const TBitmap32& picture, int32_t x, int32_t y, int level, std::vector<TFloodSpan>& spans) {
  // The seed point must lie inside the picture; the callers check that. Spans come in the order
  // they were popped, not sorted by row, and do not overlap.
  const TColor32 seed = picture.Pixel(x, y);
  const int32_t w = picture.Width(), h = picture.Height();
  // Which pixels the flood has taken or queued: from the scratch arena, whose blocks a
  // fill before has faulted in, cleared here.
  TScratch<uint8_t> visitedBlock(size_t(w) * size_t(h));
  uint8_t* visited = visitedBlock.Data();
  std::memset(visited, 0, visitedBlock.Size());
  const TFloodRows scan = FloodRows(level);
  TRect bounds{x, y, x + 1, y + 1};
  std::vector<TPoint> todo{{x, y}};
  // A pixel is marked when it is queued, not when it is popped, so it cannot be queued twice.
  visited[size_t(y) * size_t(w) + size_t(x)] = 1;
  spans.clear();
  // Span filling: each popped point widens to its whole open run, whose rows above and
  // below are then looked at once.
  while (!todo.empty()) {
    const TPoint p = todo.back();
    todo.pop_back();
    const TColor32* row = picture.ScanLine(p.Y);
    uint8_t* vrow = visited + size_t(p.Y) * size_t(w);
    const int32_t l = scan.RunStart(row, vrow, p.X, 0, seed, level);
    // The popped pixel is marked already, so the search to the right starts one past it. Find
    // gives the first pixel that does not belong, or w, hence the - 1 for an inclusive end.
    const int32_t r = scan.Find(row, vrow, p.X + 1, w, seed, level, false) - 1;
    std::memset(vrow + l, 1, size_t(r - l + 1));
    spans.push_back({p.Y, l, r});
    bounds = UnionOf(bounds, TRect{l, p.Y, r + 1, p.Y + 1});
    for (int32_t ny : {p.Y - 1, p.Y + 1}) {
      if (ny < 0 || ny >= h) continue;
      const TColor32* nrow = picture.ScanLine(ny);
      uint8_t* nv = visited + size_t(ny) * size_t(w);
      // One seed per open run: the rest of the run stays unvisited, so the seed's own
      // span takes it when it is popped.
      for (int32_t i = scan.Find(nrow, nv, l, r + 1, seed, level, true); i <= r;
           i = scan.Find(nrow, nv, i, r + 1, seed, level, true)) {
        nv[i] = 1;
        todo.push_back({i, ny});
        i = scan.Find(nrow, nv, i + 1, r + 1, seed, level, false);
      }
    }
  }
  return bounds;
}

// Hue, saturation and lightness all come out in 0 .. 1, hue as a fraction of a full turn. Pure
// blue has maximum 1 and minimum 0, so l = 0.5, s = 1 and h = 4 / 6.
void RgbToHsl(TColor32 c, double& h, double& s, double& l) {
  const double r = RedComponent(c) / 255.0, g = GreenComponent(c) / 255.0, b = BlueComponent(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  const double d = mx - mn;
  // Greys have no hue. Leaving here also keeps black and white from dividing by zero below, where
  // mx + mn or 2 - mx - mn would be 0.
  if (d == 0) {
    h = s = 0;
    return;
  }
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  // Between magenta and red the difference g - b is negative; adding 6 sextants keeps the hue from
  // going below zero.
  if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h /= 6;
}

// One channel as a function of hue t: it climbs from p to q over the first sixth, stays at q to
// one half, falls back to p by two thirds and stays there. One wrap each way is enough because the
// callers pass a hue in 0 .. 1 shifted by a third at most.
double HueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

TColor32 HslToRgb(double h, double s, double l, uint8_t alpha) {
  if (s == 0) {
    const int v = Clamp255(l * 255);
    return RGB(v, v, v, alpha);
  }
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  return RGB(Clamp255(HueChannel(p, q, h + 1.0 / 3) * 255), Clamp255(HueChannel(p, q, h) * 255),
             Clamp255(HueChannel(p, q, h - 1.0 / 3) * 255), alpha);
}

// Blends one channel, b the picture's and p the paint's, in truncating integer arithmetic. Overlay
// chooses its branch by b and hard light by p: overlay of b = 64, p = 200 gives 2 x 64 x 200 / 255
// = 100. Colorize needs all three channels together and is handled in BlendPaint.
int BlendChannel(int b, int p, TPaintBlend mode) {
  switch (mode) {
    case pbNormal: return p;
    case pbAverage: return (b + p) / 2;
    case pbOverlay: return b < 128 ? 2 * b * p / 255 : 255 - 2 * (255 - b) * (255 - p) / 255;
    case pbHardlight: return p < 128 ? 2 * b * p / 255 : 255 - 2 * (255 - b) * (255 - p) / 255;
    case pbMultiply: return b * p / 255;
    case pbScreen: return 255 - (255 - b) * (255 - p) / 255;
    case pbDifference: return std::abs(b - p);
    case pbColorize: break;
  }
  return p;
}

// Luma weights that sum to 256, so the shift divides exactly and white stays 255; the 128 rounds
// to nearest.
int Grey(TColor32 c) { return (77 * RedComponent(c) + 150 * GreenComponent(c) + 29 * BlueComponent(c) + 128) >> 8; }

// Neighbours beyond the edge repeat the edge pixel, so nine samples are summed even in a corner.
// Adding 4 before dividing by 9 rounds to nearest. Alpha is the centre pixel's own, not averaged.
TColor32 Mean3x3(const TBitmap32& from, int32_t x, int32_t y) {
  int sr = 0, sg = 0, sb = 0;
  const int32_t w = from.Width(), h = from.Height();
  for (int dy = -1; dy <= 1; ++dy) {
    const TColor32* row = from.ScanLine(std::clamp(y + dy, 0, h - 1));
    for (int dx = -1; dx <= 1; ++dx) {
      const TColor32 c = row[std::clamp(x + dx, 0, w - 1)];
      sr += RedComponent(c);
      sg += GreenComponent(c);
      sb += BlueComponent(c);
    }
  }
  return RGB((sr + 4) / 9, (sg + 4) / 9, (sb + 4) / 9, AlphaComponent(from.Pixel(x, y)));
}

}  // namespace

// Percent to a channel difference of 0 .. 255, rounded: 10 % gives (2550 + 50) / 100 = 26.
int ToleranceLevel(int tolerancePercent) {
  const int t = std::clamp(tolerancePercent, 0, 100);
  return (t * 255 + 50) / 100;
}

// Distance between dabs in pixels. Large steps set them a diameter apart; otherwise it is 15 % of
// the radius, so radius 20 gives 3. The minimum of 1 keeps LineTo advancing.
int DabStep(int radius, bool largeSteps) {
  if (largeSteps) return std::max(1, 2 * radius);
  return std::max(1, static_cast<int>(std::lround(radius * 0.15)));
}

// Inverts the scale and truncates: 50 % opacity becomes a transparency of 50 x 255 / 100 = 127.
int OpacityToTransparency(int opacityPercent) { return (100 - std::clamp(opacityPercent, 0, 100)) * 255 / 100; }

// ---- Selection ----------------------------------------------------------------------

void TSelectionMask::SetSize(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
  FMask.SetSize(width, height);
  FActive = false;
}

// Starts a fresh selection that is active but holds nothing. The Select methods call it first, so
// a new shape replaces the old one, and one that covers no pixel leaves an active, empty
// selection.
void TSelectionMask::Activate() {
  if (FMask.Width() != FWidth || FMask.Height() != FHeight) FMask.SetSize(FWidth, FHeight);
  if (!FMask.Empty()) FMask.Clear(0);
  FActive = true;
}

// Any weight above 0 counts, so the soft rim left by Feather is inside the bounds. Without an
// active selection, or with nothing selected, the result is empty.
TRect TSelectionMask::Bounds() const {
  TRect r;
  if (!FActive) return r;
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* row = FMask.ScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x)
      if (row[x]) r = Grow(r, TRect{x, y, x + 1, y + 1});
  }
  return r;
}

void TSelectionMask::SelectRectangle(const TRect& r) {
  Activate();
  // Sorting the corners lets a rectangle be dragged in any direction; clipping keeps the fill
  // inside the mask. Right and Bottom are exclusive.
  const TRect c = IntersectOf(TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                                    std::max(r.Top, r.Bottom)},
                              TRect{0, 0, FWidth, FHeight});
  for (int32_t y = c.Top; y < c.Bottom; ++y) std::fill(FMask.ScanLine(y) + c.Left, FMask.ScanLine(y) + c.Right, 255);
}

// Selects the ellipse inscribed in the rectangle, row by row, taking pixels whose centre lies
// inside. For a 4 x 4 rectangle at 0, 0 the top row has dy = -0.75 and half = 1.32, which selects
// columns 1 and 2; the next row selects 0 to 3.
void TSelectionMask::SelectCircle(const TRect& r) {
  Activate();
  const double l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
  const double rx = std::abs(r.Right - r.Left) / 2.0, ry = std::abs(r.Bottom - r.Top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  const double cx = l + rx, cy = t + ry;
  const int32_t y0 = std::max(0, static_cast<int32_t>(t)), y1 = std::min(FHeight, static_cast<int32_t>(t + 2 * ry) + 1);
  for (int32_t y = y0; y < y1; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    // The row's centre line misses the ellipse; going on would take the square root of a negative
    // number.
    if (dy * dy > 1) continue;
    const double half = rx * std::sqrt(1 - dy * dy);
    // pixel centres x + 0.5 inside [cx - half, cx + half]
    const int32_t xa = std::max(0, static_cast<int32_t>(std::ceil(cx - half - 0.5)));
    const int32_t xb = std::min(FWidth, static_cast<int32_t>(std::floor(cx + half - 0.5)) + 1);
    if (xa < xb) std::fill(FMask.ScanLine(y) + xa, FMask.ScanLine(y) + xb, 255);
  }
}

// Fills the polygon by the even-odd rule: each row's centre line is cut with all edges and the
// pixels between successive pairs of cuts are taken. The last point is joined to the first, so
// callers need not close the outline. Fewer than three points select nothing.
void TSelectionMask::SelectLasso(const std::vector<TPoint>& points) {
  Activate();
  if (points.size() < 3) return;
  std::vector<double> xs;
  for (int32_t y = 0; y < FHeight; ++y) {
    const double sy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const TPoint& a = points[i];
      const TPoint& b = points[(i + 1) % points.size()];
      // An edge counts when its ends lie on different sides of the centre line. Horizontal edges
      // drop out here, so the division below cannot be by zero, and a closed outline gives an even
      // number of cuts.
      if ((a.Y <= sy) == (b.Y <= sy)) continue;
      xs.push_back(a.X + (sy - a.Y) * (b.X - a.X) / double(b.Y - a.Y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Both ends use the same rounding, which makes the run half-open: cuts at 2.5 and 6 select
      // columns 2 to 5, and two areas meeting at a cut do not both take the pixel there.
      const int32_t xa = std::max(0, static_cast<int32_t>(std::ceil(xs[i] - 0.5)));
      const int32_t xb = std::min(FWidth, static_cast<int32_t>(std::ceil(xs[i + 1] - 0.5)));
      if (xa < xb) std::fill(FMask.ScanLine(y) + xa, FMask.ScanLine(y) + xb, 255);
    }
  }
}

// The picture must have the mask's size and the point must lie inside it; otherwise the selection
// ends up active but empty. Contiguous takes the region connected to the point, else matching
// pixels are taken wherever they are.
void TSelectionMask::SelectWand(const TBitmap32& picture, int32_t x, int32_t y, int tolerancePercent, bool contiguous) {
  Activate();
  if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height() || picture.Width() != FWidth ||
      picture.Height() != FHeight)
    return;
  const int level = ToleranceLevel(tolerancePercent);
  if (contiguous) {
    std::vector<TFloodSpan> spans;
    Flood(picture, x, y, level, spans);
    for (const TFloodSpan& s : spans) std::fill(FMask.ScanLine(s.Y) + s.Left, FMask.ScanLine(s.Y) + s.Right + 1, 255);
    return;
  }
  const TColor32 seed = picture.Pixel(x, y);
  for (int32_t py = 0; py < FHeight; ++py) {
    const TColor32* row = picture.ScanLine(py);
    uint8_t* m = FMask.ScanLine(py);
    for (int32_t px = 0; px < FWidth; ++px)
      if (WithinTolerance(row[px], seed, level)) m[px] = 255;
  }
}

// Softens the selection with a box average of 2 x radius + 1 pixels along rows and then columns.
// Doing both twice turns the straight ramp of a single box into a smoother one. The cost per pixel
// does not grow with the radius.
void TSelectionMask::Feather(int radius) {
  if (!FActive || radius <= 0 || FMask.Empty()) return;
  const int32_t w = FWidth, h = FHeight;
  std::vector<int> line(std::max(w, h));
  const int n = 2 * radius + 1;
  // A running box sum along one line, edges repeated; run over rows then columns, twice.
  auto boxLine = [&](auto get, auto set, int32_t len) {
    // Works from a copy, since set overwrites values that the window still has to subtract.
    for (int32_t i = 0; i < len; ++i) line[i] = get(i);
    int sum = 0;
    for (int k = -radius; k <= radius; ++k) sum += line[std::clamp(k, 0, len - 1)];
    for (int32_t i = 0; i < len; ++i) {
      set(i, (sum + n / 2) / n);
      sum += line[std::min(i + radius + 1, len - 1)] - line[std::max(i - radius, 0)];
    }
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = FMask.ScanLine(y);
      boxLine([&](int32_t i) { return int(row[i]); }, [&](int32_t i, int v) { row[i] = uint8_t(v); }, w);
    }
    for (int32_t x = 0; x < w; ++x)
      boxLine([&](int32_t i) { return int(FMask.Value(x, i)); }, [&](int32_t i, int v) { FMask.SetValue(x, i, uint8_t(v)); },
              h);
  }
}

// With no selection active, inverting selects the whole picture. Soft weights are mirrored, so 100
// becomes 155.
void TSelectionMask::Invert() {
  if (!FActive) {
    Activate();
    FMask.Clear(255);
    return;
  }
  uint8_t* p = FMask.Bits();
  for (int64_t i = 0, n = int64_t(FWidth) * FHeight; i < n; ++i) p[i] = uint8_t(255 - p[i]);
}

// Only the flag drops; the mask bytes stay until Activate clears them.
void TSelectionMask::Deselect() { FActive = false; }

// Moves and scales the selected part of source so that its bounds fill the rectangle to, taking
// the nearest mask pixel. Source must be another object, because Activate clears this mask before
// source is read. An empty source or target, or a source of another size, ends in no selection.
void TSelectionMask::PlaceFrom(const TSelectionMask& source, const TRect& to) {
  const TRect from = source.Bounds();
  const TRect target{std::min(to.Left, to.Right), std::min(to.Top, to.Bottom), std::max(to.Left, to.Right),
                     std::max(to.Top, to.Bottom)};
  if (from.IsEmpty() || target.IsEmpty() || source.Width() != FWidth || source.Height() != FHeight) {
    Deselect();
    return;
  }
  Activate();
  const TRect visible = IntersectOf(target, TRect{0, 0, FWidth, FHeight});
  if (visible.IsEmpty()) return;
  const int64_t tw = target.Width(), th = target.Height(), fw = from.Width(), fh = from.Height();
  // The source column of each visible target column, worked out once for all rows. It maps pixel
  // centres: shrinking 4 columns to 2 picks columns 1 and 3, and stretching 2 to 4 picks 0, 0, 1,
  // 1. Positions count from the unclipped target, so a part hanging outside the picture does not
  // shift the rest.
  std::vector<int32_t> columns(size_t(visible.Width()));
  for (int32_t x = visible.Left; x < visible.Right; ++x)
    columns[size_t(x - visible.Left)] = from.Left + int32_t(((x - target.Left) * 2 + 1) * fw / (2 * tw));
  for (int32_t y = visible.Top; y < visible.Bottom; ++y) {
    const int32_t sy = from.Top + int32_t(((y - target.Top) * 2 + 1) * fh / (2 * th));
    const uint8_t* in = source.FMask.ScanLine(sy);
    uint8_t* out = FMask.ScanLine(y);
    for (int32_t x = visible.Left; x < visible.Right; ++x) out[x] = in[columns[size_t(x - visible.Left)]];
  }
}

// Pulls red towards the mean of green and blue, by the mask's weight, where red clearly dominates.
// A pixel of 200, 80, 60 passes the test (400 > 240) and its red moves towards 70. Returns the
// bounds of the pixels that really changed.
TRect RemoveRedEye(TBitmap32& picture, const TSelectionMask& mask) {
  TRect changed;
  if (!mask.HasSelection() || mask.Width() != picture.Width() || mask.Height() != picture.Height()) return changed;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    TColor32* row = picture.ScanLine(y);
    const uint8_t* m = mask.Mask().ScanLine(y);
    for (int32_t x = 0; x < picture.Width(); ++x) {
      if (!m[x]) continue;
      const TColor32 c = row[x];
      const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
      if (2 * r <= 3 * std::max(g, b)) continue;  // R > 1.5 max(G, B), in integers
      const TColor32 n = RGB(MixChannel(r, (g + b) / 2, m[x]), g, b, AlphaComponent(c));
      if (n != c) {
        row[x] = n;
        changed = Grow(changed, TRect{x, y, x + 1, y + 1});
      }
    }
  }
  return changed;
}

TRect ApplySelectionTransparent(TBitmap32& picture, const TSelectionMask& mask) {
  TRect changed;
  if (!mask.HasSelection() || mask.Width() != picture.Width() || mask.Height() != picture.Height()) return changed;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    TColor32* row = picture.ScanLine(y);
    const uint8_t* m = mask.Mask().ScanLine(y);
    for (int32_t x = 0; x < picture.Width(); ++x) {
      if (!m[x]) continue;
      const int a = AlphaComponent(row[x]);
      // Scales the existing alpha by the unselected share, rounded: alpha 200 under a mask of 128
      // becomes 100. Colours stay, and pixels already partly transparent do not gain opacity.
      const TColor32 n = WithAlpha(row[x], static_cast<uint8_t>((a * (255 - m[x]) + 127) / 255));
      if (n != row[x]) {
        row[x] = n;
        changed = Grow(changed, TRect{x, y, x + 1, y + 1});
      }
    }
  }
  return changed;
}

// Returns the bounds of the filled region even where it already had that colour; a point outside
// the picture changes nothing and gives an empty rectangle.
TRect FloodFill(TBitmap32& picture, int32_t x, int32_t y, TColor32 color, int tolerancePercent) {
  if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return {};
  // The runs are recoloured only after the flood, so the colours the rule compares
  // against stay the picture's.
  std::vector<TFloodSpan> spans;
  const TRect bounds = Flood(picture, x, y, ToleranceLevel(tolerancePercent), spans);
  for (const TFloodSpan& s : spans) std::fill(picture.ScanLine(s.Y) + s.Left, picture.ScanLine(s.Y) + s.Right + 1, color);
  return bounds;
}

// ---- Dabs ---------------------------------------------------------------------------

TColor32 BlendPaint(TColor32 base, TColor32 paint, TPaintBlend mode) {
  // Colorize takes hue and saturation from the paint and lightness from the picture, so shading
  // survives. In every mode the picture's alpha is kept.
  if (mode == pbColorize) {
    double ph, ps, pl, bh, bs, bl;
    RgbToHsl(paint, ph, ps, pl);
    RgbToHsl(base, bh, bs, bl);
    return HslToRgb(ph, ps, bl, AlphaComponent(base));
  }
  return RGB(BlendChannel(RedComponent(base), RedComponent(paint), mode),
             BlendChannel(GreenComponent(base), GreenComponent(paint), mode),
             BlendChannel(BlueComponent(base), BlueComponent(paint), mode), AlphaComponent(base));
}

// The colour a tool aims at under full coverage; Dab mixes towards it by the dab's weight. Blur
// and sharpen use the mean and ignore strength. With strength 51 (s = 0.2) a channel of 155
// becomes 175 by dodge, 124 by burn and 206 by lighten.
TColor32 RetouchTarget(TRetouchTool tool, TColor32 c, TColor32 mean, int strength) {
  const double s = std::clamp(strength, 0, 255) / 255.0;
  const int ch[3] = {RedComponent(c), GreenComponent(c), BlueComponent(c)};
  const int mc[3] = {RedComponent(mean), GreenComponent(mean), BlueComponent(mean)};
  const int g = Grey(c);
  int out[3];
  for (int i = 0; i < 3; ++i) {
    const int v = ch[i];
    switch (tool) {
      case rtBlur: out[i] = mc[i]; break;
      case rtSharpen: out[i] = Clamp255(2 * v - mc[i]); break;
      case rtDodge: out[i] = Clamp255(v + s * (255 - v)); break;
      case rtBurn: out[i] = Clamp255(v - s * v); break;
      case rtLighten: out[i] = Clamp255(v + 255 * s); break;
      case rtDarken: out[i] = Clamp255(v - 255 * s); break;
      case rtSaturate: out[i] = Clamp255(v + s * (v - g)); break;
      case rtDesaturate: out[i] = Clamp255(v + s * (g - v)); break;
      default: out[i] = v; break;
    }
  }
  return RGB(out[0], out[1], out[2], AlphaComponent(c));
}

// Full inside an inner radius, then a straight fall to 0 at the rim. Radius 10 with feather 50 has
// an inner radius of 5, so distance 8 gives 255 x 2 / 5 = 102. A radius of 0 covers just the
// centre.
uint8_t RoundDabCoverage(double distance, int radius, int feather) {
  if (radius <= 0 || distance >= radius) return distance <= 0 && radius <= 0 ? 255 : 0;
  const double inner = (1 - std::clamp(feather, 0, 100) / 100.0) * radius;
  // With no feather, inner equals radius and this returns first, so the division below has a
  // positive divisor.
  if (distance <= inner) return 255;
  return static_cast<uint8_t>(Clamp255(255 * (radius - distance) / (radius - inner)));
}

// Makes brush coverage from a picture stretched to 2 x radius square: brightness times opacity, so
// opaque white paints fully while black or transparent parts do not paint. Proportions are not
// kept.
TByteMap BrushFromPicture(const TBitmap32& picture, int radius) {
  const int size = std::max(1, 2 * radius);
  TByteMap out(size, size);
  if (picture.Empty()) return out;
  TBitmap32 scaled(size, size);
  auto lanczos = CreateResampler(dtpsfLanczos);
  StretchTransferBitmap(scaled, scaled.BoundsRect(), scaled.BoundsRect(), picture, picture.BoundsRect(), *lanczos,
                        dmOpaque);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const TColor32 c = scaled.Pixel(x, y);
      const int grey = (RedComponent(c) + GreenComponent(c) + BlueComponent(c)) / 3;
      out.SetValue(x, y, static_cast<uint8_t>((grey * AlphaComponent(c) + 127) / 255));
    }
  return out;
}

// Start and source are kept as pointers and must outlive the stroke. With PaintOnce the picture is
// copied now, so that later dabs can mix from the untouched pixels, and FWeights records the
// largest weight each pixel has received.
TRetouchStroke::TRetouchStroke(TBitmap32& picture, const TDabSettings& settings, const TBitmap32* start,
                               const TBitmap32* source, TPoint sourceOffset)
    : FPicture(picture), FSettings(settings), FStart(start), FSource(source), FSourceOffset(sourceOffset) {
  BuildCoverage(0);
  if (settings.PaintOnce) {
    FBase.Assign(picture);
    FWeights.SetSize(picture.Width(), picture.Height());
  }
}

// Fills FCoverage with the weight of each pixel in the dab's square, transparency included, and
// FSpans with the part of each row that has any. Dab takes its size from FCoverageSize, so these
// must be rebuilt together.
void TRetouchStroke::BuildCoverage(double angle) {
  const TDabSettings& settings = FSettings;
  // The upper limit also bounds the spans: a turned brush reaches at most 283 pixels, a square of
  // 567, well within int16_t.
  const int r = std::clamp(settings.Radius, 1, 200);
  const int weightScale = 255 - std::clamp(settings.Transparency, 0, 255);
  const TByteMap& picture = settings.Brush;
  const int bw = picture.Width(), bh = picture.Height();
  const bool brush = bw > 0 && bh > 0;
  const bool turned = brush && angle != 0;
  const double c = std::cos(angle), s = std::sin(angle);
  // A hair above each pixel's edge, so that a quarter turn, whose sine and cosine are
  // not exact, lands on the pixels an exact one does.
  constexpr double kEdge = 1e-6;
  // The turned square reaches r (|cos| + |sin|) from its centre along either axis, up to
  // r x sqrt 2 at an eighth turn: the dab's square grows to hold its corners.
  const int reach = turned ? std::max(r, int(std::ceil(r * (std::fabs(c) + std::fabs(s)) - kEdge))) : r;
  FCoverageSize = 2 * reach + 1;
  FCoverage.assign(size_t(FCoverageSize) * FCoverageSize, 0);
  FSpans.assign(size_t(FCoverageSize), TSpan{});
  for (int dy = -reach; dy <= reach; ++dy) {
    uint8_t* row = FCoverage.data() + size_t(dy + reach) * FCoverageSize;
    TSpan& span = FSpans[size_t(dy + reach)];
    for (int dx = -reach; dx <= reach; ++dx) {
      int cov = 0;
      if (turned) {
        // the brush picture spans [-r, r) around the centre, read back through the turn
        const double u = dx * c + dy * s, v = -dx * s + dy * c;
        // Rounds down with floor, since a plain cast would turn small negative positions into 0
        // and smear the brush's first row and column outwards.
        const int bx = int(std::floor((u + r) * bw / (2 * r) + kEdge)), by = int(std::floor((v + r) * bh / (2 * r) + kEdge));
        cov = (bx >= 0 && by >= 0 && bx < bw && by < bh) ? picture.Value(bx, by) : 0;
      } else if (brush) {
        // The brush spans an even width, 2 x r, inside an odd square: with r = 2 and a brush 4
        // wide, dx -2 to 2 reads columns 0 to 4, and column 4 lies outside and counts as
        // uncovered.
        const int bx = (dx + r) * bw / (2 * r), by = (dy + r) * bh / (2 * r);
        cov = (bx < bw && by < bh) ? picture.Value(bx, by) : 0;
      } else {
        cov = RoundDabCoverage(std::sqrt(double(dx * dx + dy * dy)), r, settings.Feather);
      }
      const uint8_t w = static_cast<uint8_t>((cov * weightScale + 127) / 255);
      row[dx + reach] = w;
      if (!w) continue;
      // End is 0 only while the row has had no weight, because a set End is at least 1. The span
      // runs from the first to the last weight and may hold zeros between them.
      if (span.End == 0) span.First = int16_t(dx + reach);
      span.End = int16_t(dx + reach + 1);
    }
  }
  FBrushAngle = angle;
}

void TRetouchStroke::TurnBrush(double angle) {
  if (!FSettings.RotateBrush || FSettings.Brush.Width() <= 0 || FSettings.Brush.Height() <= 0) return;
  // Below a tenth of a degree the dab looks the same: its coverage is kept.
  constexpr double kSameTurn = 0.1 * 3.14159265358979323846 / 180;
  // The remainder wraps the difference to half a turn either way, so directions just above and
  // below 180 degrees count as close. The comparison is with the angle last built, so many tiny
  // turns add up until they cause a rebuild.
  if (std::fabs(std::remainder(angle - FBrushAngle, 2 * 3.14159265358979323846)) < kSameTurn) return;
  BuildCoverage(angle);
}

// The tool's result for one pixel at full weight. c is the colour to start from, x and y are
// picture coordinates, and fromOffset converts them to positions in from, which blur and sharpen
// read.
TColor32 TRetouchStroke::ToolPixel(TColor32 c, int32_t x, int32_t y, const TBitmap32& from, TPoint fromOffset) const {
  switch (FSettings.Tool) {
    case rtPaint: {
      const TColor32 t = BlendPaint(c, FSettings.Color, FSettings.Blend);
      return FSettings.AlphaEditing ? WithAlpha(t, 255) : t;
    }
    case rtRestore: return FStart ? FStart->Pixel(x, y) : c;
    case rtErase: return WithAlpha(c, 0);
    case rtClone: {
      // Clone reads the source at a fixed distance from the painted pixel; where that falls
      // outside, the pixel stays as it is.
      const int32_t sx = x + FSourceOffset.X, sy = y + FSourceOffset.Y;
      if (!FSource || sx < 0 || sy < 0 || sx >= FSource->Width() || sy >= FSource->Height()) return c;
      const TColor32 s = FSource->Pixel(sx, sy);
      return FSettings.AlphaEditing ? s : WithAlpha(s, AlphaComponent(c));
    }
    default: {
      const bool needsMean = FSettings.Tool == rtBlur || FSettings.Tool == rtSharpen;
      // Tools that do not use a mean get c in its place, which spares them the nine reads.
      return RetouchTarget(FSettings.Tool, c, needsMean ? Mean3x3(from, x + fromOffset.X, y + fromOffset.Y) : c, FSettings.Strength);
    }
  }
}

// Applies one dab centred on a picture pixel, clipped to the picture. Plain painting goes through
// the row routines; the other tools and blends go pixel by pixel, mixing the tool's colour in by
// the weight.
void TRetouchStroke::Dab(int32_t x, int32_t y) {
  const int r = (FCoverageSize - 1) / 2;
  const TRect area = IntersectOf(TRect{x - r, y - r, x + r + 1, y + r + 1}, FPicture.BoundsRect());
  if (area.IsEmpty()) return;
  // Restore reads the start picture at the same coordinates without a bounds check, so the sizes
  // must match.
  if (FSettings.Tool == rtRestore && (!FStart || FStart->Width() != FPicture.Width() || FStart->Height() != FPicture.Height()))
    return;
  // Blur and sharpen read the neighbours as they were before this dab: the stroke's
  // base, or a copy of the dab's area with a one-pixel rim (edges repeated).
  TBitmap32 before;
  const TBitmap32* from = &FPicture;
  TPoint fromOffset{0, 0};
  if (FSettings.PaintOnce) {
    from = &FBase;
  } else if (FSettings.Tool == rtBlur || FSettings.Tool == rtSharpen) {
    before.SetSize(area.Width() + 2, area.Height() + 2);
    for (int32_t by = 0; by < before.Height(); ++by)
      for (int32_t bx = 0; bx < before.Width(); ++bx)
        before.SetPixel(bx, by, FPicture.Pixel(std::clamp(area.Left - 1 + bx, 0, FPicture.Width() - 1),
                                               std::clamp(area.Top - 1 + by, 0, FPicture.Height() - 1)));
    from = &before;
    // Moves picture coordinates into the copy past its rim: with area.Left = 10 the offset is -9,
    // so picture column 10 is column 1 of the copy and column 0 holds picture column 9.
    fromOffset = {1 - area.Left, 1 - area.Top};
  }
  // A row's covered columns inside the picture: [left, right) in picture pixels, cov
  // the coverage at left; empty where the brush misses the row.
  struct TRowRun {
    int32_t Left, Right;
    const uint8_t* Cov;
  };
  auto run = [&](int32_t py) {
    const TSpan& span = FSpans[size_t(py - y + r)];
    // A row without weight has End 0, which puts right at or before left, so callers see an empty
    // run.
    const int32_t left = std::max(area.Left, x - r + span.First), right = std::min(area.Right, x - r + span.End);
    return TRowRun{left, right, FCoverage.data() + size_t(py - y + r) * FCoverageSize + (left - x + r)};
  };
  if (FSettings.Tool == rtPaint && FSettings.Blend == pbNormal) {
    // The common stroke: one colour over the picture, each dab over the last, or with
    // PaintOnce each pixel the start pixel mixed by the largest weight so far.
    const TDabRows rows = DabRows();
    const TColor32 colour = FSettings.Color;
    const bool alpha = FSettings.AlphaEditing;
    for (int32_t py = area.Top; py < area.Bottom; ++py) {
      const TRowRun s = run(py);
      if (s.Left >= s.Right) continue;
      TColor32* row = FPicture.ScanLine(py) + s.Left;
      if (FSettings.PaintOnce)
        rows.PaintOnce(row, FBase.ScanLine(py) + s.Left, FWeights.ScanLine(py) + s.Left, s.Cov, s.Right - s.Left, colour, alpha);
      else
        rows.Paint(row, s.Cov, s.Right - s.Left, colour, alpha);
    }
    // Records the whole clipped square, not just the pixels that changed.
    FChanged = Grow(FChanged, area);
    return;
  }
  for (int32_t py = area.Top; py < area.Bottom; ++py) {
    TColor32* row = FPicture.ScanLine(py);
    const TRowRun s = run(py);
    const uint8_t* cov = s.Cov;
    uint8_t* weights = FSettings.PaintOnce ? FWeights.ScanLine(py) : nullptr;
    for (int32_t px = s.Left; px < s.Right; ++px, ++cov) {
      int w = *cov;
      if (!w) continue;
      TColor32 c = row[px];
      if (weights) {
        // With PaintOnce, overlapping dabs do not build up: after weight 100 a dab of 60 is
        // skipped, and one of 180 mixes the stroke's starting pixel again by 180 instead of adding
        // to the first result.
        if (w <= weights[px]) continue;
        weights[px] = static_cast<uint8_t>(w);
        c = FBase.Pixel(px, py);
      }
      TColor32 n;
      if (FSettings.Tool == rtErase) {
        n = WithAlpha(c, static_cast<uint8_t>((AlphaComponent(c) * (255 - w) + 127) / 255));
      } else {
        const TColor32 t = ToolPixel(c, px, py, *from, fromOffset);
        // Alpha takes part in the mix for restore, and for paint and clone when alpha editing is
        // on; otherwise the pixel keeps its own.
        const bool alpha = FSettings.Tool == rtRestore || (FSettings.AlphaEditing && (FSettings.Tool == rtPaint || FSettings.Tool == rtClone));
        n = RGB(MixChannel(RedComponent(c), RedComponent(t), w), MixChannel(GreenComponent(c), GreenComponent(t), w),
                MixChannel(BlueComponent(c), BlueComponent(t), w),
                alpha ? MixChannel(AlphaComponent(c), AlphaComponent(t), w) : AlphaComponent(c));
      }
      row[px] = n;
    }
  }
  FChanged = Grow(FChanged, area);
}

// The first call places a single dab, and later ones put dabs at even distances along the line
// from the last point, carrying the remainder across segments. With step 10 a segment of 25 gets
// dabs at 10 and 20 and carries 5, so the next segment's first dab comes after 5 more. Step should
// stay the same through a stroke: that keeps FCarry below it and the first distance above zero.
void TRetouchStroke::LineTo(int32_t x, int32_t y, int step) {
  step = std::max(1, step);
  if (!FHasLast) {
    FHasLast = true;
    FLastX = x;
    FLastY = y;
    FCarry = 0;
    Dab(x, y);
    return;
  }
  const double dx = x - FLastX, dy = y - FLastY;
  const double len = std::hypot(dx, dy);
  // A move of no length has no direction, so the brush keeps its angle.
  if (len > 0) TurnBrush(std::atan2(dy, dx));
  double at = step - FCarry;  // distance along this segment of the next dab
  while (at <= len) {
    Dab(static_cast<int32_t>(std::lround(FLastX + dx * at / len)), static_cast<int32_t>(std::lround(FLastY + dy * at / len)));
    at += step;
  }
  // at has gone one step past the last dab, so at - step is that dab's place. On a segment too
  // short for a dab the carry grows: 5 carried plus a length of 3 gives 3 - (5 - 10) = 8.
  FCarry = len - (at - step);
  FLastX = x;
  FLastY = y;
}

}  // namespace orv
