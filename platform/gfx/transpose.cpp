/*
 * Transposes a block of pixels in square tiles, so that the reads across source rows stay within a
 * few cached lines. Transpose checks the bitmaps and hands their memory to TransposePixels, which
 * splits the work into bands of destination rows for the row workers.
 */
#include "platform/gfx/transpose.h"

#include <algorithm>
#include <string>

#include "platform/gfx/row_workers.h"
#include "platform/rtl/exception.h"

namespace orv {

namespace {

constexpr int32_t TileSize = 32;  // both sides of a tile stay in cache

std::string SizeText(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

// Only the pixel counts are compared, so the block's shape need not match either bitmap's own
// width and height. An empty block returns before the check for the same bitmap.
void Transpose(const TBitmap32& src, TBitmap32& dst, int32_t width, int32_t height) {
  if (width < 0 || height < 0) throw EInvalidArgument("Transpose of a negative size");
  const int64_t n = int64_t(width) * height;
  if (n == 0) return;
  if (&src == &dst) throw EInvalidArgument("Transpose needs two different bitmaps");
  if (src.PixelCount() < n || dst.PixelCount() < n)
    throw EInvalidArgument("Transpose of " + SizeText(width, height) + " pixels does not fit the bitmaps");
  TransposePixels(src.Bits(), dst.Bits(), width, height);
}

// Makes none of Transpose's checks; sizes and separate memory are the caller's duty.
void TransposePixels(const TColor32* s, TColor32* d, int32_t width, int32_t height) {
  const int64_t n = int64_t(width) * height;
  if (n <= 0) return;
  // Rounded up: a width of 70 gives 3 bands, the last covering x 64 to 69.
  const int32_t bands = (width + TileSize - 1) / TileSize;  // bands of destination rows
  // A band owns the source columns x0 to x1 - 1, which are whole destination rows, so no two bands
  // write the same pixel.
  ForRows(bands, n, [&](int32_t band) {
    const int64_t x0 = int64_t(band) * TileSize, x1 = std::min<int64_t>(width, x0 + TileSize);
    for (int64_t y0 = 0; y0 < height; y0 += TileSize) {
      const int64_t y1 = std::min<int64_t>(height, y0 + TileSize);
      for (int64_t x = x0; x < x1; ++x)
        for (int64_t y = y0; y < y1; ++y) d[y + x * height] = s[x + y * width];
    }
  });
}
}  // namespace orv
