// The workshop's working view and its navigator. The view shows the picture being
// edited over a chessboard at a zoom, with the selection tinted, and hands its mouse
// input on in picture pixels; the navigator shows the whole picture with the part the
// view shows framed, and a click there moves the view.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

#include "platform/gfx/bitmap32.h"

class QScrollArea;

namespace orv {

class TSelectionMask;

class TWorkshopView : public QWidget {
  Q_OBJECT
public:
  explicit TWorkshopView(QWidget* parent = nullptr);

  // The picture and mask are the workshop's and must outlive the view (or be unset).
  void SetPicture(TBitmap32* picture);
  void SetMask(const TSelectionMask* mask) { FMask = mask; update(); }
  // The selection's bounds in picture pixels, framed with eight handles; empty for none.
  void SetSelectionBounds(const TRect& bounds);
  // Half a handle's side in view pixels: a press that near a handle takes it.
  static constexpr int HandleReach = 4;
  // Per cent, 25 .. 1000.
  void SetZoom(int percent);
  int Zoom() const { return FZoom; }
  // Repaints the picture pixels of r (all when empty).
  void PictureChanged(const TRect& r = {});

  QPointF ViewToPicture(QPointF p) const;
  QPointF PictureToView(QPointF p) const;

  // Mouse input in picture pixels (which may lie outside the picture).
  std::function<void(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)> OnMouseDown;
  std::function<void(QPoint at, Qt::MouseButtons buttons)> OnMouseMove;
  std::function<void(QPoint at, Qt::MouseButton button)> OnMouseUp;
  // Ctrl + wheel: +1 zoom in, -1 zoom out.
  std::function<void(int direction)> OnWheelZoom;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  QPoint PicturePoint(QPointF viewPoint) const;
  void Resize();

  TBitmap32* FPicture = nullptr;
  const TSelectionMask* FMask = nullptr;
  TRect FSelectionBounds;
  int FZoom = 100;
};

class TWorkshopNavigator : public QWidget {
  Q_OBJECT
public:
  explicit TWorkshopNavigator(QWidget* parent = nullptr);
  // The view and the scroll area it lies in; both outlive the navigator's use.
  void Connect(TWorkshopView* view, QScrollArea* area, const TBitmap32* picture);
  void Refresh();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  QRectF PictureRect() const;  // where the picture lies in the navigator
  void CentreAt(QPointF p);

  TWorkshopView* FView = nullptr;
  QScrollArea* FArea = nullptr;
  const TBitmap32* FPicture = nullptr;
  QImage FThumb;
};

// The bitmap's pixels as a QImage without a copy (both hold 0xAARRGGBB words).
QImage WrapBitmap(const TBitmap32& bitmap);

}  // namespace orv
