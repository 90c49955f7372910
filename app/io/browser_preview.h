// The photo browser's large preview without any window: the picture turned upright by
// its EXIF orientation and fitted into the view. A JPEG is decoded by its DCT no larger
// than the fitted picture needs, judged for the turned picture, and reduced on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/imaging/image_codec.h"

namespace orv {

// The size a width x height picture takes in a box: the largest that fits with its
// proportions, never enlarged, each side at least 1. An empty box leaves it unchanged.
TPoint FittedSize(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

struct TPreviewInfo {
  TImageInfo Info;      // as stored: size and format before turning and fitting
  int Orientation = 1;  // what was applied
};

// Decodes the bytes into preview, upright and fitted into viewWidth x viewHeight.
// Raises EImageError for bytes no codec reads; damaged EXIF alone shows the picture
// as stored.
TPreviewInfo DecodeUprightPreview(const uint8_t* data, size_t size, int32_t viewWidth, int32_t viewHeight,
                                  TBitmap32& preview);
TPreviewInfo DecodeUprightPreviewFile(const std::string& fileName, int32_t viewWidth, int32_t viewHeight,
                                      TBitmap32& preview);

}  // namespace orv
