// GIF through giflib: the first frame read onto the logical screen (outside the frame
// transparent); written as one frame of up to 256 colours, quantised when more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/image_codec.h"

namespace orv::imaging {

TImageInfo ReadGifInfo(const uint8_t* data, size_t size);
TImageInfo DecodeGif(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options);
void EncodeGif(const TBitmap32& bitmap, std::vector<uint8_t>& out);

}  // namespace orv::imaging
