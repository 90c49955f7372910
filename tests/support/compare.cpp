/*
 * Compares colours and bitmaps channel by channel for a largest or mean difference, and pixel by
 * pixel for equality. Unequal sizes give a marker value, a message or false, except in the mean,
 * which expects equal sizes. The tolerant comparisons share one helper that works on the packed
 * bytes of a colour.
 */
#include "tests/support/compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv::test {

namespace {

// Walks the bytes from the lowest up, so 3 channels leave out the alpha in the top byte.
// 0xFF102030 against 0xFF102838 gives 8.
int ChannelDifference(TColor32 a, TColor32 b, int channels) {
  int d = 0;
  for (int shift = 0; shift < 8 * channels; shift += 8)
    d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return d;
}

}  // namespace

bool NearColor(TColor32 a, TColor32 b, int tolerance) { return ChannelDifference(a, b, 4) <= tolerance; }

int MaxChannelDifference(const TBitmap32& a, const TBitmap32& b, bool withAlpha) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return kSizesDiffer;
  int worst = 0;
  for (int32_t y = 0; y < a.Height(); ++y) {
    const TColor32* ra = a.ScanLine(y);
    const TColor32* rb = b.ScanLine(y);
    for (int32_t x = 0; x < a.Width(); ++x) worst = std::max(worst, ChannelDifference(ra[x], rb[x], withAlpha ? 4 : 3));
  }
  return worst;
}

// Alpha is left out, hence three values a pixel in the divisor. Both bitmaps must have the same
// size and at least one pixel.
double MeanChannelDifference(const TBitmap32& a, const TBitmap32& b) {
  double sum = 0;
  for (int32_t y = 0; y < a.Height(); ++y) {
    const TColor32* ra = a.ScanLine(y);
    const TColor32* rb = b.ScanLine(y);
    for (int32_t x = 0; x < a.Width(); ++x)
      for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(int((ra[x] >> shift) & 0xFF) - int((rb[x] >> shift) & 0xFF));
  }
  return sum / (3.0 * double(a.PixelCount()));
}

// An empty string means equal; otherwise the first difference in row order is told, alpha
// included.
std::string PixelDifference(const TBitmap32& got, const TBitmap32& want) {
  if (got.Width() != want.Width() || got.Height() != want.Height())
    return std::to_string(got.Width()) + " x " + std::to_string(got.Height()) + " pixels, not " +
           std::to_string(want.Width()) + " x " + std::to_string(want.Height());
  for (int32_t y = 0; y < got.Height(); ++y)
    for (int32_t x = 0; x < got.Width(); ++x)
      if (got.Pixel(x, y) != want.Pixel(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "first difference at (%d, %d): %08X, not %08X", int(x), int(y),
                      unsigned(got.Pixel(x, y)), unsigned(want.Pixel(x, y)));
        return text;
      }
  return "";
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  // Compares row by row through ScanLine, so it does not rely on rows being adjacent in memory.
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * sizeof(TColor32)) != 0) return false;
  return true;
}

}  // namespace orv::test
