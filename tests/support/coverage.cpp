/*
 * Fills contours into a scratch bitmap and keeps one byte per pixel; CoverageOf draws,
 * ReadCoverage extracts the values and CoverageSum adds them up.
 */
#include "tests/support/coverage.h"

namespace orv::test {

TCoverage ReadCoverage(const TBitmap32& b) {
  TCoverage c{b.Width(), b.Height(), {}};
  c.Values.reserve(size_t(b.PixelCount()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) c.Values.push_back(BlueComponent(b.Pixel(x, y)));
  return c;
}

TCoverage CoverageOf(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode, int w, int h) {
  TBitmap32 b(w, h);
  b.Clear(clBlack32);
  FillPolyPolygon(b, contours, clWhite32, mode);
  return ReadCoverage(b);
}

// Partly covered pixels count as fractions: values 255, 255 and 51 add up to 2.2.
double CoverageSum(const TCoverage& c) {
  double sum = 0;
  for (uint8_t v : c.Values) sum += v / 255.0;
  return sum;
}

}  // namespace orv::test
