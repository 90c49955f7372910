// JPEG 2000 through OpenJPEG: box files (.jp2) and bare codestreams (.j2k) read with
// grey, RGB, YCC and CMYK components at any precision; written losslessly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

// format: ifJp2 or ifJ2k.
TImageInfo ReadJpeg2000Info(const uint8_t* data, size_t size, TImageFormat format);
TImageInfo DecodeJpeg2000(const uint8_t* data, size_t size, TImageFormat format, TBitmap32& bitmap,
                          const TDecodeOptions& options);
void EncodeJpeg2000(const TBitmap32& bitmap, TImageFormat format, std::vector<uint8_t>& out);

}  // namespace orv::imaging
