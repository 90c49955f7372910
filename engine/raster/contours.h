// Contours of float points for the vector figures (polygon shapes, the polygon mask,
// the drawn frame): a rectangle, a rounded rectangle, the quarter arc their corners and
// ellipses are made of, and the mapping of contours into a 16.16 render polygon.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/raster/polygon32ex.h"
#include "engine/raster/transform.h"
#include "platform/gfx/rasterizer.h"  // TArrayOfFloatPoint, TArrayOfArrayOfFloatPoint

namespace orv {

// The arc has at most this many segments, however large it is drawn: past it a
// segment is longer than ten pixels only on a quarter arc longer than 40960 pixels.
constexpr int32_t MaxQuarterArcSegments = 4096;

// Appends (x, y), (x + w, y), (x + w, y + h), (x, y + h) to the last contour (a first
// contour is begun when there is none).
void AddRectPoints(TArrayOfArrayOfFloatPoint& contours, float x, float y, float w, float h);

// Appends a rectangle with elliptic corners of radii rx, ry to the last contour:
// 4 (N + 1) points clockwise on the screen from the left edge's top, N the segment
// count of GetQuarterArc(scale x max(rx, ry)).
void AddRoundRectPoints(TArrayOfArrayOfFloatPoint& contours, float x, float y, float w, float h, float rx,
                        float ry, float scale);

// The unit quarter circle from (1, 0) to (0, 1) as N + 1 points. size is the radius
// in pixels; N grows with the arc's length L = size x pi / 2: 1 up to 0.5, 2 below 3,
// 3 below 7, ceil(L / 5) below 100, ceil(L / 10) from there, and no more than
// MaxQuarterArcSegments (a size that is not a number counts as 0).
TArrayOfFloatPoint GetQuarterArc(float size);

// A new polygon (fill mode alternate, closed as isClosed) with every point mapped by
// the matrix (in double precision, rounded to float) in 16.16 fixed point, one polygon
// contour per contour. A coordinate past the 16.16 range stops at its end.
std::unique_ptr<TPolygon32Ex> PointsToPolygon32(const TArrayOfArrayOfFloatPoint& contours,
                                                const TdtpTransform& matrix, bool isClosed);

}  // namespace orv
