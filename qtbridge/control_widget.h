// One Qt widget that hosts any control of the toolkit-neutral model: it shows the
// control's pixels (kept as RGB32 over the bitmap memory, painted by the control only
// where they are invalid, moved in memory when the control scrolls), lays out the two
// scroll bars the control drives before their call returns, forwards mouse, wheel and
// key input, and provides the control's timers, deferred calls, hint window and cursors.
#pragma once

#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <map>
#include <set>

#include "platform/ui/control.h"
#include "platform/ui/control_host.h"
#include "platform/ui/overlay.h"

class QLabel;
class QScrollBar;
class QTimer;

namespace orv {

class TControlWidget : public QWidget, public IControlHost {
  Q_OBJECT

public:
  // The MIME type of a drag-and-drop that a control starts of itself; its data is the
  // control's Name.
  static constexpr const char* DragSourceMimeType = "application/x-orvelle-drag-source";

  // Shows control (not owned; it must outlive the widget or be detached first).
  explicit TControlWidget(TControl& control, QWidget* parent = nullptr);
  ~TControlWidget() override;

  TControl& Control() const { return FControl; }
  QScrollBar* ScrollBar(TScrollBarKind bar) const { return FBars[bar]; }
  const TWindowPixels& Pixels() const { return FPixels; }
  // The client area in the widget's own coordinates.
  QRect ClientArea() const;
  QSize sizeHint() const override;

  // ---- IControlHost -----------------------------------------------------------------
  void Invalidate(const TRect& rect) override;
  void UpdateNow() override;
  void ScrollWindow(int32_t dx, int32_t dy) override;
  TCanvas* BeginDirectPaint() override;
  void EndDirectPaint() override;
  void SetScrollInfo(TScrollBarKind bar, int32_t min, int32_t max, int32_t page, int32_t pos) override;
  TScrollInfo GetScrollInfo(TScrollBarKind bar) const override { return FInfo[bar]; }
  void SetScrollPos(TScrollBarKind bar, int32_t pos) override;
  void SetCursor(TCursor id) override;
  TCursor CurrentCursor() const override { return FShownCursor; }
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override { return FCaptured; }
  void SetFocus() override;
  bool HasFocus() const override;
  void ShowHint(const std::string& text, TPoint screenPos, TColor color, int32_t maxWidth) override;
  void HideHint() override;
  void StartTimer(int32_t id, uint32_t ms) override;
  void StopTimer(int32_t id) override;
  TPoint ScreenToClient(TPoint p) const override;
  TPoint ClientToScreen(TPoint p) const override;
  TPoint CursorPos() const override;
  TRect ScreenRect() const override;
  TRect ParentClientRect() const override;
  void BeginDrag() override;
  void PostDeferred(int32_t id, int64_t arg) override;
  bool IsKeyDown(uint16_t vk) const override;
  int32_t WheelScrollLines() const override;
  void ProcessMessages() override;
  void BoundsChanged(TControl& control) override;

signals:
  // The control started a drag-and-drop of itself; the drop belongs to the application.
  void dragStarted();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

private:
  void LayoutClient();
  void PaintInvalid();
  void SyncBar(TScrollBarKind bar);
  void BarAction(TScrollBarKind bar, int action);
  void BarReleased(TScrollBarKind bar);
  TPoint ClientPoint(const QPointF& widgetPos) const;
  TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) const;
  void LoseCapture();

  TControl& FControl;
  TWindowPixels FPixels;
  QRegion FInvalid;            // client pixels the control is still to paint
  QScrollBar* FBars[2] = {nullptr, nullptr};
  TScrollInfo FInfo[2];
  bool FSyncingBars = false;
  std::map<int32_t, QTimer*> FTimers;
  QLabel* FHint = nullptr;
  TCursor FShownCursor = crDefault;
  bool FCaptured = false, FGrabbed = false;
  bool FPressing = false;      // a press is being handled: Qt holds the mouse for it
  int FDirectDepth = 0;
  TCanvas* FDirectCanvas = nullptr;
  int FWheel[2] = {0, 0};      // wheel angle not yet a whole notch, vertical and sideways
  std::set<uint16_t> FKeysHeld;
  bool FFromResize = false;
  bool FPainting = false;
};

}  // namespace orv
