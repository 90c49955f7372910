// The web export's picture: the full rendering of a page scaled with the linear filter
// and compressed as JPEG, the bytes its preview shows decoded and its file holds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"

namespace orv {

// The resolution a web picture records.
constexpr int WebPreviewDpi = 96;

// full scaled to width x height (no aspect correction: the caller keeps the ratio),
// encoded as JPEG at quality (0..100; below 1 is 1) with 96 dpi recorded.
std::vector<uint8_t> EncodeWebPreview(const TBitmap32& full, int32_t width, int32_t height, int quality);

}  // namespace orv
