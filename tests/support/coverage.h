// What a fill covers, read back as numbers: white filled onto opaque black under the
// blend mode leaves the coverage 0..255 in every colour channel.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/rasterizer.h"

namespace orv::test {

struct TCoverage {
  int W = 0, H = 0;
  std::vector<uint8_t> Values;  // row by row
  uint8_t At(int x, int y) const { return Values[size_t(y) * W + x]; }
};

// The blue channel of every pixel.
TCoverage ReadCoverage(const TBitmap32& b);

// The contours filled white onto a w x h opaque black bitmap, read back.
TCoverage CoverageOf(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode, int w, int h);

// The covered area in pixels.
double CoverageSum(const TCoverage& c);

}  // namespace orv::test
