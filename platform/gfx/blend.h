// The compositing primitives that drawing and transfers share, on straight alpha.
//   Blend:   F painted onto B by F's alpha; B's alpha is kept (painting onto a surface).
//   Merge:   F over B in the Porter-Duff sense; the result alpha grows (layering two images).
//   Combine: a weighted mix of all four channels.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv {

// dmCustom: a per-pixel callback decides (stretch transfers); Draw treats it as blend.
enum TDrawMode { dmOpaque, dmBlend, dmCustom };
enum TCombineMode { cmBlend, cmMerge };

// x * a / 255, rounded, for bytes.
inline uint32_t MulDiv255(uint32_t x, uint32_t a) {
  const uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

TColor32 BlendColor32(TColor32 f, TColor32 b);
TColor32 BlendColor32Ex(TColor32 f, TColor32 b, uint32_t masterAlpha);
TColor32 MergeColor32(TColor32 f, TColor32 b);
TColor32 MergeColor32Ex(TColor32 f, TColor32 b, uint32_t masterAlpha);
TColor32 CombineColor32(TColor32 x, TColor32 y, uint32_t weight);

// Row forms: dst[i] = op(src[i], dst[i]).
void BlendLine32(const TColor32* src, TColor32* dst, int count);
void BlendLineEx32(const TColor32* src, TColor32* dst, int count, uint32_t masterAlpha);
void MergeLine32(const TColor32* src, TColor32* dst, int count);
void MergeLineEx32(const TColor32* src, TColor32* dst, int count, uint32_t masterAlpha);

// One colour over a row with per-pixel coverage 0..255 (the span writer of fills).
void BlendSpanCoverage(TColor32 color, const uint8_t* coverage, TColor32* dst, int count, TCombineMode mode);

}  // namespace orv
