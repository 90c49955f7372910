// Anti-aliased filling of polygons made of several contours, onto a TBitmap32.
// Every contour is closed implicitly; the fill follows the even-odd (alternate) or
// non-zero (winding) rule, stays inside the bitmap's clip rectangle and combines
// with the bitmap's pixels by its combine mode, exactly as BlendSpanCoverage does.
//
// The filler accumulates, for every pixel cell an edge passes through, the signed
// area the edge leaves to its right and the height it covers; a sweep from left to
// right over one row then gives each pixel's coverage, and the stretches between
// touched cells come out as runs of one coverage that are filled in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/color32.h"
#include "platform/gfx/geometry.h"

namespace orv {

enum TPolyFillMode { pfAlternate, pfWinding };

using TArrayOfFloatPoint = std::vector<TFloatPoint>;
using TArrayOfArrayOfFloatPoint = std::vector<TArrayOfFloatPoint>;
using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;

// Many contours in one buffer, one after the other: contour i runs from Starts[i] to
// the next start (the last to the end of Points). Outlines of long lines are hundreds
// of thousands of small pieces, and one vector each would cost more than filling them.
struct TFlatContours {
  std::vector<TFloatPoint> Points;
  std::vector<size_t> Starts;

  void Clear() {
    Points.clear();
    Starts.clear();
  }
  bool Empty() const { return Starts.empty(); }
  size_t Count() const { return Starts.size(); }
  size_t Begin(size_t i) const { return Starts[i]; }
  size_t End(size_t i) const { return i + 1 < Starts.size() ? Starts[i + 1] : Points.size(); }
};

// Collects contours and fills them. One object keeps its buffers from fill to fill,
// so a caller that draws many polygons holds on to one.
class TPolygonRasterizer {
public:
  TPolygonRasterizer();
  ~TPolygonRasterizer();
  TPolygonRasterizer(const TPolygonRasterizer&) = delete;
  TPolygonRasterizer& operator=(const TPolygonRasterizer&) = delete;

  // Forgets the contours (the buffers stay).
  void Clear();
  // Adds one contour in pixel coordinates (float or 16.16). A contour with fewer than
  // three points, or with a coordinate that is not a finite number, adds nothing.
  void AddContour(const TFloatPoint* points, size_t count);
  void AddContour(const TFixedPoint* points, size_t count);
  void AddContours(const TArrayOfArrayOfFloatPoint& contours);
  void AddContours(const TArrayOfArrayOfFixedPoint& contours);
  void AddContours(const TFlatContours& contours);
  bool Empty() const { return FStarts.empty(); }

  // Fills what was added with color. The contours stay, so they can be filled again.
  void Fill(TBitmap32& bitmap, TColor32 color, TPolyFillMode mode);
  // Fills the contours of one buffer, read where they are instead of what was added:
  // the same pixels as adding them and filling, without copying hundreds of thousands
  // of points first. Contours that AddContour would leave out are left out.
  void FillContours(TBitmap32& bitmap, const TFlatContours& contours, TColor32 color, TPolyFillMode mode);

  // Off: every row of coverage goes through BlendSpanCoverage as it is. On (default):
  // runs of equal coverage take a fused path with the same result, pixel for pixel.
  void SetFusedSpans(bool on) { FFusedSpans = on; }
  bool FusedSpans() const { return FFusedSpans; }

private:
  struct TEdge;
  struct TPointD {
    double X, Y;
  };
  // Fills a tile with the contours of from (this one's own, or those of the rasteriser
  // whose fill this one helps with a band of rows).
  void FillTile(TBitmap32& bitmap, const TRect& tile, TColor32 color, TPolyFillMode mode,
                const TPolygonRasterizer& from);
  void BuildEdges(const TRect& tile, const TPolygonRasterizer& from);
  template <class F>
  void ForEachSegment(F&& fn) const;  // fn(x0, y0, x1, y1) for every edge of the contours
  // Rows where a tile may be cut into bands that fill to the same pixels as the whole.
  std::vector<int32_t> BandCuts(const TRect& tile) const;
  void AddClippedSegment(double x0, double y0, double x1, double y1, const TRect& tile);
  void AddEdge(double x0, double y0, double x1, double y1, const TRect& tile);
  void RenderPiece(int32_t x1, int32_t fy1, int32_t x2, int32_t fy2);
  template <TPolyFillMode Mode, class TSink>
  void SweepRow(TSink& sink, int32_t width);
  template <class TSink>
  void SweepRows(TSink& sink, int32_t width, int32_t height, TPolyFillMode mode);

  std::vector<TPointD> FPoints;  // all contours, one after the other
  std::vector<size_t> FStarts;   // first point of each contour; the next start ends it
  std::vector<TEdge> FEdges;
  std::vector<uint32_t> FOrder;     // FEdges' indices in the order of their top rows
  std::vector<uint32_t> FRowStart;  // per row of the edges' range: its first place in FOrder
  const TFlatContours* FFlat = nullptr;  // while FillContours reads them in place
  std::vector<int32_t> FActive;
  std::vector<int64_t> FArea;    // per cell of the row being built
  std::vector<int32_t> FCover;
  std::vector<uint64_t> FTouched;  // one bit per cell that holds something
  std::vector<uint8_t> FCoverage;  // the row of coverage of the plain span path
  int32_t FTouchedLo = 0, FTouchedHi = -1;  // range of touched words of the row
  bool FFusedSpans = true;
};

// One-call forms, on a rasteriser kept per thread.
void FillPolyPolygon(TBitmap32& bitmap, const TArrayOfArrayOfFloatPoint& contours, TColor32 color,
                     TPolyFillMode mode);
void FillPolyPolygon(TBitmap32& bitmap, const TArrayOfArrayOfFixedPoint& contours, TColor32 color,
                     TPolyFillMode mode);
void FillPolyPolygon(TBitmap32& bitmap, const TFlatContours& contours, TColor32 color, TPolyFillMode mode);
void FillPolygon(TBitmap32& bitmap, const TArrayOfFloatPoint& points, TColor32 color, TPolyFillMode mode);

}  // namespace orv
