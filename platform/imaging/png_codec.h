// PNG through libpng: every colour type and depth decoded to straight-alpha BGRA;
// written as RGB, or RGBA when any pixel is not opaque.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

TImageInfo ReadPngInfo(const uint8_t* data, size_t size);
TImageInfo DecodePng(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options);
void EncodePng(const TBitmap32& bitmap, int compression, TPngFilter filter, std::vector<uint8_t>& out, int dpi = 0);

}  // namespace orv::imaging
