// One Qt widget that hosts any control of the toolkit-neutral model: it shows the
// control's pixels (kept as RGB32 over the bitmap memory, painted by the control only
// where they are invalid, moved in memory when the control scrolls) at the screen's
// device pixels: on a screen of more device pixels than logical ones the control paints
// through a TScaledCanvas, and is rebuilt when the window moves to a screen of another
// ratio; its input, scroll positions and invalidations stay in logical pixels. It lays out the two
// scroll bars the control drives before their call returns, forwards mouse, wheel and
// key input, takes drags and drops for a control that wants them, and provides the
// control's timers, deferred calls, hint window and cursors.
#pragma once

#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "platform/ui/control.h"
#include "platform/ui/control_host.h"
#include "platform/ui/overlay.h"

class QDrag;
class QLabel;
class QMimeData;
class QScrollBar;
class QTimer;

namespace orv {

class TControlWidget : public QWidget, public IControlHost {
  Q_OBJECT

public:
  // The MIME type of a drag-and-drop that starts inside the program (a control of
  // itself, or a view of ours); its data is the serialised TDragRecord.
  static constexpr const char* DragSourceMimeType = "application/x-orvelle-drag-source";
  // What such a drag carries; the caller (a QDrag) takes ownership.
  static QMimeData* CreateDragData(const TDragRecord& record);
  // The item of a drag as a control sees it: our record, else the local files among
  // its URLs. False, with info unchanged, when it holds neither (a damaged record and
  // no file, remote addresses only): such a drag is refused.
  static bool ReadDragData(const QMimeData* mime, TDragInfo& info);

  // Shows control (not owned; it must outlive the widget or be detached first).
  explicit TControlWidget(TControl& control, QWidget* parent = nullptr);
  ~TControlWidget() override;

  TControl& Control() const { return FControl; }
  QScrollBar* ScrollBar(TScrollBarKind bar) const { return FBars[bar]; }
  // The window's pixels, at the device pixels of the client area; what is shown of them
  // as an image tagged with the ratio; the ratio they are painted at.
  const TWindowPixels& Pixels() const { return FPixels; }
  QImage Shown() const;
  double PixelRatio() const { return FRatio; }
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
  void AcceptDropsChanged(bool accepts) override { setAcceptDrops(accepts); }
  void PostDeferred(int32_t id, int64_t arg) override;
  bool IsKeyDown(uint16_t vk) const override;
  int32_t WheelScrollLines() const override;
  void ProcessMessages() override;
  void BoundsChanged(TControl& control) override;

signals:
  // The control started a drag-and-drop of itself; the drop belongs to the application.
  void dragStarted();
  // The drag with the control's record is about to run (a slot may give it a picture).
  void dragCreated(QDrag* drag);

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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;

private:
  void LayoutClient();
  // Takes the screen's ratio when it is another than the pixels have: everything is
  // painted again at the new one.
  void FollowScreenRatio();
  TRect DeviceRect(const QRect& logical) const;
  QRect LogicalRect(const TRect& device) const;
  void PaintInvalid();
  void SyncBar(TScrollBarKind bar);
  void BarAction(TScrollBarKind bar, int action);
  void BarReleased(TScrollBarKind bar);
  TPoint ClientPoint(const QPointF& widgetPos) const;
  TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) const;
  void LoseCapture();
  // Fills the point and shift state of a drag event; false when nothing may be taken.
  bool ReadDragEvent(const QDropEvent& event, TDragInfo& info) const;

  TControl& FControl;
  TWindowPixels FPixels;
  double FRatio = 1;           // device pixels per logical pixel of FPixels
  QSize FClient;               // the client area's logical size
  QRegion FInvalid;            // client pixels the control is still to paint
  std::unique_ptr<TCanvas> FMarkCanvas;  // scales the marks drawn at a ratio other than 1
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
  bool FDragInside = false;    // a drag the control can judge is over the widget
  bool FDragAccepted = false;  // and the control's last answer was yes
  TDragInfo FDragInfo;         // its item and last point, for the leave
};

}  // namespace orv
