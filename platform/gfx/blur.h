// The bitmap blurs the filter effects call: a fast blur (three box passes that come
// close to a Gaussian) and a motion blur along a direction. Both are running sums, so
// their cost does not grow with the radius or the length, and both work on
// premultiplied colour so that transparent pixels do not darken the edges they meet.
#pragma once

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

}  // namespace orv
