// What the shapes that carry four corner points (projective text and bitmap) share:
// their handles (a point handle on each corner, the rotation mark just right of the
// right edge's middle, the four edges as drag lines), the points following a new size,
// and the points as "Point" elements.
#pragma once

#include <array>

#include "engine/shape.h"
#include "platform/xml/xml.h"

namespace orv {

// Points in the order top-left, top-right, bottom-left, bottom-right, local mm.
void SetCornerHandles(TdtpShape& shape, const std::array<TFloatPoint, 4>& points);
// When the handle being tracked is one of the corner points: its index (0..3) and
// where it was dragged to; false for any other handle.
bool TrackedCorner(const TdtpShape& shape, int& index, TFloatPoint& position);

// The factors a resize from the shape's size to width x height scales by; both 1 when
// the shape has no area yet.
void ResizeFactors(const TdtpShape& shape, float width, float height, float& fx, float& fy);
void ScaleCorners(std::array<TFloatPoint, 4>& points, float fx, float fy);

// The first four "Point" children (fewer leave the rest as they are), and the four
// points appended as such children.
void ReadCorners(TXmlNode node, std::array<TFloatPoint, 4>& points);
void WriteCorners(TXmlNode node, const std::array<TFloatPoint, 4>& points);

}  // namespace orv
