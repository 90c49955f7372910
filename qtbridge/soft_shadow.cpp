#include "qtbridge/soft_shadow.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/blur.h"

namespace orv {

namespace {

// The shadow at its darkest, before the colour's own alpha: a full black would read as
// a frame rather than as a shadow.
constexpr int PeakAlpha = 120;

}  // namespace

void DrawSoftShadow(QPainter& canvas, int x, int y, const QColor& colour, int width, int height) {
  if (width <= 0 || height <= 0) return;
  canvas.drawImage(x - SoftShadowOffset, y - SoftShadowOffset, SoftShadowImage(colour, width, height));
}

QImage SoftShadowImage(const QColor& colour, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const int pad = SoftShadowRadius;
  const int w = width + 15, h = height + 15;
  TBitmap32 shadow(w + 2 * pad, h + 2 * pad);
  shadow.Clear(0);
  const int alpha = std::clamp(PeakAlpha * colour.alpha() / 255, 0, 255);
  const TColor32 ink = Color32(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()), uint8_t(alpha));
  shadow.FillRect({pad, pad, pad + w, pad + h}, ink);
  const int32_t W = shadow.Width(), H = shadow.Height();
  FastBlur(shadow, float(pad), {0, 0, W, H});
  return QImage(reinterpret_cast<const uchar*>(shadow.Bits()), W, H, int(W * sizeof(TColor32)), QImage::Format_ARGB32)
      .copy();
}

}  // namespace orv
