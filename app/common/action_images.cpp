#include "app/common/action_images.h"

#include <QAction>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVariant>

namespace orv {

namespace {

constexpr char kImageIndexProperty[] = "ImageIndex";

const QColor kInk(0x33, 0x44, 0x55), kBlue(0x2f, 0x6f, 0xb7), kRed(0xc8, 0x32, 0x32), kPaper(0xfa, 0xfa, 0xf5);

// Six bars of an alignment: a guide line and two bars of different lengths against it,
// drawn for "left" and turned or mirrored for the others.
void PaintAlign(QPainter& p, int index) {
  const bool vertical = index == aiAlignTop || index == aiAlignMiddle || index == aiAlignBottom;
  if (vertical) {
    // The horizontal alignments turned a quarter: left becomes top.
    p.translate(24, 0);
    p.rotate(90);
  }
  const int kind = vertical ? index - aiAlignTop : index - aiAlignLeft;  // 0 low, 1 middle, 2 high
  auto bar = [&](double top, double length) {
    double left = 4;
    if (kind == 1) left = 12 - length / 2;
    if (kind == 2) left = 20 - length;
    p.fillRect(QRectF(left, top, length, 5), kBlue);
  };
  bar(5, 15);
  bar(14, 9);
  p.setPen(QPen(kInk, 2));
  const double x = kind == 0 ? 3 : kind == 1 ? 12 : 21;
  p.drawLine(QPointF(x, 2), QPointF(x, 22));
}

void PaintArrow(QPainter& p, bool back) {
  if (!back) {
    p.translate(24, 0);
    p.scale(-1, 1);
  }
  QPainterPath curve;
  curve.moveTo(6, 10);
  curve.cubicTo(10, 4, 20, 5, 20, 13);
  curve.cubicTo(20, 17, 17, 20, 13, 20);
  p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(10, 14), QPointF(3, 15)}));
}

void PaintPage(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(kPaper);
  p.drawRect(r);
  for (double y = r.top() + 4; y < r.bottom() - 2; y += 3) p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void PaintImage(QPainter& p, int index) {
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case aiSave:
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
      p.setBrush(kPaper);
      p.drawRect(QRectF(6, 3, 12, 7));
      p.setBrush(kInk);
      p.drawRect(QRectF(7, 14, 10, 7));
      p.setBrush(kPaper);
      p.drawRect(QRectF(13, 15, 2, 5));
      break;
    case aiDelete:
      p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(5, 5), QPointF(19, 19));
      p.drawLine(QPointF(19, 5), QPointF(5, 19));
      break;
    case aiUndo:
    case aiRedo:
      PaintArrow(p, index == aiUndo);
      break;
    case aiCut:
      p.setPen(QPen(kInk, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(3, 14, 7, 7));
      p.drawEllipse(QRectF(14, 14, 7, 7));
      p.drawLine(QPointF(9, 15), QPointF(17, 3));
      p.drawLine(QPointF(15, 15), QPointF(7, 3));
      break;
    case aiCopy:
      PaintPage(p, QRectF(3, 2, 12, 15));
      PaintPage(p, QRectF(9, 7, 12, 15));
      break;
    case aiPaste:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(0xb7, 0x86, 0x2f));
      p.drawRoundedRect(QRectF(3, 4, 14, 18), 2, 2);
      p.setBrush(kInk);
      p.drawRect(QRectF(7, 2, 6, 4));
      PaintPage(p, QRectF(10, 9, 11, 13));
      break;
    case aiAlignLeft:
    case aiAlignCenter:
    case aiAlignRight:
    case aiAlignTop:
    case aiAlignMiddle:
    case aiAlignBottom:
      PaintAlign(p, index);
      break;
    case aiZoomIn:
    case aiZoomOut:
      p.setPen(QPen(kInk, 2));
      p.setBrush(kPaper);
      p.drawEllipse(QRectF(3, 3, 13, 13));
      p.setPen(QPen(kInk, 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(15, 15), QPointF(21, 21));
      p.setPen(QPen(kBlue, 2));
      p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
      if (index == aiZoomIn) p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
      break;
    default:
      break;
  }
}

QPixmap Picture(int index, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.scale(size / 24.0, size / 24.0);  // drawn on a 24-unit square
  PaintImage(p, index);
  return pixmap;
}

}  // namespace

QIcon ActionImage(int index) {
  if (index < 0 || index >= aiImageCount) return {};
  static QHash<int, QIcon> made;
  auto found = made.find(index);
  if (found != made.end()) return *found;
  QIcon icon;
  for (int size : {16, 20, 24, 32}) icon.addPixmap(Picture(index, size));
  made.insert(index, icon);
  return icon;
}

int ImageIndex(const QAction* action) {
  if (!action) return aiNone;
  bool ok = false;
  const int index = action->property(kImageIndexProperty).toInt(&ok);
  return ok ? index : aiNone;
}

void SetImageIndex(QAction* action, int index) {
  if (!action) return;
  action->setProperty(kImageIndexProperty, index);
  action->setIcon(ActionImage(index));
}

}  // namespace orv
