// An aliased rounded rectangle: whole pixels set to one colour, no blending, the way a
// window system's round-rectangle call with a one-pixel pen covers them. The vignette
// cuts its window out of a mask with it.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv {

// Sets to color every pixel whose centre lies inside (or on the edge of) the rectangle
// rect, right and bottom exclusive, whose corners are quarters of an ellipse
// ellipseWidth x ellipseHeight pixels (held to the rectangle's width and height; 0 or
// less gives square corners). The pen's one-pixel outline lies inside rect, so it
// covers nothing more. Pixels outside the bitmap are skipped.
void FillRoundRectAliased(TBitmap32& bitmap, const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight,
                          TColor32 color);

// The pixels [left, right) that row y of that figure covers; left >= right when none.
void RoundRectRowSpan(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight, int32_t y, int64_t& left,
                      int64_t& right);

}  // namespace orv
