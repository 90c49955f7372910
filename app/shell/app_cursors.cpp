/*
 * Draws the drag and zoom cursors on transparent 32 x 32 images and registers them under their
 * numbers. LoadApplicationCursors goes through the numbers, ApplicationCursorPicture picks the
 * drag or the zoom drawing, and both drawings lay their marks through Stroke. Pixmaps and cursors
 * need a running QApplication, so loading has to wait for it.
 */
#include "app/shell/app_cursors.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

#include "qtbridge/qt_cursors.h"

namespace orv {

namespace {

// Black strokes with a white edge, so that each shows on dark and light pages alike.
void Stroke(QPainter& p, const QPainterPath& path, bool fill = false) {
  // The white pass is 3 wide and the black one 1, which leaves a rim of 1 on both sides; black has
  // to come second or it would be covered.
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill ? QBrush(Qt::white) : QBrush());
  p.drawPath(path);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill ? QBrush(Qt::black) : QBrush());
  p.drawPath(path);
}

QPainterPath Pointer() {
  QPainterPath path;
  path.moveTo(1, 1);
  path.lineTo(1, 16);
  path.lineTo(5, 12);
  path.lineTo(8, 18);
  path.lineTo(10, 17);
  path.lineTo(7, 11);
  path.lineTo(12, 11);
  path.closeSubpath();
  return path;
}

void DragCursor(QPainter& p, TCursor id) {
  QPainterPath arrow = Pointer();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  // The dragged thing, dashed over a scroll area.
  const bool scroll = id >= crDtCopySc;
  QPen box(Qt::black, 1, scroll ? Qt::DashLine : Qt::SolidLine);
  p.setPen(box);
  p.setBrush(Qt::white);
  p.drawRect(10, 18, 13, 10);
  // Relies on the numbers running copy, move, link twice over: 102 and 105 both give 1, move,
  // which gets no mark.
  const int kind = (id - crDtCopy) % 3;  // copy, move, link
  QPainterPath mark;
  if (kind == 0) {
    mark.moveTo(16.5, 20); mark.lineTo(16.5, 26);
    mark.moveTo(13.5, 23); mark.lineTo(19.5, 23);
  } else if (kind == 2) {
    mark.moveTo(13, 26); mark.lineTo(20, 20);
    mark.moveTo(16, 20); mark.lineTo(20, 20); mark.lineTo(20, 24);
  }
  if (!mark.isEmpty()) Stroke(p, mark);
}

void ZoomCursor(QPainter& p, TCursor id) {
  QPainterPath glass;
  glass.addEllipse(QRectF(2, 2, 16, 16));
  glass.moveTo(16, 16);
  glass.lineTo(27, 27);
  Stroke(p, glass);
  QPainterPath mark;
  switch (id) {
    // The plus is this upright stroke together with the level one of the minus below.
    case crZoomIn: mark.moveTo(10, 6); mark.lineTo(10, 14); [[fallthrough]];
    case crZoomOut: mark.moveTo(6, 10); mark.lineTo(14, 10); break;
    case crZoomSwapOk: mark.moveTo(6, 10); mark.lineTo(9, 13); mark.lineTo(14, 7); break;
    case crZoomSwap:
      mark.moveTo(6, 8); mark.lineTo(14, 8); mark.lineTo(12, 6);
      mark.moveTo(14, 12); mark.lineTo(6, 12); mark.lineTo(8, 14);
      break;
    default:  // moved: four arrow points
      mark.moveTo(10, 5); mark.lineTo(10, 15);
      mark.moveTo(5, 10); mark.lineTo(15, 10);
      break;
  }
  Stroke(p, mark);
}

}  // namespace

QPixmap ApplicationCursorPicture(TCursor id) {
  const bool drag = id >= crDtCopy && id <= crDtLinkSc;
  if (!drag && !IsApplicationCursor(id)) return {};
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (drag) DragCursor(p, id);
  else ZoomCursor(p, id);
  p.end();
  return QPixmap::fromImage(image);
}

void LoadApplicationCursors() {
  for (TCursor id : {crDtCopy, crDtMove, crDtLink, crDtCopySc, crDtMoveSc, crDtLinkSc})
    RegisterCursor(id, QCursor(ApplicationCursorPicture(id), 1, 1));
  // The hot spot 10, 10 is the middle of the glass, whose circle spans 2 to 18; the drag cursors
  // point with the arrow's tip at 1, 1.
  for (TCursor id = crZoomIn; id <= crZoomMoved; ++id) RegisterCursor(id, QCursor(ApplicationCursorPicture(id), 10, 10));
}

}  // namespace orv
