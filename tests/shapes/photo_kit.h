// What the photo shape tests share: pictures with a corner of their own (so that a
// turn or a crop shows), written to files where a test loads one from disk.
#pragma once

#include <memory>
#include <string>

#include "engine/io/raster_formats.h"
#include "platform/gfx/bitmap32.h"
#include "tests/support/pictures.h"

namespace orv::test {

// A smooth opaque picture with a red block in its top-left corner.
inline std::unique_ptr<TBitmap32> CornerPicture(int32_t w, int32_t h) {
  auto b = std::make_unique<TBitmap32>();
  MakeSmoothPicture(*b, w, h);
  for (int32_t y = 0; y < h / 4; ++y)
    for (int32_t x = 0; x < w / 4; ++x) b->SetPixel(x, y, 0xFFFF0000);
  return b;
}

inline void WritePicture(const TBitmap32& b, const std::string& fileName) {
  TdtpImageFiler filer;
  filer.SetFileName(fileName);
  filer.SaveBitmap(&b);
}

}  // namespace orv::test
