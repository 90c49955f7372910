// What every codec of this layer shares: the size cap checked before pixels are
// allocated, and a growable byte sink for encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

// The effective cap: the option, but never above TBitmap32::MaxPixels.
int64_t PixelCap(const TDecodeOptions& options);

// Raises EImageError naming the format when the size is empty, negative or beyond the
// cap. Called with the header's size before the bitmap is sized.
void CheckDecodeSize(int64_t width, int64_t height, const TDecodeOptions& options, const char* format);

[[noreturn]] void RaiseDamaged(const char* format, const std::string& detail);

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

bool HasTransparency(const TBitmap32& bitmap);

// Dots per inch as whole pixels per metre, for the formats that count in metres
// (PNG pHYs, BMP): 300 dpi gives 11811.
inline uint32_t DpiToPixelsPerMetre(int dpi) {
  return dpi > 0 ? static_cast<uint32_t>(dpi / 0.0254 + 0.5) : 0;
}

// CMYK inks (0 no ink, 255 full) to an opaque colour.
inline TColor32 CmykToColor32(int c, int m, int y, int k) {
  const int w = 255 - k;
  return Color32(static_cast<uint8_t>(((255 - c) * w + 127) / 255), static_cast<uint8_t>(((255 - m) * w + 127) / 255),
                 static_cast<uint8_t>(((255 - y) * w + 127) / 255));
}

}  // namespace orv::imaging
