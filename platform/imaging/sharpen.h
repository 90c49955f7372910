// Sharpening of a photo's pixels: the picture plus a share of its own Laplacian, the
// classic 3 x 3 sharpen, so that edges gain contrast and flat areas stay as they are.
//
// Definition. For every pixel with alpha above 0 and every colour channel v (red, green,
// blue; alpha is never changed):
//   v' = clamp(round((v x (100 + N x i) - i x S) / 100), 0, 255)
// where i = intensity (a percentage, limited to 0..1000), N the number of neighbours
// (4: left, right, above, below; 8: those and the four diagonals) and S the sum of that
// channel over the neighbours. A neighbour outside the bitmap repeats the nearest edge
// pixel, and a neighbour with alpha 0 counts as the pixel itself, so that the colour
// bytes hidden under transparent pixels never bleed into a shape's edge. Halves round
// up. Intensity 0 changes nothing. The same as a 3 x 3 convolution with the centre
// weight 100 + N x i, the neighbour weights -i and the divisor 100 on opaque pictures.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"

namespace orv {

// neighbourhood 4 uses the four direct neighbours, any other value all eight. The rows
// are split over the row workers.
void Sharpen(TBitmap32& bitmap, int32_t neighbourhood, int32_t intensity);

}  // namespace orv
