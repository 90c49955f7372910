/*
 * Draws the floating toolbars' button icons with QPainter instead of loading picture files.
 * ToolbarImage checks the index, then hands out the cached icon or builds one from three Picture
 * calls. Picture scales its painter so that PaintImage can work in the same 24-unit coordinates at
 * every pixel size, and PaintImage puts each drawing together from plain shapes and the photo and
 * arrow helpers. The cache lasts as long as the program and has no lock, so calls belong on the
 * GUI thread, where QPixmap is used anyway.
 */
#include "app/toolbars/toolbar_images.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orv {

// Named apart from the main window's command pictures, which a unity build puts beside these.
namespace toolbar_art {

const QColor kInk(0x33, 0x44, 0x55), kBlue(0x2f, 0x6f, 0xb7), kRed(0xc8, 0x32, 0x32), kPaper(0xfa, 0xfa, 0xf5),
    kSky(0x9c, 0xc8, 0xec), kGrass(0x6a, 0xa8, 0x4f), kGold(0xc9, 0x9a, 0x2e);

// A small landscape: sky, a hill and a sun, the picture the photo buttons act on.
void PaintPhoto(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(kSky);
  p.drawRect(r);
  QPainterPath hill;
  hill.moveTo(r.left(), r.bottom());
  hill.lineTo(r.left(), r.top() + r.height() * 0.7);
  // The middle point only pulls the curve and does not lie on it: halfway along, the hill is at
  // about 54% of the height, from 0.25 * 0.7 + 0.5 * 0.35 + 0.25 * 0.75.
  hill.quadTo(r.center().x(), r.top() + r.height() * 0.35, r.right(), r.top() + r.height() * 0.75);
  hill.lineTo(r.right(), r.bottom());
  hill.closeSubpath();
  p.setBrush(kGrass);
  p.drawPath(hill);
  p.setBrush(kGold);
  const double sun = r.width() * 0.2;
  p.drawEllipse(QRectF(r.right() - sun * 1.6, r.top() + sun * 0.4, sun, sun));
  // The outline goes over the edges of the fills, so it comes last. The painter keeps this pen and
  // the empty brush afterwards, so callers set their own before drawing on.
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}

// The tip is the origin, so the head turns about its tip: 0 points right and, with y running down,
// 90 points down.
void PaintArrowHead(QPainter& p, QPointF tip, double angleDegrees) {
  p.save();
  p.translate(tip);
  p.rotate(angleDegrees);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(-6, -4), QPointF(-6, 4)}));
  p.restore();
}

// A double arrow across the square, left to right, turned by angle.
void PaintDoubleArrow(QPainter& p, double angle) {
  p.save();
  p.translate(12, 12);
  p.rotate(angle);
  p.setPen(QPen(kBlue, 2));
  // The shaft ends at 7, inside heads that reach from 4 to 10, so its thick ends do not blunt the
  // tips.
  p.drawLine(QPointF(-7, 0), QPointF(7, 0));
  PaintArrowHead(p, QPointF(10, 0), 0);
  PaintArrowHead(p, QPointF(-10, 0), 180);
  p.restore();
}

void PaintImage(QPainter& p, int index) {
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case tiCrop:
      PaintPhoto(p, QRectF(6, 6, 12, 12));
      p.setPen(QPen(kInk, 2));
      p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(6, 18), QPointF(22, 18)}));
      p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(18, 6), QPointF(18, 22)}));
      break;
    case tiRotate: {
      PaintPhoto(p, QRectF(7, 9, 10, 10));
      QPainterPath arc;
      arc.arcMoveTo(QRectF(3, 3, 18, 18), 160);
      // Arc angles count counterclockwise from three o'clock, so -150 sweeps clockwise from 160
      // over the top to 10, ending near (20.9, 10.4), where the arrow head goes.
      arc.arcTo(QRectF(3, 3, 18, 18), 160, -150);
      p.setPen(QPen(kBlue, 2));
      p.setBrush(Qt::NoBrush);
      p.drawPath(arc);
      PaintArrowHead(p, arc.currentPosition() + QPointF(0.5, 2), 100);
      break;
    }
    case tiMirror:
      PaintPhoto(p, QRectF(3, 9, 18, 12));
      PaintDoubleArrow(p, 0);
      break;
    case tiFlip:
      PaintPhoto(p, QRectF(9, 3, 12, 18));
      PaintDoubleArrow(p, 90);
      break;
    case tiFitToPage:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kPaper);
      p.drawRect(QRectF(3, 2, 18, 20));
      PaintPhoto(p, QRectF(5, 4, 14, 16));
      break;
    case tiFrame:
      p.setPen(Qt::NoPen);
      p.setBrush(kGold);
      p.drawRect(QRectF(2, 2, 20, 20));
      PaintPhoto(p, QRectF(6, 6, 12, 12));
      break;
    case tiMask: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x30, 0x30, 0x30));
      p.drawRect(QRectF(2, 3, 20, 18));
      QPainterPath oval;
      oval.addEllipse(QRectF(5, 5, 14, 14));
      // The clip also cuts off the photo's own outline, which runs along the dark rectangle's
      // edge, outside the oval.
      p.setClipPath(oval);
      PaintPhoto(p, QRectF(2, 3, 20, 18));
      p.setClipping(false);
      break;
    }
    case tiRemoveEffects:
      PaintPhoto(p, QRectF(3, 3, 16, 16));
      p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(14, 14), QPointF(21, 21));
      p.drawLine(QPointF(21, 14), QPointF(14, 21));
      break;
    case tiShadow: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 90));
      p.drawRoundedRect(QRectF(7, 7, 15, 15), 2, 2);
      QFont font("DejaVu Sans");
      font.setPixelSize(15);
      font.setBold(true);
      p.setFont(font);
      p.setPen(kBlue);
      p.drawText(QRectF(1, 1, 17, 17), Qt::AlignCenter, "A");
      break;
    }
    case tiClose:
      p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(7, 7), QPointF(17, 17));
      p.drawLine(QPointF(17, 7), QPointF(7, 17));
      break;
    default:
      break;
  }
}

QPixmap Picture(int index, int size) {
  QPixmap pixmap(size, size);
  // A new QPixmap starts with undefined pixels; without this the unpainted parts would show them.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.scale(size / 24.0, size / 24.0);
  PaintImage(p, index);
  return pixmap;
}

}  // namespace toolbar_art

QIcon ToolbarImage(int index) {
  if (index < 0 || index >= tiImageCount) return {};
  static QHash<int, QIcon> made;
  auto found = made.find(index);
  if (found != made.end()) return *found;
  QIcon icon;
  for (int size : {16, 20, 24}) icon.addPixmap(toolbar_art::Picture(index, size));
  made.insert(index, icon);
  return icon;
}

}  // namespace orv
