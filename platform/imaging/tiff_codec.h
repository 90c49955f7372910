// TIFF through libtiff, from and to memory: the first page decoded (8 and 16 bits,
// grey, RGB, palette, CMYK, YCbCr, tiled or striped); written as deflate-compressed
// RGB or RGBA with unassociated alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

TImageInfo ReadTiffInfo(const uint8_t* data, size_t size);
TImageInfo DecodeTiff(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options);
void EncodeTiff(const TBitmap32& bitmap, std::vector<uint8_t>& out, int dpi = 0);

}  // namespace orv::imaging
