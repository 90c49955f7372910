// Windows and OS/2 bitmaps, read and written by ourselves: 1, 4, 8, 16, 24 and 32
// bits, RLE4 and RLE8, bit-field masks, bottom-up and top-down rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

TImageInfo ReadBmpInfo(const uint8_t* data, size_t size);
// Pixels that an RLE picture skips stay transparent. A 32-bit picture whose alpha
// bytes are all 0 (the field was long "reserved") is taken as opaque.
TImageInfo DecodeBmp(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options);
// bitCount 0: 32 (with an alpha mask) when any pixel is not opaque, else 24. 1, 4 and
// 8 bits use the picture's own colours when they fit, else a fixed palette.
void EncodeBmp(const TBitmap32& bitmap, int bitCount, bool topDown, std::vector<uint8_t>& out);

}  // namespace orv::imaging
