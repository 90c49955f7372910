// JPEG through libjpeg-turbo: decoding with optional DCT scaling, CMYK and YCCK
// converted; encoding at a quality, with full colour resolution at quality 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

// The largest of 1, 2, 4, 8 at which a width x height JPEG, decoded at 1/n (sides
// rounded up, as the decoder does), still covers target width x height. 1 when no
// target is given.
int32_t JpegScaleDenominator(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight);

TImageInfo ReadJpegInfo(const uint8_t* data, size_t size);
TImageInfo DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options);
// Decodes band by band (ImageRowBand rows at most) into the sink; the whole picture is
// never held.
TImageInfo DecodeJpegRows(const uint8_t* data, size_t size, TImageRowSink& sink, const TDecodeOptions& options);
void EncodeJpeg(const TBitmap32& bitmap, int quality, std::vector<uint8_t>& out);

}  // namespace orv::imaging
