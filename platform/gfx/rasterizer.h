// Anti-aliased filling of polygons made of several contours, onto a TBitmap32.
// Every contour is closed implicitly; the fill follows the even-odd (alternate) or
// non-zero (winding) rule, stays inside the bitmap's clip rectangle and combines
// with the bitmap's pixels by its combine mode, exactly as BlendSpanCoverage does.
//
// The filler accumulates, for every pixel cell an edge passes through, the signed
// area the edge leaves to its right and the height it covers; a sweep from left to
// right over one row then gives each pixel's coverage, and the stretches between
// touched cells come out as runs of one coverage that are filled in one go. The edges
// are sorted into bins of a few rows and a bin's rows are built together, so that the
// edges are read in the order they are stored; the bins of a large fill are shared out
// to the row workers. The runs go to the span runs' vector loops, and the target's rows
// are asked for from memory ahead of the sweep, which on a page at print resolution
// would otherwise wait on every row's first pixel.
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
  // Empty, or one flag per point: 1 where the edge from the point to the next of its
  // contour is also the edge of another contour, run the other way between the same two
  // points, and flagged there too. Such twins cancel in a fill to the last bit, so the
  // filler leaves both out wherever it would draw them unclipped. The outlines of lines
  // are pieces that share their sides, and half their edges are twins.
  std::vector<uint8_t> Twin;

  void Clear() {
    Points.clear();
    Starts.clear();
    Twin.clear();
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
  // The cells of one row being built: per cell the doubled signed area and the cover,
  // one bit per touched cell, and the range of touched words.
  struct TRowCells {
    int64_t* Area;
    int32_t* Cover;
    uint64_t* Touched;
    int32_t Lo, Hi;
  };
  void FillTile(TBitmap32& bitmap, const TRect& tile, TColor32 color, TPolyFillMode mode);
  void BuildEdges(const TRect& tile);
  template <class P>
  void AddContourEdges(const P* points, size_t count, const TRect& tile, const uint8_t* twin);
  void AddClippedSegment(double x0, double y0, double x1, double y1, const TRect& tile);
  void AddEdge(double x0, double y0, double x1, double y1, const TRect& tile);
  // Sorts the edges into bins of rows: an edge goes into every bin whose rows it crosses.
  void BinEdges();
  // Builds and sweeps the rows of bins [first, last) of from's edges with this one's cells.
  template <class TSink>
  void SweepBins(TSink& sink, int32_t width, TPolyFillMode mode, const TPolygonRasterizer& from, int32_t first,
                 int32_t last);
  void PrepareCells(int32_t width, int32_t rows);
  template <TPolyFillMode Mode, class TSink>
  static void SweepRow(TSink& sink, int32_t width, TRowCells& row);
  // The plain twin of the bins: one list of active edges carried from row to row.
  template <class TSink>
  void SweepRowsPlain(TSink& sink, int32_t width, int32_t height, TPolyFillMode mode);

  std::vector<TPointD> FPoints;  // all contours, one after the other
  std::vector<size_t> FStarts;   // first point of each contour; the next start ends it
  const TFlatContours* FFlat = nullptr;  // while FillContours reads them in place
  std::vector<TEdge> FEdges;     // in the contours' order
  int32_t FEdgeTop = 0, FEdgeBottom = 0;  // the least and the greatest y of their ends
  std::vector<TEdge> FBinned;    // the edges by bins of rows
  std::vector<uint32_t> FBinStart;  // per bin from FBinFirst: its first place in FBinned, and the end
  int32_t FBinFirst = 0;
  // Plain twin: FEdges' indices by their top rows, the active ones, where each goes on.
  std::vector<uint32_t> FOrder, FRowStart;
  std::vector<int32_t> FActive, FXCur;
  // The cells of a bin's rows, row after row; a sweep leaves every cell it visits at 0.
  std::vector<int64_t> FArea;
  std::vector<int32_t> FCover;
  std::vector<uint64_t> FTouched;
  std::vector<TRowCells> FRows;  // where each row's cells are
  size_t FRowCells = 0, FRowWords = 0;  // cells and touched words of a row
  std::vector<uint8_t> FCoverage;  // the row of coverage of the plain span path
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
