// The bitmap blurs. For the filter effects a fast blur (three box passes that come
// close to a Gaussian) and a motion blur along a direction: running sums, so their
// cost does not grow with the radius or the length, on premultiplied colour so that
// transparent pixels do not darken the edges they meet. For the decorations a stack
// blur, box passes over integer blur buffers and their Gaussian approximation, and a
// Gaussian picture blur of four box passes per axis; these keep straight alpha.
//
// Integer blur buffers: several routines reuse a bitmap's pixel memory as width x
// height 32-bit integers (alpha x 256) between AlphaToBlurBuffer and
// BlurBufferToColor; a bitmap in that state is not a picture.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"

namespace orv {

// Blurs the pixels of bounds (limited to the bitmap) reading only pixels inside it;
// the edges repeat outwards. radius is where the matching Gaussian has fallen to about
// 1/255 of its peak, limited to 256; below 1 nothing changes.
void FastBlur(TBitmap32& bitmap, float radius, const TRect& bounds);
void FastBlur(TBitmap32& bitmap, float radius);  // over the clip rectangle

// Every pixel of bounds becomes the mean of the pixels on a segment of length dist
// through it at angleDeg (degrees, counter-clockwise on screen, 0 pointing right):
// centred on the pixel when bidirectional, else trailing behind it against the angle.
// A length below 1 pixel changes nothing.
void MotionBlur(TBitmap32& bitmap, float dist, float angleDeg, const TRect& bounds, bool bidirectional = true);

// Stack blur of all four channels (straight alpha), rows then columns; nothing for a
// radius of 0 or less. Radii above StackBlurMaxRadius are taken as StackBlurMaxRadius.
constexpr int32_t StackBlurMaxRadius = 1000;
void StackBlur(TBitmap32& bitmap, int32_t radius);

// Integer blur buffers (see the top of this file).
void AlphaToBlurBuffer(TBitmap32* bitmap, float opacity);
void BlurBufferToColor(TBitmap32* bitmap, TColor32 color);
// dst[j] := (src[j - (window - 1 - ahead)] + ... + src[j + ahead]) div window over the
// memory as one run, values outside counting as 0. Nothing when the two hold different
// numbers of pixels, fewer pixels than window, or window < 1.
void BoxPass(const TBitmap32& src, TBitmap32& dst, int32_t ahead, int32_t window);
void GaussianBlurBuffer(TBitmap32& bitmap, float radius);  // four box passes per axis
void BoxBlurBuffer(TBitmap32& bitmap, float radius);       // one box pass per axis

// A picture blur close to a Gaussian: four box passes of round(radius) pixels per axis
// (2 becomes 3; below 2 nothing) over all four channels, edges repeated. Its standard
// deviation is sqrt((w^2 - 1) / 3) for the window w.
void GaussianBlur32(TBitmap32& bitmap, float radius);

}  // namespace orv
