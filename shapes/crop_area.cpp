/*
 * Limits where a crop band may lie and shades the view around it. CropMargin gives the reach past
 * the picture, ConstrainCrop holds a resized or moved band to it, and GetCropRect applies it again
 * after rounding to whole pixels. PaintOverlay works apart from these, in the buffer's own pixels.
 */
#include "shapes/crop_area.h"

#include <algorithm>
#include <cmath>

#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "engine/device_context.h"
#include "engine/raster/bitmap_utils.h"

namespace orv {

int32_t CropMargin(int32_t pictureWidth, int32_t pictureHeight, float docWidth, float docHeight) {
  // The margin is 20 mm at the lowest of three densities: 400 x 300 pixels on 100 x 50 mm give 4
  // and 6 per mm, so 80 pixels.
  double k = Dpm300;
  // A side of 0 (or a broken one) gives an infinite or undefined quotient: no limit.
  const double kx = double(pictureWidth) / docWidth, ky = double(pictureHeight) / docHeight;
  if (!std::isnan(kx)) k = std::min(k, kx);
  if (!std::isnan(ky)) k = std::min(k, ky);
  return std::max(0, RoundPixel(k * 20));
}

void TCropArea::ConstrainCrop(const TFloatRect& oldLocation, TFloatRect& newLocation) const {
  const double ow = oldLocation.Width(), oh = oldLocation.Height();
  if (!(ow > 0 && oh > 0)) {
    newLocation = oldLocation;
    return;
  }
  double nw = newLocation.Width(), nh = newLocation.Height();
  const double m = Margin, mw = PictureWidth + 2.0 * m, mh = PictureHeight + 2.0 * m;
  if (nw != ow || nh != oh) {
    const double sx = nw / ow, sy = nh / oh;
    // One factor serves both sides, the larger if either side grew: 100 x 50 dragged to 150 x 60
    // becomes 150 x 75, if the limits below allow it.
    double r = (ow < nw || oh < nh) ? std::max(sx, sy) : std::min(sx, sy);
    r = std::min({r, mw / ow, mh / oh});
    // A band dragged through itself keeps its size rather than turn inside out.
    if (!(r > 0)) r = 1;
    nw = ow * r;
    nh = oh * r;
  }
  // The position is limited only once the size is final, as the far limit depends on it: picture
  // 400, margin 80 and band 200 allow a left from -80 to 280.
  double left = std::max(double(newLocation.Left), -m);
  left = std::min(left, mw - nw - m);
  double top = std::max(double(newLocation.Top), -m);
  top = std::min(top, mh - nh - m);
  newLocation = {float(left), float(top), float(left + nw), float(top + nh)};
}

TRect TCropArea::GetCropRect(const TFloatRect& l) const {
  return {std::max(RoundPixel(l.Left), -Margin), std::max(RoundPixel(l.Top), -Margin),
          std::min(RoundPixel(l.Right), PictureWidth + Margin), std::min(RoundPixel(l.Bottom), PictureHeight + Margin)};
}

namespace {

// Alpha down to its top bit, over opaque black: the view outside the band, darkened.
void Darken(TBitmap32& buffer, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y) {
    TColor32* row = buffer.ScanLine(y);
    // An opaque pixel drops to alpha 128, about half its brightness; one with alpha below 128
    // turns plain black.
    for (int32_t x = left; x < right; ++x) row[x] = MergeColorWithAlpha(row[x] & 0x80FFFFFFu, 0xFF000000u, 255);
  }
}

}  // namespace

void TCropArea::PaintOverlay(TBitmap32& buffer, const TFloatRect& band) const {
  const int32_t bw = buffer.Width(), bh = buffer.Height();
  if (bw == 0 || bh == 0) return;
  // The far edge is never clamped below the near one, so a band outside the buffer comes out
  // empty, not negative.
  const int32_t top = std::clamp(RoundPixel(band.Top), 0, bh), bottom = std::clamp(RoundPixel(band.Bottom), top, bh);
  const int32_t left = std::clamp(RoundPixel(band.Left), 0, bw), right = std::clamp(RoundPixel(band.Right), left, bw);
  Darken(buffer, 0, 0, bw, top);
  Darken(buffer, 0, top, left, bottom);
  Darken(buffer, right, top, bw, bottom);
  Darken(buffer, 0, bottom, bw, bh);
  const int32_t w = right - left, h = bottom - top;
  if (w == 0 || h == 0) return;

  if (MaskEffect) {
    TByteMap map(w, h);
    std::fill_n(map.Bits(), int64_t(w) * h, uint8_t(255));
    MaskEffect->CombineMasks(map, {0, 0, w, h});
    for (int32_t y = 0; y < h; ++y) {
      TColor32* row = buffer.ScanLine(top + y) + left;
      const uint8_t* m = map.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) {
        // Mask 0 gives alpha 127 and mask 255 gives 254, so masked-out pixels fade about halfway
        // to white.
        const uint32_t a = uint32_t(m[x]) * 127 / 255 + 127;
        row[x] = MergeColorWithAlpha((row[x] & 0x00FFFFFFu) | (a << 24), 0xFFFFFFFFu, 255);
      }
    }
  }
  if (FrameEffect) {
    TdtpBitmapAccess frame = FrameEffect->Frame().Bitmap();
    if (frame && !frame->Empty()) {
      // Stretched opaquely to keep the frame's own alpha, which the blend onto the view then uses.
      TBitmap32 scaled(w, h);
      StretchTransferBitmap(scaled, scaled.BoundsRect(), scaled.BoundsRect(), *frame, frame->BoundsRect(),
                            frame->Resampler(), dmOpaque);
      BlendBitmapAt(scaled, buffer, left, top, 255);
    }
  }
}

}  // namespace orv
