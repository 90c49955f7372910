/*
 * Draws the small pictures of the outline and arrow lists and fills the combo boxes with them. One
 * shared fill loop asks a picture function for each index, so a row's number is the style's
 * number.
 */
#include "panels/frames/style_pictures.h"

#include <QComboBox>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>

#include "qtbridge/qt_clipboard.h"
#include "shapes/line_shape.h"

namespace orv {

namespace {

constexpr QSize kOutlinePicture(64, 14);
constexpr QSize kArrowPicture(64, 16);

void FillList(QComboBox* combo, int count, QSize size, QImage (*picture)(int, QSize)) {
  combo->clear();
  combo->setIconSize(size);
  for (int i = 0; i < count; ++i) combo->addItem(QIcon(QPixmap::fromImage(picture(i, size))), QString());
}

// Fits the arrow function, which takes a byte, to the int signature FillList expects.
QImage ArrowItem(int i, QSize size) { return ArrowStylePicture(static_cast<uint8_t>(i), size); }

}  // namespace

QImage OutlineStylePicture(int item, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // An unknown item gives a blank picture of the right size, not a null one.
  if (item < 0 || item >= osCount) return image;
  QPainter painter(&image);
  QPen pen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap);
  // Qt counts dash patterns in pen widths: with the pen at 2, {4, 2} is 8 pixels drawn and 4 left
  // out, and {1.5, 1.5} is 3 and 3.
  if (item == osLongDashes) pen.setDashPattern({4, 2});
  else if (item == osShortDashes) pen.setDashPattern({1.5, 1.5});
  painter.setPen(pen);
  const qreal y = size.height() / 2.0;
  painter.drawLine(QPointF(2, y), QPointF(size.width() - 2, y));
  return image;
}

QImage ArrowStylePicture(uint8_t style, QSize size) {
  if (style >= kArrowStyleCount || size.isEmpty()) return {};
  // A line 1 mm wide whose right end has the style, two pixels to the millimetre. The
  // shape's rectangle is as deep as the line; the margin around it, the same all round,
  // holds the end's full width.
  constexpr int kPerMm = 2;
  const int margin = std::max(0, (size.height() - kPerMm) / 2);
  const int width = size.width() - 2 * margin;
  // A picture too narrow for its two margins has no room for a line.
  if (width <= 0) return {};
  const float length = static_cast<float>(width) / kPerMm;
  TdtpLineShape line;
  line.SetLineWidth(1);
  line.SetDocBounds(0, 0, length, 1);
  line.SetPoints(0, {0, 0.5f});
  line.SetPoints(1, {length, 0.5f});
  TdtpArrow* end = line.GetArrows(1);
  end->SetWidth(5);
  end->SetLength(5);
  end->SetStyle(style);
  const auto bitmap = line.RenderToBitmap(width, kPerMm, margin, dtTransparent);
  return bitmap ? PictureToQImage(*bitmap) : QImage();
}

void FillOutlineStyleList(QComboBox* combo) { FillList(combo, osCount, kOutlinePicture, &OutlineStylePicture); }
void FillArrowStyleList(QComboBox* combo) { FillList(combo, kArrowStyleCount, kArrowPicture, &ArrowItem); }

}  // namespace orv
