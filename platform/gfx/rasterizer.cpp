#include "platform/gfx/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/blend.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/span_runs.h"

namespace orv {

namespace {

// Sub-pixel grid: 8 bits, so one pixel is 256 x 256 steps. Cell areas are doubled
// (the trapezoid rule without the halving), so a fully covered cell holds 2 x 256 x 256.
constexpr int kSubBits = 8;
constexpr int32_t kOne = 1 << kSubBits;
// Tiles of at most this many pixels a side keep every sub-pixel coordinate within 31 bits.
constexpr int32_t kMaxTile = 1 << 22;
// Edges are sorted into bins of this many rows, and one bin's rows are built and swept
// at a time, its edges read one after the other.
constexpr int kBinBits = 4;
constexpr int32_t kBinRows = 1 << kBinBits;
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
  void Prefetch(int32_t, int32_t, int32_t) {}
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

// The same arithmetic as BlendSpanCoverage, with runs of one coverage done at once.
class TFusedSink {
public:
  TFusedSink(TBitmap32& bitmap, const TRect& tile, TColor32 color)
      : FBitmap(bitmap), FTile(tile), FColor(color), FAlpha(AlphaComponent(color)),
        FMerge(bitmap.CombineMode() == cmMerge), FRuns(SpanRuns()) {}
  void BeginRow(int32_t y) { FLine = FBitmap.ScanLine(FTile.Top + y) + FTile.Left; }
  void EndRow() {}
  // Asks for the target's pixels first to last of row y to be brought in. Inlined
  // always: gcc takes a function of nothing but prefetches for one without effects and
  // drops the calls.
  __attribute__((always_inline)) void Prefetch(int32_t y, int32_t first, int32_t last) {
    const char* p = reinterpret_cast<const char*>(FBitmap.ScanLine(FTile.Top + y) + FTile.Left + first);
    const int32_t lines = int32_t(((reinterpret_cast<uintptr_t>(p) & 63) + size_t(last - first) * 4) >> 6);
    for (int32_t k = 0; k <= lines; ++k) __builtin_prefetch(p + 64 * k, 1);
  }

  __attribute__((always_inline)) void Cell(int32_t x, uint8_t cov) {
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
        FRuns.Solid(FColor, d, count);
      } else {
        const TColor32 c = WithAlpha(FColor, static_cast<uint8_t>(a));
        for (int32_t i = 0; i < count; ++i) d[i] = MergeColor32(c, d[i]);
      }
    } else if (a == 255) {
      FRuns.KeepAlpha(FColor & 0x00FFFFFF, d, count);
    } else {
      FRuns.ConstAlpha(FColor, a, d, count);
    }
  }

private:
  TBitmap32& FBitmap;
  TRect FTile;
  TColor32 FColor;
  uint32_t FAlpha;
  bool FMerge;
  TSpanRuns FRuns;
  TColor32* FLine = nullptr;
};

}  // namespace

// An edge in sub-pixel coordinates of the tile, in its contour's direction; never
// horizontal.
struct TPolygonRasterizer::TEdge {
  int32_t XA, YA, XB, YB;
  // Left unset: buffers of millions of edges are grown to be written, not cleared.
  TEdge() {}
  TEdge(int32_t xa, int32_t ya, int32_t xb, int32_t yb) : XA(xa), YA(ya), XB(xb), YB(yb) {}
};

namespace {

// x where an edge from (x0, y0) to (x1, y1) (y0 < y1) is at height y, floored: the same
// for a piece of the edge as for the whole.
inline int32_t EdgeXAt(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t y) {
  if (y >= y1) return x1;
  return static_cast<int32_t>(x0 + FloorDiv(int64_t(y - y0) * (int64_t(x1) - x0), int64_t(y1) - y0));
}

// A coordinate in 1/256 pixel steps, clamped to 0..max: nearbyint in the current
// rounding mode, as the conversion instruction rounds, without the library call.
inline int32_t SubPixel(double v, double max) {
  v = std::clamp(v, 0.0, max);
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  return static_cast<int32_t>(std::nearbyint(v));
#endif
}

}  // namespace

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
  for (int32_t top = clip.Top; top < clip.Bottom; top += std::min(kMaxTile, clip.Bottom - top))
    for (int32_t left = clip.Left; left < clip.Right; left += std::min(kMaxTile, clip.Right - left))
      FillTile(bitmap, TRect{left, top, std::min(clip.Right, left + kMaxTile), std::min(clip.Bottom, top + kMaxTile)},
               color, mode);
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

void TPolygonRasterizer::FillTile(TBitmap32& bitmap, const TRect& tile, TColor32 color, TPolyFillMode mode) {
  BuildEdges(tile);
  if (FEdges.empty()) return;
  const int32_t w = tile.Width(), h = tile.Height();
  // fn(sink) with the span writer chosen, on the span buffer of cells.
  auto withSink = [&](TPolygonRasterizer& cells, auto&& fn) {
    if (cells.FFusedSpans) {
      TFusedSink sink(bitmap, tile, color);
      fn(sink);
    } else {
      TPlainSink sink(bitmap, tile, color, cells.FCoverage);
      fn(sink);
    }
  };
  if (!FastPathOn(fpFillBins)) return withSink(*this, [&](auto& sink) { SweepRowsPlain(sink, w, h, mode); });
  // Sweeps the rows of bins [first, last) with the cells of cells.
  auto sweep = [&](TPolygonRasterizer& cells, int32_t first, int32_t last) {
    withSink(cells, [&](auto& sink) { cells.SweepBins(sink, w, mode, *this, first, last); });
  };
  BinEdges();
  const int32_t bins = int32_t(FBinStart.size()) - 1;
  // A large fill goes to the row workers in bands of about kBandRows rows, each band's
  // bins built and swept with the cells of a rasteriser of its worker's own. Every piece
  // of an edge in a row is worked out from the whole edge, so the bands' pixels are those
  // of the whole fill wherever they are cut.
  const int32_t perBand = kBandRows / kBinRows, bands = (bins + perBand - 1) / perBand;
  const bool large = int64_t(w) * h >= kBandMinPixels && bands >= 2 && RowWorkerCount() > 1 && !IsRowWorkerThread();
  if (!large) return sweep(*this, 0, bins);
  ParallelRows(0, bands, [&](int32_t band) {
    thread_local TPolygonRasterizer helper;
    helper.FFusedSpans = FFusedSpans;
    sweep(helper, band * perBand, std::min(bins, (band + 1) * perBand));
  });
}

void TPolygonRasterizer::BuildEdges(const TRect& tile) {
  FEdges.clear();
  FEdgeTop = INT32_MAX;
  FEdgeBottom = INT32_MIN;
  if (FFlat) {
    const TFlatContours& flat = *FFlat;
    const bool twins = FastPathOn(fpFillBins) && flat.Twin.size() == flat.Points.size();
    for (size_t k = 0; k < flat.Count(); ++k) {
      const size_t first = flat.Begin(k), last = flat.End(k);
      if (last - first >= 3)
        AddContourEdges(flat.Points.data() + first, last - first, tile, twins ? flat.Twin.data() + first : nullptr);
    }
    return;
  }
  for (size_t k = 0; k < FStarts.size(); ++k) {
    const size_t first = FStarts[k];
    const size_t last = k + 1 < FStarts.size() ? FStarts[k + 1] : FPoints.size();
    AddContourEdges(FPoints.data() + first, last - first, tile, nullptr);
  }
}

// The edges of one closed contour. A contour with a coordinate that is no number adds
// nothing. An edge with both ends inside the tile (right side excluded) needs no
// clipping: AddClippedSegment passes it to AddEdge as it is. So twin edges (twin, when
// given, flags them) are left out there, both of them; and a contour wholly inside
// converts each point once, to the same sub-pixel steps as AddEdge gives it.
template <class P>
void TPolygonRasterizer::AddContourEdges(const P* p, size_t count, const TRect& tile, const uint8_t* twin) {
  const double L = tile.Left, T = tile.Top, R = tile.Right, B = tile.Bottom;
  // Inside also means finite: a comparison with NaN or an infinity fails.
  double top = B, bottom = T;
  size_t i = 0;
  for (; i < count; ++i) {
    const double x = p[i].X, y = p[i].Y;
    if (!(x >= L && x < R && y >= T && y <= B)) break;
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  if (i < count) {
    for (size_t k = 0; k < count; ++k)
      if (!std::isfinite(p[k].X) || !std::isfinite(p[k].Y)) return;
    auto in = [&](const P& q) { return double(q.X) >= L && double(q.X) < R && double(q.Y) >= T && double(q.Y) <= B; };
    for (size_t k = 0; k < count; ++k) {
      const P& a = p[k];
      const P& b = p[k + 1 < count ? k + 1 : 0];
      if (twin && twin[k] && in(a) && in(b)) continue;
      AddClippedSegment(double(a.X), double(a.Y), double(b.X), double(b.Y), tile);
    }
    return;
  }
  // (v - origin) x 256 rounded as SubPixel rounds; inside the tile no clamp is needed.
#if defined(__SSE2__)
  const __m128d origin = _mm_set_pd(T, L), scale = _mm_set1_pd(kOne);
  auto convert = [&](const P& q, int32_t& x, int32_t& y) {
    const __m128i v = _mm_cvtpd_epi32(_mm_mul_pd(_mm_sub_pd(_mm_set_pd(double(q.Y), double(q.X)), origin), scale));
    x = _mm_cvtsi128_si32(v);
    y = _mm_cvtsi128_si32(_mm_srli_si128(v, 4));
  };
#else
  auto convert = [&](const P& q, int32_t& x, int32_t& y) {
    x = SubPixel((double(q.X) - L) * kOne, double(tile.Width()) * kOne);
    y = SubPixel((double(q.Y) - T) * kOne, double(tile.Height()) * kOne);
  };
#endif
  int32_t x0, y0;
  convert(p[0], x0, y0);
  const size_t base = FEdges.size();
  FEdges.resize(base + count);
  TEdge* out = FEdges.data() + base;
  int32_t xa = x0, ya = y0;
  for (size_t k = 1; k <= count; ++k) {
    int32_t xb = x0, yb = y0;
    if (k < count) convert(p[k], xb, yb);
    *out = {xa, ya, xb, yb};
    out += ya != yb && !(twin && twin[k - 1]);
    xa = xb;
    ya = yb;
  }
  FEdges.resize(size_t(out - FEdges.data()));
  const double maxY = double(tile.Height()) * kOne;
  FEdgeTop = std::min(FEdgeTop, SubPixel((top - T) * kOne, maxY));
  FEdgeBottom = std::max(FEdgeBottom, SubPixel((bottom - T) * kOne, maxY));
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
  const int32_t X0 = SubPixel((x0 - tile.Left) * kOne, maxX), Y0 = SubPixel((y0 - tile.Top) * kOne, maxY);
  const int32_t X1 = SubPixel((x1 - tile.Left) * kOne, maxX), Y1 = SubPixel((y1 - tile.Top) * kOne, maxY);
  if (Y0 == Y1) return;
  FEdges.push_back({X0, Y0, X1, Y1});
  FEdgeTop = std::min(FEdgeTop, std::min(Y0, Y1));
  FEdgeBottom = std::max(FEdgeBottom, std::max(Y0, Y1));
}

void TPolygonRasterizer::BinEdges() {
  // Bins from the one of the top row to the one of the last row any edge reaches.
  constexpr int kShift = kSubBits + kBinBits;
  FBinFirst = FEdgeTop >> kShift;
  const int32_t count = ((FEdgeBottom - 1) >> kShift) - FBinFirst + 1;
  FBinStart.assign(size_t(count) + 1, 0);
  const int32_t offset = FBinFirst;
  auto binsOf = [offset](const TEdge& e, int32_t& first, int32_t& last) {
    first = (std::min(e.YA, e.YB) >> kShift) - offset;
    last = ((std::max(e.YA, e.YB) - 1) >> kShift) - offset;
  };
  uint32_t* start = FBinStart.data();
  size_t total = 0;
  for (const TEdge& e : FEdges) {
    int32_t first, last;
    binsOf(e, first, last);
    ++start[first + 1];
    for (int32_t b = first + 1; b <= last; ++b) ++start[b + 1];
    total += size_t(last - first + 1);
  }
  for (int32_t b = 1; b <= count; ++b) start[b] += start[b - 1];
  FBinned.resize(total);
  TEdge* binned = FBinned.data();
  for (const TEdge& e : FEdges) {
    int32_t first, last;
    binsOf(e, first, last);
    binned[start[first]++] = e;
    for (int32_t b = first + 1; b <= last; ++b) binned[start[b]++] = e;
  }
  for (int32_t b = count; b > 0; --b) start[b] = start[b - 1];
  start[0] = 0;
}

// Cells 0..width of a row; the last one takes pieces lying on the right border and is
// never shown. The sweep leaves every cell and bit it visits at zero again, so the
// buffers are only ever grown, never cleared: many small fills on a wide bitmap cost
// nothing per fill.
void TPolygonRasterizer::PrepareCells(int32_t width, int32_t rows) {
  const size_t cells = static_cast<size_t>(width) + 2, words = (cells + 63) / 64;
  if (cells > FRowCells || words > FRowWords || FRows.size() < size_t(rows)) {
    FRowCells = std::max(cells, FRowCells);
    FRowWords = std::max(words, FRowWords);
    const size_t n = std::max(size_t(rows), FRows.size());
    FArea.assign(FRowCells * n, 0);
    FCover.assign(FRowCells * n, 0);
    FTouched.assign(FRowWords * n, 0);
    FRows.resize(n);
    for (size_t k = 0; k < n; ++k)
      FRows[k] = {FArea.data() + k * FRowCells, FCover.data() + k * FRowCells, FTouched.data() + k * FRowWords,
                  INT32_MAX, -1};
  }
}

namespace {

// Deposits one edge piece inside a row (fy from 0 to 256, either direction) into the
// cells it crosses: cover gets its height, area its height times the doubled mean
// distance from the cell's left side. Exact integer stepping, no division per cell.
// The crossings with the cells' sides are floored from the piece's first end, and
// work out the same from either end, so a piece and its reverse cancel exactly.
// Marks cells a..b of a row as holding something.
template <class TRow>
inline void TouchCells(TRow& row, int32_t a, int32_t b) {
  const int32_t wa = a >> 6, wb = b >> 6;
  if (wa == wb) {
    row.Touched[wa] |= (~uint64_t(0) >> (63 - (b - a))) << (a & 63);
  } else {
    row.Touched[wa] |= ~uint64_t(0) << (a & 63);
    for (int32_t w = wa + 1; w < wb; ++w) row.Touched[w] = ~uint64_t(0);
    row.Touched[wb] |= ~uint64_t(0) >> (63 - (b & 63));
  }
  if (wa < row.Lo) row.Lo = wa;
  if (wb > row.Hi) row.Hi = wb;
}

template <class TRow>
__attribute__((always_inline)) inline void RenderPiece(TRow& row, int32_t x1, int32_t fy1, int32_t x2, int32_t fy2) {
  if (fy1 == fy2) return;
  int64_t* const area = row.Area;
  int32_t* const coverOf = row.Cover;
  int32_t ex1 = x1 >> kSubBits;
  const int32_t ex2 = x2 >> kSubBits;
  const int32_t fx1 = x1 & (kOne - 1), fx2 = x2 & (kOne - 1);
  if (ex1 == ex2) {
    const int32_t dy = fy2 - fy1;
    area[ex1] += int64_t(fx1 + fx2) * dy;
    coverOf[ex1] += dy;
    TouchCells(row, ex1, ex1);
    return;
  }
  TouchCells(row, std::min(ex1, ex2), std::max(ex1, ex2));
  // Within a row every product here stays below 2^17 and dx below 2^31 (a tile is at
  // most 2^22 pixels wide), so the steps are worked out in 32 bits.
  const int32_t dyAll = fy2 - fy1;
  int32_t dx = x2 - x1;
  int32_t p, first, incr;
  if (dx > 0) {
    p = (kOne - fx1) * dyAll;
    first = kOne;
    incr = 1;
  } else {
    p = fx1 * dyAll;
    first = 0;
    incr = -1;
    dx = -dx;
  }
  int32_t delta = p / dx, mod = p % dx;
  if (mod < 0) {
    --delta;
    mod += dx;
  }
  area[ex1] += int64_t(fx1 + first) * delta;
  coverOf[ex1] += delta;
  int32_t y = fy1 + delta;
  ex1 += incr;
  if (ex1 != ex2) {
    const int32_t q = kOne * dyAll;
    int32_t lift = q / dx, rem = q % dx;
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
      area[ex1] += int64_t(kOne) * delta;
      coverOf[ex1] += delta;
      y += delta;
      ex1 += incr;
    }
  }
  delta = fy2 - y;
  area[ex2] += int64_t(fx2 + kOne - first) * delta;
  coverOf[ex2] += delta;
}

// The piece of an edge in one row, the row's top at 0, in the edge's direction.
template <class TRow>
__attribute__((always_inline)) inline void RenderRowPiece(TRow& row, bool down, int32_t rowTop, int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
  if (down)
    RenderPiece(row, xa, ya - rowTop, xb, yb - rowTop);
  else
    RenderPiece(row, xb, yb - rowTop, xa, ya - rowTop);
}

}  // namespace

template <TPolyFillMode Mode, class TSink>
void TPolygonRasterizer::SweepRow(TSink& sink, int32_t width, TRowCells& row) {
  int64_t cover = 0;  // sum of the covers of the cells to the left
  int32_t xprev = 0;  // first pixel not yet written
  for (int32_t w = row.Lo; w <= row.Hi; ++w) {
    uint64_t bits = row.Touched[w];
    row.Touched[w] = 0;
    while (bits != 0) {
      const int32_t ex = w * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      const int64_t area = row.Area[ex];
      const int32_t cellCover = row.Cover[ex];
      row.Area[ex] = 0;
      row.Cover[ex] = 0;
      if (ex >= width) continue;  // the border cell: nothing of it is visible
      if (ex > xprev && cover != 0) sink.Run(xprev, ex - xprev, CoverageOf<Mode>(cover * (2 * kOne)));
      cover += cellCover;
      sink.Cell(ex, CoverageOf<Mode>(cover * (2 * kOne) - area));
      xprev = ex + 1;
    }
  }
  // Edges dropped on the right border leave the row covered up to the tile's end.
  if (cover != 0 && xprev < width) sink.Run(xprev, width - xprev, CoverageOf<Mode>(cover * (2 * kOne)));
  row.Lo = INT32_MAX;
  row.Hi = -1;
}

template <class TSink>
void TPolygonRasterizer::SweepBins(TSink& sink, int32_t width, TPolyFillMode mode, const TPolygonRasterizer& from,
                                   int32_t first, int32_t last) {
  PrepareCells(width, kBinRows);
  for (int32_t bin = first; bin < last; ++bin) {
    const int32_t binTop = (from.FBinFirst + bin) << kBinBits;  // in rows
    int32_t rowsUsed = 0;
    for (uint32_t i = from.FBinStart[size_t(bin)]; i < from.FBinStart[size_t(bin) + 1]; ++i) {
      const TEdge& e = from.FBinned[i];
      const bool down = e.YB > e.YA;
      const int32_t x0 = down ? e.XA : e.XB, y0 = down ? e.YA : e.YB;
      const int32_t x1 = down ? e.XB : e.XA, y1 = down ? e.YB : e.YA;
      // Its rows in this bin: from its top row or the bin's to its last or the bin's.
      const int32_t r0 = std::max(y0 >> kSubBits, binTop);
      const int32_t r1 = std::min((y1 - 1) >> kSubBits, binTop + kBinRows - 1);
      rowsUsed = std::max(rowsUsed, r1 - binTop + 1);
      int32_t rowTop = r0 << kSubBits;
      if (x0 == x1) {  // upright: the same x in every row
        for (int32_t r = r0; r <= r1; ++r, rowTop += kOne)
          RenderRowPiece(FRows[size_t(r - binTop)], down, rowTop, x0, std::max(y0, rowTop), x0, std::min(y1, rowTop + kOne));
        continue;
      }
      int32_t xa = rowTop <= y0 ? x0 : EdgeXAt(x0, y0, x1, y1, rowTop);
      int32_t ya = std::max(y0, rowTop);
      if (r0 == r1) {
        const int32_t yb = std::min(y1, rowTop + kOne);
        RenderRowPiece(FRows[size_t(r0 - binTop)], down, rowTop, xa, ya, EdgeXAt(x0, y0, x1, y1, yb), yb);
        continue;
      }
      // Across rows: the x at each row's bottom is x0 + floor((y - y0) dx / dy), stepped
      // from row to row with its remainder, as EdgeXAt gives it.
      const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
      const int64_t num = int64_t(rowTop + kOne - y0) * dx;
      int64_t q = FloorDiv(num, dy), m = num - q * dy;
      int64_t lift = 0, rem = -1;  // worked out at the second step
      for (int32_t r = r0;; ++r, rowTop += kOne) {
        const int32_t bottom = rowTop + kOne;
        if (bottom >= y1) {
          RenderRowPiece(FRows[size_t(r - binTop)], down, rowTop, xa, ya, x1, y1);
          break;
        }
        const int32_t xb = static_cast<int32_t>(x0 + q);
        RenderRowPiece(FRows[size_t(r - binTop)], down, rowTop, xa, ya, xb, bottom);
        if (r == r1) break;
        xa = xb;
        ya = bottom;
        if (rem < 0) {
          lift = FloorDiv(int64_t(kOne) * dx, dy);
          rem = int64_t(kOne) * dx - lift * dy;
        }
        q += lift;
        m += rem;
        if (m >= dy) {
          m -= dy;
          ++q;
        }
      }
    }
    // The rows of a page at print resolution lie 20 KB apart, out of reach of the
    // processor's own prefetching, and each starts with a read of the pixel under its
    // first edge. So the pixels under both ends of every row of the bin are asked for
    // at once, and each row's whole span one row ahead: the reads then overlap instead
    // of waiting one after the other.
    int32_t first[kBinRows], last[kBinRows];
    for (int32_t k = 0; k < rowsUsed; ++k) {
      const TRowCells& row = FRows[size_t(k)];
      if (row.Hi < 0) continue;
      first[k] = std::min(row.Lo * 64 + __builtin_ctzll(row.Touched[row.Lo]), width - 1);
      last[k] = std::min(row.Hi * 64 + 63 - __builtin_clzll(row.Touched[row.Hi]), width - 1);
      sink.Prefetch(binTop + k, first[k], first[k]);
      sink.Prefetch(binTop + k, last[k], last[k]);
    }
    for (int32_t k = 0; k < rowsUsed; ++k) {
      TRowCells& row = FRows[size_t(k)];
      if (row.Hi < 0) continue;
      if (k + 1 < rowsUsed && FRows[size_t(k) + 1].Hi >= 0) sink.Prefetch(binTop + k + 1, first[k + 1], last[k + 1]);
      sink.BeginRow(binTop + k);
      if (mode == pfAlternate)
        SweepRow<pfAlternate>(sink, width, row);
      else
        SweepRow<pfWinding>(sink, width, row);
      sink.EndRow();
    }
  }
}

template <class TSink>
void TPolygonRasterizer::SweepRowsPlain(TSink& sink, int32_t width, int32_t height, TPolyFillMode mode) {
  // The edges in the order of their top rows, by counting rather than by comparing: a
  // row's cells are sums, so the order of the edges within a row changes nothing.
  auto topRow = [&](const TEdge& e) { return std::min(e.YA, e.YB) >> kSubBits; };
  {
    int32_t lo = topRow(FEdges[0]), hi = lo;
    for (const TEdge& e : FEdges) {
      lo = std::min(lo, topRow(e));
      hi = std::max(hi, topRow(e));
    }
    FRowStart.assign(size_t(hi - lo) + 2, 0);
    for (const TEdge& e : FEdges) ++FRowStart[size_t(topRow(e) - lo) + 1];
    for (size_t r = 1; r < FRowStart.size(); ++r) FRowStart[r] += FRowStart[r - 1];
    FOrder.resize(FEdges.size());
    for (size_t i = 0; i < FEdges.size(); ++i) FOrder[FRowStart[size_t(topRow(FEdges[i]) - lo)]++] = uint32_t(i);
  }
  PrepareCells(width, 1);
  TRowCells& row = FRows[0];
  FActive.clear();
  FXCur.resize(FEdges.size());
  for (size_t i = 0; i < FEdges.size(); ++i) FXCur[i] = FEdges[i].YB > FEdges[i].YA ? FEdges[i].XA : FEdges[i].XB;

  const size_t edgeCount = FEdges.size();
  size_t next = 0;
  for (int32_t ey = topRow(FEdges[FOrder[0]]); ey < height; ++ey) {
    const int32_t rowTop = ey << kSubBits, rowBottom = rowTop + kOne;
    while (next < edgeCount && std::min(FEdges[FOrder[next]].YA, FEdges[FOrder[next]].YB) < rowBottom)
      FActive.push_back(static_cast<int32_t>(FOrder[next++]));
    if (FActive.empty()) {
      if (next == edgeCount) break;
      ey = topRow(FEdges[FOrder[next]]) - 1;  // skip the empty rows
      continue;
    }
    size_t kept = 0;
    for (size_t i = 0; i < FActive.size(); ++i) {
      const TEdge& e = FEdges[FActive[i]];
      const bool down = e.YB > e.YA;
      const int32_t x0 = down ? e.XA : e.XB, y0 = down ? e.YA : e.YB;
      const int32_t x1 = down ? e.XB : e.XA, y1 = down ? e.YB : e.YA;
      const int32_t ya = std::max(y0, rowTop), yb = std::min(y1, rowBottom);
      int32_t& xcur = FXCur[size_t(FActive[i])];
      const int32_t xb = EdgeXAt(x0, y0, x1, y1, yb);
      RenderRowPiece(row, down, rowTop, xcur, ya, xb, yb);
      xcur = xb;
      if (y1 > rowBottom) FActive[kept++] = FActive[i];
    }
    FActive.resize(kept);

    // Sweep the touched cells from left to right; between two of them coverage is constant.
    sink.BeginRow(ey);
    if (mode == pfAlternate)
      SweepRow<pfAlternate>(sink, width, row);
    else
      SweepRow<pfWinding>(sink, width, row);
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
