/*
 * Encodes a rendering as JPEG, resampling it first only when the requested size differs from its
 * own.
 */
#include "app/io/web_preview.h"

#include <algorithm>
#include <memory>

#include "platform/gfx/resampler.h"
#include "platform/gfx/transfer.h"
#include "platform/imaging/image_codec.h"

namespace orv {

std::vector<uint8_t> EncodeWebPreview(const TBitmap32& full, int32_t width, int32_t height, int quality) {
  TEncodeOptions options;
  options.Quality = std::clamp(quality, 1, 100);
  options.Dpi = WebPreviewDpi;
  if (width == full.Width() && height == full.Height()) return EncodeImage(full, ifJpeg, options);
  TBitmap32 scaled(width, height);
  const std::unique_ptr<TCustomResampler> linear = CreateResampler(dtpsfLinear);
  // The whole source fills the whole target, each axis scaled separately: 400 x 200 into 100 x 100
  // shrinks by 4 across and 2 down.
  StretchTransferBitmap(scaled, {0, 0, width, height}, {0, 0, width, height}, full,
                        {0, 0, full.Width(), full.Height()}, *linear, dmOpaque);
  return EncodeImage(scaled, ifJpeg, options);
}

}  // namespace orv
