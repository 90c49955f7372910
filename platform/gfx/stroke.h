// Outlines of lines as polygons to fill, and the cutting of a line into dashes.
//
// An outline is returned as many small contours (one per segment, one per join), all
// turning the same way: filled with the non-zero rule (pfWinding) their union is the
// stroke, and neighbouring pieces share their edges exactly, so no seam shows. In one
// flat buffer the shared edges come flagged as twins (TFlatContours::Twin), which the
// filler leaves out.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/rasterizer.h"

namespace orv {

constexpr float DefaultMiterLimit = 4.0f;

// How an open line ends and how its corners are joined. Round pieces are flattened
// finely enough to stray no more than a tenth of a pixel from the true arc.
enum TLineCap { lcButt, lcRound, lcSquare };
enum TLineJoin { ljMiter, ljRound, ljBevel };
struct TStrokeStyle {
  TLineJoin Join = ljMiter;
  TLineCap Cap = lcButt;
  float MiterLimit = DefaultMiterLimit;
};

// The outline of a polyline of the given width with mitred joins (a join whose mitre
// would reach farther than miterLimit x width / 2 from its corner is bevelled) and
// butt ends. closed adds the edge from the last point back to the first and joins
// there too. Repeated points are skipped; a line of fewer than two distinct points,
// a width that is not above 0, or a coordinate that is not a finite number gives
// nothing. The contours are appended to outline.
void AppendPolylineOutline(TArrayOfArrayOfFloatPoint& outline, const TFloatPoint* points, size_t count, bool closed,
                           float width, float miterLimit = DefaultMiterLimit);
// The same with the given joins and caps: round and square ends reach half the width
// past the end points; a line whose points all coincide is then a dot (a disc or a
// square of the width), as a pen with those ends draws it.
void AppendPolylineOutline(TArrayOfArrayOfFloatPoint& outline, const TFloatPoint* points, size_t count, bool closed,
                           float width, const TStrokeStyle& style);
// The same into one flat buffer of contours, the form the rasteriser takes fastest.
void AppendPolylineOutline(TFlatContours& outline, const TFloatPoint* points, size_t count, bool closed, float width,
                           float miterLimit = DefaultMiterLimit);
void AppendPolylineOutline(TFlatContours& outline, const TFloatPoint* points, size_t count, bool closed, float width,
                           const TStrokeStyle& style);

TArrayOfArrayOfFloatPoint BuildPolylineOutline(const TArrayOfFloatPoint& points, bool closed, float width,
                                               float miterLimit = DefaultMiterLimit);
TArrayOfArrayOfFloatPoint BuildPolylineOutline(const TArrayOfFloatPoint& points, bool closed, float width,
                                               const TStrokeStyle& style);
TArrayOfArrayOfFloatPoint BuildPolyPolylineOutline(const TArrayOfArrayOfFloatPoint& lines, bool closed, float width,
                                                   float miterLimit = DefaultMiterLimit);

// Cuts a polyline into the pieces that the dash pattern keeps: pattern holds lengths
// in pixels, a dash, a gap, a dash... (an odd count repeats, so its second pass swaps
// dashes and gaps), begun offset pixels into it at the first point. closed dashes the
// edge from the last point back to the first as well. A pattern that is empty, has a
// negative or non-finite length or sums to 0 keeps the whole line as one piece.
// Pieces of zero length are left out. With an area, only the parts of the line inside
// it are cut into pieces (the pattern runs on outside), so that a line reaching far
// beyond what is drawn does not make dashes without end.
TArrayOfArrayOfFloatPoint BuildDashedLine(const TArrayOfFloatPoint& points, const std::vector<float>& pattern,
                                          bool closed, float offset = 0.0f, const TFloatRect* area = nullptr);
// The same pieces, each handed to piece as it is cut (its points are valid during the
// call only): a line of a hundred thousand dots keeps none of them.
using TDashSink = std::function<void(const TFloatPoint* points, size_t count)>;
void ForEachDash(const TFloatPoint* points, size_t count, const std::vector<float>& pattern, bool closed, float offset,
                 const TFloatRect* area, const TDashSink& piece);

}  // namespace orv
