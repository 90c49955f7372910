// Any bytes as an ".hck" file, read at full size, reduced, and as its second page.
// Pictures are held to 4 M pixels so that one input stays well inside the
// fuzzer's time limit under the sanitizers; a larger one takes the
// too-large path (the streamed decode of big planes has its own unit test).
#include <cstdint>
#include <vector>

#include "engine/io/hck_image.h"

namespace orv::fuzz {

void FuzzHck(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const TPoint limits[] = {{0, 0}, {7, 5}};
  for (const TPoint& maxSize : limits)
    for (int page = 0; page < 2; ++page) {
      TMemoryStream stream(bytes);
      TBitmap32 bitmap;
      THckImage image;
      image.SetMaxPixels(int64_t(1) << 22);
      try {
        if (!THckImage::CanLoadStream(&stream)) return;
        image.LoadFromStream(&stream, &bitmap, maxSize, page);
      } catch (const Exception&) {
      }
    }
}

}  // namespace orv::fuzz
