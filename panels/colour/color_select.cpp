#include "panels/colour/color_select.h"

#include <QColorDialog>

namespace orv {

namespace {

QColor ToQColor(TColor color) {
  const auto rgb = static_cast<uint32_t>(ColorToRGB(color));
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) {
  return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

}  // namespace

TsColorSelectEx::TsColorSelectEx(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  connect(this, &QToolButton::clicked, this, &TsColorSelectEx::Clicked);
  UpdateGlyph(false);
}

void TsColorSelectEx::SetColorValue(TColor value) {
  if (value == FColorValue) return;
  FColorValue = value;
  UpdateGlyph(true);
}

void TsColorSelectEx::SetImgWidth(int width) {
  if (width == FImgWidth) return;
  FImgWidth = width;
  UpdateGlyph(true);
}

void TsColorSelectEx::SetImgHeight(int height) {
  if (height == FImgHeight) return;
  FImgHeight = height;
  UpdateGlyph(true);
}

bool TsColorSelectEx::RunDialog(TColor& value) {
  const QColor chosen = QColorDialog::getColor(ToQColor(value), this);
  if (!chosen.isValid()) return false;
  value = FromQColor(chosen);
  return true;
}

void TsColorSelectEx::Clicked() {
  TColor value = FColorValue;
  if (RunDialog(value)) {
    SetColorValue(value);
    emit OnChange();
  }
  emit OnClick();
}

void TsColorSelectEx::UpdateGlyph(bool repaint) {
  if (FImgWidth <= 0 || FImgHeight <= 0) return;
  FGlyph = QImage(FImgWidth, FImgHeight, QImage::Format_ARGB32);
  FGlyph.fill(ToQColor(FColorValue));
  for (const QPoint corner : {QPoint(0, 0), QPoint(FImgWidth - 1, 0), QPoint(0, FImgHeight - 1),
                              QPoint(FImgWidth - 1, FImgHeight - 1)})
    FGlyph.setPixel(corner, 0);
  setIconSize(FGlyph.size());
  setIcon(QIcon(QPixmap::fromImage(FGlyph)));
  if (repaint) update();
}

}  // namespace orv
