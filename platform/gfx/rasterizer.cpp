#include "platform/gfx/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/blend.h"
#include "platform/gfx/row_workers.h"

namespace orv {

namespace {

// Sub-pixel grid: 8 bits, so one pixel is 256 x 256 steps. Cell areas are doubled
// (the trapezoid rule without the halving), so a fully covered cell holds 2 x 256 x 256.
constexpr int kSubBits = 8;
constexpr int32_t kOne = 1 << kSubBits;
// Tiles of at most this many pixels a side keep every sub-pixel coordinate within 31 bits.
constexpr int32_t kMaxTile = 1 << 22;
// Fills of at least this many pixels go to the row workers in bands of about this many
// rows.
constexpr int64_t kBandMinPixels = 1 << 20;
constexpr int32_t kBandRows = 128;

// Coverage 0..255 of an accumulated cell value (full pixel = 2 x 256 x 256 per winding).
template <TPolyFillMode Mode>
inline uint8_t CoverageOf(int64_t value) {
  uint64_t a = static_cast<uint64_t>(value < 0 ? -value : value);
  a = (a + kOne) >> (kSubBits + 1);  // 0..256 per unit of winding
  if constexpr (Mode == pfAlternate) {
    a &= 2 * kOne - 1;
    if (a > static_cast<uint64_t>(kOne)) a = 2 * kOne - a;
  } else {
    if (a > static_cast<uint64_t>(kOne)) a = kOne;
  }
  return static_cast<uint8_t>((a * 255 + 128) >> kSubBits);
}

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  if ((a % b) < 0) --q;
  return q;
}

// Rows of coverage straight into BlendSpanCoverage: the plain path.
class TPlainSink {
public:
  TPlainSink(TBitmap32& bitmap, const TRect& tile, TColor32 color, std::vector<uint8_t>& buffer)
      : FBitmap(bitmap), FTile(tile), FColor(color), FMode(bitmap.CombineMode()) {
    if (buffer.size() < static_cast<size_t>(tile.Width())) buffer.resize(tile.Width());
    FCov = buffer.data();
  }
  void BeginRow(int32_t y) {
    FRow = y;
    FFirst = -1;
    FNext = 0;
  }
  void Run(int32_t x, int32_t count, uint8_t cov) {
    Place(x);
    std::memset(FCov + x, cov, count);
    FNext = x + count;
  }
  void Cell(int32_t x, uint8_t cov) {
    Place(x);
    FCov[x] = cov;
    FNext = x + 1;
  }
  void EndRow() {
    if (FFirst < 0) return;
    TColor32* line = FBitmap.ScanLine(FTile.Top + FRow) + FTile.Left;
    BlendSpanCoverage(FColor, FCov + FFirst, line + FFirst, FNext - FFirst, FMode);
  }

private:
  void Place(int32_t x) {
    if (FFirst < 0) {
      FFirst = x;
    } else if (x > FNext) {
      std::memset(FCov + FNext, 0, x - FNext);
    }
  }
  TBitmap32& FBitmap;
  TRect FTile;
  TColor32 FColor;
  TCombineMode FMode;
  uint8_t* FCov = nullptr;
  int32_t FRow = 0, FFirst = -1, FNext = 0;
};

// BlendColor32 for a colour whose alpha is neither 0 nor 255, kept here so that the
// per-pixel writes of edge cells inline.
inline TColor32 BlendPartial(TColor32 f, uint32_t fa, TColor32 b) {
  const uint32_t ia = 255 - fa;
  const uint32_t r = MulDiv255(RedComponent(f), fa) + MulDiv255(RedComponent(b), ia);
  const uint32_t g = MulDiv255(GreenComponent(f), fa) + MulDiv255(GreenComponent(b), ia);
  const uint32_t bl = MulDiv255(BlueComponent(f), fa) + MulDiv255(BlueComponent(b), ia);
  return (b & 0xFF000000) | (r << 16) | (g << 8) | bl;
}

// dst = colour's RGB with dst's alpha: BlendColor32 of an opaque colour.
void BlendOpaqueRun(uint32_t rgb, TColor32* d, int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(int32_t(0xFF000000u)), color = _mm_set1_epi32(int32_t(rgb));
  for (; i + 4 <= count; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep), color));
  }
#endif
  for (; i < count; ++i) d[i] = (d[i] & 0xFF000000) | rgb;
}

// BlendColor32 of one colour of alpha a (0 < a < 255) over a run, the colour's share
// worked out once: per channel c' = MulDiv255(c_f, a) + MulDiv255(c_b, 255 - a).
void BlendConstRun(TColor32 color, uint32_t a, TColor32* d, int32_t count) {
  const uint32_t ia = 255 - a;
  const uint32_t fr = MulDiv255(RedComponent(color), a);
  const uint32_t fg = MulDiv255(GreenComponent(color), a);
  const uint32_t fb = MulDiv255(BlueComponent(color), a);
  int32_t i = 0;
#if defined(__SSE2__)
  // 16-bit lanes hold B, G, R, A of two pixels; x * ia + 128 stays below 65,536.
  const __m128i zero = _mm_setzero_si128();
  const __m128i mul = _mm_set1_epi16(int16_t(ia)), bias = _mm_set1_epi16(128);
  const __m128i share = _mm_setr_epi16(int16_t(fb), int16_t(fg), int16_t(fr), 0, int16_t(fb), int16_t(fg),
                                       int16_t(fr), 0);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  auto half = [&](__m128i v) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, mul), bias);
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_add_epi16(t, share);
  };
  for (; i + 4 <= count; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    const __m128i b = _mm_loadu_si128(p);
    const __m128i mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(b, zero)), half(_mm_unpackhi_epi8(b, zero)));
    _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, b)));
  }
#endif
  for (; i < count; ++i) {
    const uint32_t b = d[i];
    const uint32_t r = fr + MulDiv255((b >> 16) & 0xFF, ia);
    const uint32_t g = fg + MulDiv255((b >> 8) & 0xFF, ia);
    const uint32_t bl = fb + MulDiv255(b & 0xFF, ia);
    d[i] = (b & 0xFF000000) | (r << 16) | (g << 8) | bl;
  }
}

// The same arithmetic as BlendSpanCoverage, with runs of one coverage done at once.
class TFusedSink {
public:
  TFusedSink(TBitmap32& bitmap, const TRect& tile, TColor32 color)
      : FBitmap(bitmap), FTile(tile), FColor(color), FAlpha(AlphaComponent(color)),
        FMerge(bitmap.CombineMode() == cmMerge) {}
  void BeginRow(int32_t y) { FLine = FBitmap.ScanLine(FTile.Top + y) + FTile.Left; }
  void EndRow() {}

  void Cell(int32_t x, uint8_t cov) {
    if (cov == 0) return;
    const uint32_t a = cov == 255 ? FAlpha : MulDiv255(FAlpha, cov);
    TColor32& d = FLine[x];
    if (FMerge)
      d = MergeColor32(WithAlpha(FColor, static_cast<uint8_t>(a)), d);
    else if (a == 255)
      d = (d & 0xFF000000) | (FColor & 0x00FFFFFF);
    else if (a != 0)
      d = BlendPartial(FColor, a, d);
  }

  void Run(int32_t x, int32_t count, uint8_t cov) {
    if (cov == 0) return;
    const uint32_t a = cov == 255 ? FAlpha : MulDiv255(FAlpha, cov);
    if (a == 0) return;  // both blend and merge leave the pixel as it is
    TColor32* d = FLine + x;
    if (FMerge) {
      if (a == 255) {
        std::fill(d, d + count, FColor);
      } else {
        const TColor32 c = WithAlpha(FColor, static_cast<uint8_t>(a));
        for (int32_t i = 0; i < count; ++i) d[i] = MergeColor32(c, d[i]);
      }
    } else if (a == 255) {
      BlendOpaqueRun(FColor & 0x00FFFFFF, d, count);
    } else {
      BlendConstRun(FColor, a, d, count);
    }
  }

private:
  TBitmap32& FBitmap;
  TRect FTile;
  TColor32 FColor;
  uint32_t FAlpha;
  bool FMerge;
  TColor32* FLine = nullptr;
};

}  // namespace

// An edge in sub-pixel coordinates of the tile, top end first.
struct TPolygonRasterizer::TEdge {
  int32_t X0, Y0, X1, Y1;
  int32_t Dir;   // +1 when the contour runs downward along it, -1 upward
  int32_t XCur;  // x where the next row's piece begins
  int32_t XAt(int32_t y) const {
    if (y >= Y1) return X1;
    const int64_t dx = int64_t(X1) - X0, dy = int64_t(Y1) - Y0;
    return static_cast<int32_t>(X0 + FloorDiv(int64_t(y - Y0) * dx, dy));
  }
};

TPolygonRasterizer::TPolygonRasterizer() = default;
TPolygonRasterizer::~TPolygonRasterizer() = default;

void TPolygonRasterizer::Clear() {
  FPoints.clear();
  FStarts.clear();
}

void TPolygonRasterizer::AddContour(const TFloatPoint* points, size_t count) {
  if (count < 3) return;
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y)) return;
  FStarts.push_back(FPoints.size());
  for (size_t i = 0; i < count; ++i) FPoints.push_back({points[i].X, points[i].Y});
}

void TPolygonRasterizer::AddContour(const TFixedPoint* points, size_t count) {
  if (count < 3) return;
  FStarts.push_back(FPoints.size());
  for (size_t i = 0; i < count; ++i)
    FPoints.push_back({points[i].X * (1.0 / 65536.0), points[i].Y * (1.0 / 65536.0)});
}

void TPolygonRasterizer::AddContours(const TArrayOfArrayOfFloatPoint& contours) {
  for (const auto& c : contours) AddContour(c.data(), c.size());
}

void TPolygonRasterizer::AddContours(const TArrayOfArrayOfFixedPoint& contours) {
  for (const auto& c : contours) AddContour(c.data(), c.size());
}

void TPolygonRasterizer::AddContours(const TFlatContours& contours) {
  for (size_t i = 0; i < contours.Count(); ++i)
    AddContour(contours.Points.data() + contours.Begin(i), contours.End(i) - contours.Begin(i));
}

void TPolygonRasterizer::Fill(TBitmap32& bitmap, TColor32 color, TPolyFillMode mode) {
  if ((FFlat ? FFlat->Empty() : FStarts.empty()) || bitmap.Empty()) return;
  if (AlphaComponent(color) == 0) return;  // blend and merge both keep every pixel
  const TRect& c = bitmap.ClipRect();
  const TRect clip{std::max(c.Left, 0), std::max(c.Top, 0), std::min(c.Right, bitmap.Width()),
                   std::min(c.Bottom, bitmap.Height())};
  if (clip.IsEmpty()) return;
  // Bitmaps wider or higher than a tile (possible only for extreme strips) go in pieces.
  for (int32_t top = clip.Top; top < clip.Bottom; top += std::min(kMaxTile, clip.Bottom - top)) {
    for (int32_t left = clip.Left; left < clip.Right; left += std::min(kMaxTile, clip.Right - left)) {
      const TRect tile{left, top, std::min(clip.Right, left + kMaxTile), std::min(clip.Bottom, top + kMaxTile)};
      // A large fill goes to the row workers in bands of rows, each band filled by a
      // rasteriser of its worker's own from this one's contours.
      const bool large = int64_t(tile.Width()) * tile.Height() >= kBandMinPixels &&
                         tile.Height() >= 2 * kBandRows && RowWorkerCount() > 1 && !IsRowWorkerThread();
      const std::vector<int32_t> cuts = large ? BandCuts(tile) : std::vector<int32_t>{};
      if (cuts.empty()) {
        FillTile(bitmap, tile, color, mode, *this);
        continue;
      }
      ParallelRows(0, int32_t(cuts.size()) + 1, [&](int32_t band) {
        thread_local TPolygonRasterizer helper;
        helper.FFusedSpans = FFusedSpans;
        const int32_t y0 = band == 0 ? tile.Top : cuts[size_t(band - 1)];
        const int32_t y1 = band == int32_t(cuts.size()) ? tile.Bottom : cuts[size_t(band)];
        helper.FillTile(bitmap, TRect{tile.Left, y0, tile.Right, y1}, color, mode, *this);
      });
    }
  }
}

template <class F>
void TPolygonRasterizer::ForEachSegment(F&& fn) const {
  if (FFlat) {
    const TFlatContours& flat = *FFlat;
    for (size_t k = 0; k < flat.Count(); ++k) {
      const size_t first = flat.Begin(k), last = flat.End(k);
      if (last - first < 3) continue;
      const TFloatPoint* p = flat.Points.data();
      bool finite = true;
      for (size_t i = first; i < last && finite; ++i) finite = std::isfinite(p[i].X) && std::isfinite(p[i].Y);
      if (!finite) continue;
      for (size_t i = first; i < last; ++i) {
        const TFloatPoint& a = p[i];
        const TFloatPoint& b = p[i + 1 < last ? i + 1 : first];
        fn(double(a.X), double(a.Y), double(b.X), double(b.Y));
      }
    }
    return;
  }
  for (size_t k = 0; k < FStarts.size(); ++k) {
    const size_t first = FStarts[k];
    const size_t last = k + 1 < FStarts.size() ? FStarts[k + 1] : FPoints.size();
    for (size_t i = first; i < last; ++i) {
      const TPointD& a = FPoints[i];
      const TPointD& b = FPoints[i + 1 < last ? i + 1 : first];
      fn(a.X, a.Y, b.X, b.Y);
    }
  }
}

// A band's edges are the contours' cut at its top and bottom. Cutting an upright edge
// at a whole row leaves its pieces in every row as they were; a slanted one would get
// its x at the cut worked out afresh, rounded otherwise than the whole edge's. So the
// cuts go only at whole rows that no slanted edge crosses, about kBandRows apart.
std::vector<int32_t> TPolygonRasterizer::BandCuts(const TRect& tile) const {
  const int32_t h = tile.Height();
  std::vector<int32_t> crossed(size_t(h) + 2, 0);  // differences: slanted edges over row tile.Top + i
  ForEachSegment([&](double x0, double y0, double x1, double y1) {
    if (x0 == x1 || y0 == y1) return;
    const double lo = std::min(y0, y1) - tile.Top, hi = std::max(y0, y1) - tile.Top;
    // The whole rows Y with lo < Y < hi, limited to the tile's.
    const double first = std::max(std::floor(lo) + 1, 1.0), last = std::min(std::ceil(hi) - 1, double(h - 1));
    if (!(first <= last)) return;
    ++crossed[size_t(first)];
    --crossed[size_t(last) + 1];
  });
  std::vector<int32_t> cuts;
  int32_t depth = 0, next = kBandRows;
  for (int32_t y = 1; y < h; ++y) {
    depth += crossed[size_t(y)];
    if (y >= next && depth == 0 && h - y >= kBandRows / 2) {
      cuts.push_back(tile.Top + y);
      next = y + kBandRows;
    }
  }
  return cuts;
}

void TPolygonRasterizer::FillContours(TBitmap32& bitmap, const TFlatContours& contours, TColor32 color,
                                      TPolyFillMode mode) {
  struct TReadInPlace {
    const TFlatContours*& Flat;
    TReadInPlace(const TFlatContours*& flat, const TFlatContours& contours) : Flat(flat) { Flat = &contours; }
    ~TReadInPlace() { Flat = nullptr; }
  } inPlace(FFlat, contours);
  Fill(bitmap, color, mode);
}

void TPolygonRasterizer::FillTile(TBitmap32& bitmap, const TRect& tile, TColor32 color, TPolyFillMode mode,
                                  const TPolygonRasterizer& from) {
  BuildEdges(tile, from);
  if (FEdges.empty()) return;
  const int32_t w = tile.Width(), h = tile.Height();
  if (FFusedSpans) {
    TFusedSink sink(bitmap, tile, color);
    SweepRows(sink, w, h, mode);
  } else {
    TPlainSink sink(bitmap, tile, color, FCoverage);
    SweepRows(sink, w, h, mode);
  }
}

void TPolygonRasterizer::BuildEdges(const TRect& tile, const TPolygonRasterizer& from) {
  FEdges.clear();
  from.ForEachSegment([&](double x0, double y0, double x1, double y1) { AddClippedSegment(x0, y0, x1, y1, tile); });
}

// A row's coverage depends only on the pieces of edges inside that row, so parts above
// and below the tile are dropped. Parts left of it still cover every pixel to their
// right: they become vertical edges on the left border. Parts right of it touch no
// pixel of the tile and are dropped.
void TPolygonRasterizer::AddClippedSegment(double x0, double y0, double x1, double y1, const TRect& tile) {
  const double L = tile.Left, T = tile.Top, R = tile.Right, B = tile.Bottom;
  if (y0 == y1) return;
  if ((y0 <= T && y1 <= T) || (y0 >= B && y1 >= B)) return;
  if (y0 < T || y0 > B || y1 < T || y1 > B) {
    const double ox0 = x0, oy0 = y0, dxdy = (x1 - x0) / (y1 - y0);
    auto clampY = [&](double& x, double& y) {
      const double ny = std::clamp(y, T, B);
      if (ny != y) {
        x = ox0 + (ny - oy0) * dxdy;
        y = ny;
      }
    };
    clampY(x0, y0);
    clampY(x1, y1);
    if (y0 == y1) return;
  }
  if (x0 >= R && x1 >= R) return;
  if (x0 <= L && x1 <= L) {
    AddEdge(L, y0, L, y1, tile);
    return;
  }
  const double lo = std::min(y0, y1), hi = std::max(y0, y1);
  auto yAtX = [&](double x) { return std::clamp(y0 + (x - x0) * (y1 - y0) / (x1 - x0), lo, hi); };
  double ax = x0, ay = y0, bx = x1, by = y1;
  if (ax < L) {
    const double y = yAtX(L);
    AddEdge(L, ay, L, y, tile);
    ax = L;
    ay = y;
  } else if (bx < L) {
    const double y = yAtX(L);
    AddEdge(L, y, L, by, tile);
    bx = L;
    by = y;
  }
  if (ax > R) {
    ay = yAtX(R);
    ax = R;
  } else if (bx > R) {
    by = yAtX(R);
    bx = R;
  }
  AddEdge(ax, ay, bx, by, tile);
}

void TPolygonRasterizer::AddEdge(double x0, double y0, double x1, double y1, const TRect& tile) {
  const double maxX = double(tile.Width()) * kOne, maxY = double(tile.Height()) * kOne;
  auto sx = [&](double x) {
    return static_cast<int32_t>(std::clamp(std::nearbyint((x - tile.Left) * kOne), 0.0, maxX));
  };
  auto sy = [&](double y) {
    return static_cast<int32_t>(std::clamp(std::nearbyint((y - tile.Top) * kOne), 0.0, maxY));
  };
  const int32_t X0 = sx(x0), Y0 = sy(y0), X1 = sx(x1), Y1 = sy(y1);
  if (Y0 == Y1) return;
  if (Y0 < Y1)
    FEdges.push_back({X0, Y0, X1, Y1, 1, X0});
  else
    FEdges.push_back({X1, Y1, X0, Y0, -1, X1});
}

// Deposits one edge piece inside a row (fy from 0 to 256, either direction) into the
// cells it crosses: cover gets its height, area its height times the doubled mean
// distance from the cell's left side. Exact integer stepping, no division per cell.
void TPolygonRasterizer::RenderPiece(int32_t x1, int32_t fy1, int32_t x2, int32_t fy2) {
  if (fy1 == fy2) return;
  int32_t ex1 = x1 >> kSubBits;
  const int32_t ex2 = x2 >> kSubBits;
  const int32_t fx1 = x1 & (kOne - 1), fx2 = x2 & (kOne - 1);
  auto touch = [&](int32_t ex) {
    const int32_t w = ex >> 6;
    FTouched[w] |= uint64_t(1) << (ex & 63);
    if (w < FTouchedLo) FTouchedLo = w;
    if (w > FTouchedHi) FTouchedHi = w;
  };
  if (ex1 == ex2) {
    const int32_t dy = fy2 - fy1;
    FArea[ex1] += int64_t(fx1 + fx2) * dy;
    FCover[ex1] += dy;
    touch(ex1);
    return;
  }
  const int32_t dyAll = fy2 - fy1;
  int64_t dx = int64_t(x2) - x1;
  int64_t p;
  int32_t first, incr;
  if (dx > 0) {
    p = int64_t(kOne - fx1) * dyAll;
    first = kOne;
    incr = 1;
  } else {
    p = int64_t(fx1) * dyAll;
    first = 0;
    incr = -1;
    dx = -dx;
  }
  int64_t delta = p / dx, mod = p % dx;
  if (mod < 0) {
    --delta;
    mod += dx;
  }
  FArea[ex1] += int64_t(fx1 + first) * delta;
  FCover[ex1] += static_cast<int32_t>(delta);
  touch(ex1);
  int64_t y = fy1 + delta;
  ex1 += incr;
  if (ex1 != ex2) {
    const int64_t q = int64_t(kOne) * dyAll;
    int64_t lift = q / dx, rem = q % dx;
    if (rem < 0) {
      --lift;
      rem += dx;
    }
    mod -= dx;
    while (ex1 != ex2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dx;
        ++delta;
      }
      FArea[ex1] += int64_t(kOne) * delta;
      FCover[ex1] += static_cast<int32_t>(delta);
      touch(ex1);
      y += delta;
      ex1 += incr;
    }
  }
  delta = fy2 - y;
  FArea[ex2] += int64_t(fx2 + kOne - first) * delta;
  FCover[ex2] += static_cast<int32_t>(delta);
  touch(ex2);
}

template <TPolyFillMode Mode, class TSink>
void TPolygonRasterizer::SweepRow(TSink& sink, int32_t width) {
  int64_t cover = 0;  // sum of the covers of the cells to the left
  int32_t xprev = 0;  // first pixel not yet written
  for (int32_t w = FTouchedLo; w <= FTouchedHi; ++w) {
    uint64_t bits = FTouched[w];
    FTouched[w] = 0;
    while (bits != 0) {
      const int32_t ex = w * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      const int64_t area = FArea[ex];
      const int32_t cellCover = FCover[ex];
      FArea[ex] = 0;
      FCover[ex] = 0;
      if (ex >= width) continue;  // the border cell: nothing of it is visible
      if (ex > xprev && cover != 0) sink.Run(xprev, ex - xprev, CoverageOf<Mode>(cover * (2 * kOne)));
      cover += cellCover;
      sink.Cell(ex, CoverageOf<Mode>(cover * (2 * kOne) - area));
      xprev = ex + 1;
    }
  }
  // Edges dropped on the right border leave the row covered up to the tile's end.
  if (cover != 0 && xprev < width) sink.Run(xprev, width - xprev, CoverageOf<Mode>(cover * (2 * kOne)));
  FTouchedLo = static_cast<int32_t>(FTouched.size());
  FTouchedHi = -1;
}

template <class TSink>
void TPolygonRasterizer::SweepRows(TSink& sink, int32_t width, int32_t height, TPolyFillMode mode) {
  // The edges in the order of their top rows, by counting rather than by comparing: a
  // row's cells are sums, so the order of the edges within a row changes nothing.
  {
    int32_t lo = FEdges[0].Y0 >> kSubBits, hi = lo;
    for (const TEdge& e : FEdges) {
      lo = std::min(lo, e.Y0 >> kSubBits);
      hi = std::max(hi, e.Y0 >> kSubBits);
    }
    FRowStart.assign(size_t(hi - lo) + 2, 0);
    for (const TEdge& e : FEdges) ++FRowStart[size_t((e.Y0 >> kSubBits) - lo) + 1];
    for (size_t r = 1; r < FRowStart.size(); ++r) FRowStart[r] += FRowStart[r - 1];
    FOrder.resize(FEdges.size());
    for (size_t i = 0; i < FEdges.size(); ++i) FOrder[FRowStart[size_t((FEdges[i].Y0 >> kSubBits) - lo)]++] = uint32_t(i);
  }
  // Cells 0..width; the last one takes pieces lying on the right border and is never shown.
  // The sweep leaves every cell and bit it visits at zero again, so the buffers are only
  // ever grown, never cleared: many small fills on a wide bitmap cost nothing per fill.
  const size_t cells = static_cast<size_t>(width) + 2;
  if (FArea.size() < cells) {
    FArea.resize(cells, 0);
    FCover.resize(cells, 0);
  }
  if (FTouched.size() < (cells + 63) / 64) FTouched.resize((cells + 63) / 64, 0);
  FTouchedLo = static_cast<int32_t>(FTouched.size());
  FTouchedHi = -1;
  FActive.clear();

  const size_t edgeCount = FEdges.size();
  size_t next = 0;
  for (int32_t ey = FEdges[FOrder[0]].Y0 >> kSubBits; ey < height; ++ey) {
    const int32_t rowTop = ey << kSubBits, rowBottom = rowTop + kOne;
    while (next < edgeCount && FEdges[FOrder[next]].Y0 < rowBottom) FActive.push_back(static_cast<int32_t>(FOrder[next++]));
    if (FActive.empty()) {
      if (next == edgeCount) break;
      ey = (FEdges[FOrder[next]].Y0 >> kSubBits) - 1;  // skip the empty rows
      continue;
    }
    size_t kept = 0;
    for (size_t i = 0; i < FActive.size(); ++i) {
      TEdge& e = FEdges[FActive[i]];
      const int32_t ya = std::max(e.Y0, rowTop), yb = std::min(e.Y1, rowBottom);
      const int32_t xa = e.XCur, xb = e.XAt(yb);
      if (e.Dir > 0)
        RenderPiece(xa, ya - rowTop, xb, yb - rowTop);
      else
        RenderPiece(xb, yb - rowTop, xa, ya - rowTop);
      e.XCur = xb;
      if (e.Y1 > rowBottom) FActive[kept++] = FActive[i];
    }
    FActive.resize(kept);

    // Sweep the touched cells from left to right; between two of them coverage is constant.
    sink.BeginRow(ey);
    if (mode == pfAlternate)
      SweepRow<pfAlternate>(sink, width);
    else
      SweepRow<pfWinding>(sink, width);
    sink.EndRow();
  }
}

namespace {
TPolygonRasterizer& ThreadRasterizer() {
  static thread_local TPolygonRasterizer rasterizer;
  rasterizer.Clear();
  return rasterizer;
}
}  // namespace

void FillPolyPolygon(TBitmap32& bitmap, const TArrayOfArrayOfFloatPoint& contours, TColor32 color,
                     TPolyFillMode mode) {
  TPolygonRasterizer& r = ThreadRasterizer();
  r.AddContours(contours);
  r.Fill(bitmap, color, mode);
  r.Clear();
}

void FillPolyPolygon(TBitmap32& bitmap, const TArrayOfArrayOfFixedPoint& contours, TColor32 color,
                     TPolyFillMode mode) {
  TPolygonRasterizer& r = ThreadRasterizer();
  r.AddContours(contours);
  r.Fill(bitmap, color, mode);
  r.Clear();
}

void FillPolyPolygon(TBitmap32& bitmap, const TFlatContours& contours, TColor32 color, TPolyFillMode mode) {
  ThreadRasterizer().FillContours(bitmap, contours, color, mode);
}

void FillPolygon(TBitmap32& bitmap, const TArrayOfFloatPoint& points, TColor32 color, TPolyFillMode mode) {
  TPolygonRasterizer& r = ThreadRasterizer();
  r.AddContour(points.data(), points.size());
  r.Fill(bitmap, color, mode);
  r.Clear();
}

}  // namespace orv
