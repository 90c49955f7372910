/*
 * Shows the edited picture at a zoom and lets the user move about in it. One widget draws the
 * picture, the selection tint and the selection frame over a chessboard, and passes mouse input on
 * through callbacks as picture pixels. The other draws a reduced picture and frames the part in
 * sight. Both turn view pixels into picture pixels with the same pair of zoom functions, and they
 * share the scroll bars: scrolling repaints the frame, and a click in the small picture sets the
 * bars. The pictures and the mask are borrowed by pointer, so their owner has to report changes.
 */
#include "panels/retouch/workshop_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/imaging/retouch.h"

namespace orv {

// The image borrows the bitmap's memory, so it must not be used after the bitmap is resized or
// destroyed.
QImage WrapBitmap(const TBitmap32& bitmap) {
  if (bitmap.Empty()) return {};
  return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                qsizetype(bitmap.Width()) * 4, QImage::Format_ARGB32);
}

TWorkshopView::TWorkshopView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  // paintEvent covers the whole clip with the chessboard first, so Qt need not erase the
  // background.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The widget's size is worked out only here and in SetZoom, so a picture that changes size under
// the same pointer has to be set again.
void TWorkshopView::SetPicture(TBitmap32* picture) {
  FPicture = picture;
  Resize();
  update();
}

void TWorkshopView::SetZoom(int percent) {
  // The lower bound also keeps FZoom from zero, by which ViewToPicture divides.
  FZoom = std::clamp(percent, 25, 1000);
  Resize();
  update();
}

void TWorkshopView::Resize() {
  const int w = FPicture ? FPicture->Width() : 0, h = FPicture ? FPicture->Height() : 0;
  // Rounding up keeps a last partial pixel in sight: 333 pixels at 25 per cent are 83.25, so the
  // view is 84 wide.
  resize(std::max(1, int(std::ceil(w * FZoom / 100.0))), std::max(1, int(std::ceil(h * FZoom / 100.0))));
}

void TWorkshopView::PictureChanged(const TRect& r) {
  if (r.IsEmpty()) {
    update();
    return;
  }
  const QPointF a = PictureToView(QPointF(r.Left, r.Top)), b = PictureToView(QPointF(r.Right, r.Bottom));
  // At 150 per cent, columns 10 to 20 lie at 15 to 30 in the view, and the margin widens the
  // repaint to 13 to 32.
  update(QRectF(a, b).toAlignedRect().adjusted(-2, -2, 2, 2));
}

QPointF TWorkshopView::ViewToPicture(QPointF p) const { return p * (100.0 / FZoom); }
QPointF TWorkshopView::PictureToView(QPointF p) const { return p * (FZoom / 100.0); }

QPoint TWorkshopView::PicturePoint(QPointF viewPoint) const {
  const QPointF p = ViewToPicture(viewPoint);
  // A plain cast would turn -0.5 into 0 and put a point left of the picture on its first column;
  // floor gives -1.
  return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

void TWorkshopView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect clip = event->rect();
  // The chessboard shows through transparent pixels: the picture's own background
  // layer stays hidden while the workshop runs.
  const int cell = 8;
  // Starting at a multiple of the cell keeps the pattern in place whatever part is repainted: a
  // clip top of 21 starts at 16.
  for (int y = clip.top() / cell * cell; y <= clip.bottom(); y += cell)
    for (int x = clip.left() / cell * cell; x <= clip.right(); x += cell)
      painter.fillRect(x, y, cell, cell, ((x / cell + y / cell) & 1) ? QColor(204, 204, 204) : Qt::white);
  if (!FPicture || FPicture->Empty()) return;
  const QImage image = WrapBitmap(*FPicture);
  // The picture pixels that cover the clip, whole.
  const QPointF a = ViewToPicture(clip.topLeft()), b = ViewToPicture(clip.bottomRight() + QPoint(1, 1));
  // Whole pixels keep a partial repaint aligned with the rest. At 1000 per cent, a clip over view
  // columns 15 to 24 maps to 1.5 to 2.5, so columns 1 and 2 are drawn, at 10 to 30.
  const int left = std::max(0, int(std::floor(a.x()))), top = std::max(0, int(std::floor(a.y())));
  const int right = std::min(FPicture->Width(), int(std::ceil(b.x()))), bottom = std::min(FPicture->Height(), int(std::ceil(b.y())));
  if (left >= right || top >= bottom) return;
  const QRect pixels(left, top, right - left, bottom - top);
  const QRectF target(PictureToView(QPointF(left, top)), PictureToView(QPointF(right, bottom)));
  painter.drawImage(target, image, QRectF(pixels));
  // The mask is read below at the picture's coordinates, so a mask of another size would be read
  // out of bounds.
  if (FMask && FMask->HasSelection() && FMask->Width() == FPicture->Width() && FMask->Height() == FPicture->Height()) {
    // The selection tinted blue by its strength.
    QImage tint(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(tint.scanLine(y));
      const uint8_t* m = FMask->Mask().ScanLine(pixels.top() + y) + pixels.left();
      for (int x = 0; x < pixels.width(); ++x) {
        // The format is premultiplied, so blue is scaled by the alpha: a full mask of 255 gives
        // alpha 90 and blue 70.
        const int a = m[x] * 90 / 255;
        row[x] = qRgba(0, 0, a * 200 / 255, a);
      }
    }
    painter.drawImage(target, tint);
  }
  if (!FSelectionBounds.IsEmpty()) {
    const QRectF frame(PictureToView(QPointF(FSelectionBounds.Left, FSelectionBounds.Top)),
                       PictureToView(QPointF(FSelectionBounds.Right, FSelectionBounds.Bottom)));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // Black dashes over the white line keep the frame visible on dark and light pictures.
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    const double xs[] = {frame.left(), frame.center().x(), frame.right()};
    const double ys[] = {frame.top(), frame.center().y(), frame.bottom()};
    // The corners and side middles get handles; the centre is skipped. Their size is in view
    // pixels, so zoom doesn't change it.
    for (double y : ys)
      for (double x : xs)
        if (x != xs[1] || y != ys[1])
          painter.drawRect(QRectF(x - HandleReach, y - HandleReach, 2 * HandleReach, 2 * HandleReach));
  }
}

void TWorkshopView::SetSelectionBounds(const TRect& bounds) {
  if (bounds == FSelectionBounds) return;
  FSelectionBounds = bounds;
  update();
}

void TWorkshopView::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(PicturePoint(event->position()), event->button(), event->modifiers());
}

void TWorkshopView::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(PicturePoint(event->position()), event->buttons());
}

void TWorkshopView::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(PicturePoint(event->position()), event->button());
}

void TWorkshopView::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) && OnWheelZoom && event->angleDelta().y() != 0) {
    OnWheelZoom(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
    return;
  }
  // An ignored event goes on to the parent, so a plain wheel turn can scroll the area.
  event->ignore();
}

TWorkshopNavigator::TWorkshopNavigator(QWidget* parent) : QWidget(parent) { setMinimumSize(160, 120); }

void TWorkshopNavigator::Connect(TWorkshopView* view, QScrollArea* area, const TBitmap32* picture) {
  FView = view;
  FArea = area;
  FPicture = picture;
  if (FArea) {
    connect(FArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    connect(FArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
  }
  Refresh();
}

// The thumbnail is made only here, so call this after the pixels or the navigator's size change. A
// 400 by 100 picture in 160 by 120 becomes 160 by 40.
void TWorkshopNavigator::Refresh() {
  FThumb = QImage();
  if (FPicture && !FPicture->Empty())
    FThumb = WrapBitmap(*FPicture).scaled(std::max(1, width()), std::max(1, height()), Qt::KeepAspectRatio,
                                          Qt::FastTransformation);
  update();
}

QRectF TWorkshopNavigator::PictureRect() const {
  if (FThumb.isNull()) return {};
  return QRectF((width() - FThumb.width()) / 2.0, (height() - FThumb.height()) / 2.0, FThumb.width(), FThumb.height());
}

void TWorkshopNavigator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (FThumb.isNull() || !FPicture) return;
  const QRectF r = PictureRect();
  painter.drawImage(r.topLeft(), FThumb);
  if (!FView || !FArea) return;
  // Navigator pixels per picture pixel: 0.1 when 1600 show as 160. A scroll value of 800 at 200
  // per cent is then picture column 400, drawn 40 from the thumbnail's left.
  const double scale = r.width() / FPicture->Width();
  const QPointF a = FView->ViewToPicture(QPointF(FArea->horizontalScrollBar()->value(), FArea->verticalScrollBar()->value()));
  const QPointF b = FView->ViewToPicture(QPointF(FArea->horizontalScrollBar()->value() + FArea->viewport()->width(),
                                                 FArea->verticalScrollBar()->value() + FArea->viewport()->height()));
  QRectF frame(r.topLeft() + a * scale, r.topLeft() + b * scale);
  painter.setPen(QPen(Qt::red, 1));
  // The frame is cut to the picture when the viewport is larger; one pixel less keeps the pen's
  // right and bottom lines inside.
  painter.drawRect(frame.intersected(r.adjusted(0, 0, -1, -1)));
}

// Reverses the mapping in paintEvent. With 1600 pixels shown as 160, a click at 40 is column 400,
// or 800 in the view at 200 per cent; a 600 wide viewport then scrolls to 500. The scroll bars
// clamp values beyond their range.
void TWorkshopNavigator::CentreAt(QPointF p) {
  if (FThumb.isNull() || !FView || !FArea || !FPicture) return;
  const QRectF r = PictureRect();
  const double scale = FPicture->Width() / r.width();
  const QPointF centre = FView->PictureToView((p - r.topLeft()) * scale);
  FArea->horizontalScrollBar()->setValue(int(centre.x() - FArea->viewport()->width() / 2.0));
  FArea->verticalScrollBar()->setValue(int(centre.y() - FArea->viewport()->height() / 2.0));
}

void TWorkshopNavigator::mousePressEvent(QMouseEvent* event) { CentreAt(event->position()); }
void TWorkshopNavigator::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) CentreAt(event->position());
}

}  // namespace orv
