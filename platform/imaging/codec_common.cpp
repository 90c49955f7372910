/*
 * Checks shared by the picture codecs: whether a size read from a header may be decoded, how
 * damage is reported, and whether any pixel is less than opaque. Failures are raised as
 * EImageError with the format's name.
 */
#include "platform/imaging/codec_common.h"

#include <algorithm>

namespace orv::imaging {

int64_t PixelCap(const TDecodeOptions& options) {
  // A negative option becomes 0, which makes CheckDecodeSize refuse every size.
  return std::clamp<int64_t>(options.MaxPixels, 0, TBitmap32::MaxPixels);
}

void CheckDecodeSize(int64_t width, int64_t height, const TDecodeOptions& options, const char* format) {
  if (width <= 0 || height <= 0)
    throw EImageError(std::string(format) + " picture has no pixels (" + std::to_string(width) + " x " +
                      std::to_string(height) + ")");
  const int64_t side = std::max<int64_t>(options.MaxSide, 1);
  const int64_t cap = PixelCap(options);
  // Dividing the cap avoids a product that could overflow: with a cap of 10, 3 x 4 is refused
  // because 3 > 10 / 4 = 2.
  if (width > side || height > side || width > cap / height)
    throw EImageError(std::string(format) + " picture too large (" + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels; the limit is " + std::to_string(cap) + " pixels, " +
                      std::to_string(side) + " on a side)");
}

void RaiseDamaged(const char* format, const std::string& detail) {
  throw EImageError(std::string("Damaged ") + format + " picture" + (detail.empty() ? "" : ": " + detail));
}

bool HasTransparency(const TBitmap32& bitmap) {
  const TColor32* p = bitmap.Bits();
  const int64_t n = bitmap.PixelCount();
  // ANDing all pixels leaves alpha at 255 only if each one has 255. An empty bitmap keeps the
  // start value and counts as opaque.
  TColor32 all = 0xFF000000;
  for (int64_t i = 0; i < n; ++i) all &= p[i];
  return (all >> 24) != 0xFF;
}

}  // namespace orv::imaging
