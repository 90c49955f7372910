// Turning a block of pixel memory on its diagonal, so that a pass written for rows
// can run down columns: the blurs' vertical passes go through it.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"

namespace orv {

// Reads src's memory as height rows of width pixels and writes pixel (x, y) at index
// y + x x height of dst's memory. Raises EInvalidArgument when either holds fewer than
// width x height pixels or both are the same bitmap.
void Transpose(const TBitmap32& src, TBitmap32& dst, int32_t width, int32_t height);
// The same over raw memory of at least width x height pixels each, not overlapping.
void TransposePixels(const TColor32* src, TColor32* dst, int32_t width, int32_t height);

}  // namespace orv
