// The crop dialog's rules, apart from any window system: how the band may be resized
// and moved (its proportions kept, never past the picture plus a margin), the crop it
// gives, and the overlay drawn over the view (darkened outside the band, the shape's
// mask washed out and its frame inside it).
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv {

class TdtpMaskEffect;
class TdtpFrameEffect;

struct TCropArea {
  int32_t PictureWidth = 0, PictureHeight = 0;
  int32_t Margin = 0;  // picture pixels the band may reach outside the picture
  TdtpMaskEffect* MaskEffect = nullptr;    // previewed inside the band; not owned
  TdtpFrameEffect* FrameEffect = nullptr;  // likewise

  // The resizing rule, in picture pixels. A band whose old side is 0 has no
  // proportions to keep: it stays where it was.
  void ConstrainCrop(const TFloatRect& oldLocation, TFloatRect& newLocation) const;
  // The band's place as a crop, limited to the picture plus the margin.
  TRect GetCropRect(const TFloatRect& location) const;
  // Over buffer, the view in screen pixels, with band the band's place in them.
  void PaintOverlay(TBitmap32& buffer, const TFloatRect& band) const;
};

// Round(min(pw / dw, ph / dh, 300 dpi in mm) x 20), never below 0.
int32_t CropMargin(int32_t pictureWidth, int32_t pictureHeight, float docWidth, float docHeight);

}  // namespace orv
