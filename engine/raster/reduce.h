// Reducing a photo to the size it is shown at: a triangle filter as wide as the
// reduction, on premultiplied colours so that transparent pixels do not bleed, run by
// the row workers together, from a whole picture or from bands a decoder delivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv {

// The size (X width, Y height) a width x height picture is reduced to for a target of targetWidth x
// targetHeight pixels: unchanged unless it is larger in both directions; else scaled
// by the larger of the two ratios (the limiting side), the other side truncated but at
// least 1.
TPoint ReducedSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight);

// Resamples source into target (already sized, smaller or not) with a triangle filter
// as wide as the reduction, on premultiplied colours so that transparent pixels do not
// bleed. Rows are split over the row workers.
void ReduceBitmap32Linear(const TBitmap32& source, TBitmap32& target);

// Decodes up to count further rows into pixels (one row every stride pixels) and says
// how many it decoded.
using TBandRead = std::function<int32_t(TColor32* pixels, size_t stride, int32_t count)>;

// Reduces a width x height picture whose rows read delivers into target (already
// sized), decoding on one worker while the others filter behind it. Opaque: no row has
// transparency (JPEG). Fresh: the target's memory was never written. Raises
// EImageError when read delivers fewer rows than asked.
void ReduceBands(TBandRead read, int32_t width, int32_t height, TBitmap32& target, bool opaque, bool fresh);

}  // namespace orv
