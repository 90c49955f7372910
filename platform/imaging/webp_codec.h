// WebP through libwebp: still pictures, and the first frame of animated ones;
// written lossy at a quality or lossless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

TImageInfo ReadWebPInfo(const uint8_t* data, size_t size);
TImageInfo DecodeWebP(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options);
void EncodeWebP(const TBitmap32& bitmap, int quality, bool lossless, std::vector<uint8_t>& out);

}  // namespace orv::imaging
