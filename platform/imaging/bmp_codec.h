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
// A device-independent bitmap as pictures and clipboards hold it, without the file
// header: the info header with its masks and colour table at info (infoSize bytes that
// hold at least those), the rows apart at bits. Raises as DecodeBmp does.
TImageInfo DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize, TBitmap32& bitmap,
                     const TDecodeOptions& options);
// The bytes of the info header, its masks and its colour table: where the rows of a
// packed DIB start. Raises on a damaged header.
size_t DibHeaderSize(const uint8_t* info, size_t infoSize);
// bitCount 0: 32 (with an alpha mask) when any pixel is not opaque, else 24. 1, 4 and
// 8 bits use the picture's own colours when they fit, else a fixed palette.
void EncodeBmp(const TBitmap32& bitmap, int bitCount, bool topDown, std::vector<uint8_t>& out, int dpi = 0);

}  // namespace orv::imaging
