// The chain's layer: from the first enabled picture frame on, effects draw on a
// transparent layer of the bitmap's size that is blended over the bitmap after each of
// them, so that the frame picture and what is drawn after it stay above the photo.
#pragma once

#include "platform/gfx/bitmap32.h"

namespace orv {

// The colour the layer starts as: transparent magenta.
constexpr TColor32 EffectLayerColor = 0x00FF00FF;

// Merges the layer over the bitmap (same size) pixel by pixel at full master alpha,
// the rows split over the row workers and transparent runs of the layer skipped. The
// same bytes as BlendBitmapAt(layer, bitmap, 0, 0, 255).
void BlendEffectLayer(const TBitmap32& layer, TBitmap32& bitmap);

}  // namespace orv
