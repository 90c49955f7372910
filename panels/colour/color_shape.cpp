/*
 * Converts between window colours and QColor, and paints a bordered patch that is redrawn only
 * when its colour value changes.
 */
#include "panels/colour/color_shape.h"

#include <QPainter>

namespace orv {

QColor ToQColor(TColor color) {
  const uint32_t rgb = ColorToRGB(color);
  // Red lies in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) {
  return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

TColorShape::TColorShape(QWidget* parent, bool rounded) : QWidget(parent), FRounded(rounded) {}

void TColorShape::SetBrushColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  update();
}

void TColorShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(palette().color(QPalette::WindowText), 1));
  p.setBrush(ToQColor(FColor));
  if (FRounded) {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  } else {
    // A one-pixel outline reaches one pixel past the rectangle's size, so it is drawn smaller.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

}  // namespace orv
