// The handles of the shapes that carry four corner points (projective text and
// bitmap): a point handle on each corner, the rotation mark just right of the right
// edge's middle, and the four edges as drag lines.
#pragma once

#include <array>

#include "engine/shape.h"

namespace orv {

// Points in the order top-left, top-right, bottom-left, bottom-right, local mm.
void SetCornerHandles(TdtpShape& shape, const std::array<TFloatPoint, 4>& points);
// When the handle being tracked is one of the corner points: its index (0..3) and
// where it was dragged to; false for any other handle.
bool TrackedCorner(const TdtpShape& shape, int& index, TFloatPoint& position);

}  // namespace orv
