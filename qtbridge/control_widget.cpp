#include "qtbridge/control_widget.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/strings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scaled_canvas.h"
#include "qtbridge/qt_cursors.h"

namespace orv {

namespace {

constexpr int kNotch = 120;  // wheel angle of one notch, in eighths of a degree

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QColor ToQColor(TColor c) {
  const uint32_t bgr = ColorToRGB(c);
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The virtual-key code of a Qt key; 0 for keys the controls have no code for.
uint16_t KeyCode(const QKeyEvent& e) {
  const int k = e.key();
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint16_t>(VK_NUMPAD0 + (k - Qt::Key_0));
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<uint16_t>(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<uint16_t>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Cancel: return VK_CANCEL;
    case Qt::Key_Execute: return VK_EXECUTE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
  }
}

TMouseButton ButtonOf(Qt::MouseButton b) {
  return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

bool Known(Qt::MouseButton b) { return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton; }

// A file URL names a file of this machine only without a host or with this one's name:
// file://server/share would be a network path, which a drop does not take.
bool IsLocalFileUrl(const QUrl& url) {
  if (!url.isLocalFile()) return false;
  const QString host = url.host();
  return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

}  // namespace

TControlWidget::TControlWidget(TControl& control, QWidget* parent) : QWidget(parent), FControl(control) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel of the client comes from the control
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  for (TScrollBarKind bar : {sbHorizontal, sbVertical}) {
    auto* b = new QScrollBar(bar == sbHorizontal ? Qt::Horizontal : Qt::Vertical, this);
    b->hide();
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { BarAction(bar, action); });
    connect(b, &QAbstractSlider::sliderReleased, this, [this, bar] { BarReleased(bar); });
    FBars[bar] = b;
  }
  // The control shows its own menu when the right button is released; a parent's must
  // not come up on the press as well.
  setContextMenuPolicy(Qt::PreventContextMenu);
  resize(std::max(control.Width(), 1), std::max(control.Height(), 1));
  FControl.SetHost(this);  // reports whether it takes drops
}

TControlWidget::~TControlWidget() {
  for (auto& t : FTimers) t.second->stop();
  FControl.SetHost(nullptr);
  delete FHint;
}

QSize TControlWidget::sizeHint() const { return QSize(FControl.Width(), FControl.Height()); }

QRect TControlWidget::ClientArea() const {
  const int b = FControl.BorderWidth();
  return QRect(QPoint(b, b), FClient);
}

TRect TControlWidget::DeviceRect(const QRect& logical) const { return DeviceRectOf(ToTRect(logical), FRatio); }

QRect TControlWidget::LogicalRect(const TRect& device) const { return ToQRect(LogicalRectOf(device, FRatio)); }

QImage TControlWidget::Shown() const {
  const TBitmap32& shown = FPixels.Visible();
  if (shown.Empty()) return {};
  QImage image(reinterpret_cast<const uchar*>(shown.Bits()), shown.Width(), shown.Height(), shown.Width() * 4,
               QImage::Format_RGB32);
  image.setDevicePixelRatio(FRatio);
  return image;
}

TPoint TControlWidget::ClientPoint(const QPointF& widgetPos) const {
  const QPoint p = widgetPos.toPoint() - ClientArea().topLeft();
  return {p.x(), p.y()};
}

// ---- layout -----------------------------------------------------------------------------

void TControlWidget::LayoutClient() {
  const int b = FControl.BorderWidth();
  const bool hv = FInfo[sbHorizontal].Shown(), vv = FInfo[sbVertical].Shown();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int w = std::max(FControl.Width() - 2 * b - (vv ? extent : 0), 0);
  const int h = std::max(FControl.Height() - 2 * b - (hv ? extent : 0), 0);
  FBars[sbHorizontal]->setGeometry(b, b + h, w, extent);
  FBars[sbVertical]->setGeometry(b + w, b, extent, h);
  FBars[sbHorizontal]->setVisible(hv);
  FBars[sbVertical]->setVisible(vv);
  const int oldW = FClient.width(), oldH = FClient.height();
  if (w != oldW || h != oldH) {
    FClient = QSize(w, h);
    const TRect device = DeviceRect(QRect(0, 0, w, h));
    FPixels.SetSize(device.Right, device.Bottom);
    FInvalid &= QRegion(0, 0, w, h);
    if (w > oldW) Invalidate({oldW, 0, w, h});
    if (h > oldH) Invalidate({0, oldH, w, h});
    update();
  }
  // Reported before the call that changed the bars returns, so that the control works
  // on with the client size as it now is.
  FControl.SetClientSize(w, h);
}

void TControlWidget::BoundsChanged(TControl& control) {
  if (!FFromResize && (width() != control.Width() || height() != control.Height())) {
    resize(std::max(control.Width(), 0), std::max(control.Height(), 0));
    updateGeometry();
  }
  LayoutClient();
}

void TControlWidget::FollowScreenRatio() {
  const double ratio = devicePixelRatioF();
  if (ratio == FRatio) return;
  FRatio = ratio;
  // Nothing painted at the old ratio fits the new one, marks included: a control draws
  // its marks again as it moves them.
  FPixels.ClearMarks();
  const TRect device = DeviceRect(QRect(QPoint(0, 0), FClient));
  FPixels.SetSize(0, 0);
  FPixels.SetSize(device.Right, device.Bottom);
  FInvalid = QRegion();
  Invalidate({0, 0, FClient.width(), FClient.height()});
}

void TControlWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWindow* window = this->window()->windowHandle())
    connect(window, &QWindow::screenChanged, this, &TControlWidget::FollowScreenRatio, Qt::UniqueConnection);
  FollowScreenRatio();
}

void TControlWidget::resizeEvent(QResizeEvent*) {
  FFromResize = true;
  FControl.SetBounds(FControl.Left(), FControl.Top(), width(), height());
  FFromResize = false;
  LayoutClient();
}

// ---- painting ---------------------------------------------------------------------------

void TControlWidget::Invalidate(const TRect& rect) {
  const QRect r = ToQRect(rect).intersected(QRect(QPoint(0, 0), FClient));
  if (r.isEmpty()) return;
  FInvalid += r;
  update(r.translated(ClientArea().topLeft()));
}

void TControlWidget::PaintInvalid() {
  if (FInvalid.isEmpty()) return;
  const QRegion invalid = FInvalid;
  FInvalid = QRegion();
  // One paint per rectangle of the region, as a window system hands them over; at a
  // ratio other than 1 through a canvas that scales what the control draws onto the
  // device pixels of its logical ones.
  for (const QRect& r : invalid) {
    const TRect clip = ToTRect(r);
    if (FRatio == 1) {
      FPixels.Paint(clip, [this](TCanvas& canvas, const TRect& c) { FControl.DispatchPaint(canvas, c); });
      continue;
    }
    FPixels.Paint(DeviceRect(r), [this, &clip](TCanvas& device, const TRect&) {
      TScaledCanvas canvas(device, FRatio, clip);
      FControl.DispatchPaint(canvas, clip);
    });
  }
}

void TControlWidget::UpdateNow() {
  if (FPainting) return;
  const QRect bounds = FInvalid.boundingRect();
  PaintInvalid();
  if (!bounds.isEmpty()) repaint(bounds.translated(ClientArea().topLeft()));
}

void TControlWidget::paintEvent(QPaintEvent* event) {
  FollowScreenRatio();
  FPainting = true;
  PaintInvalid();
  FPainting = false;
  QPainter p(this);
  const QRect client = ClientArea();
  // The pixels as they are in memory: painted ones, or with marks over them; at a ratio
  // other than 1 the device pixels of each logical rectangle, one to one on the screen.
  TBitmap32& shown = FPixels.Visible();
  if (!shown.Empty()) {
    const QImage image(reinterpret_cast<const uchar*>(shown.Bits()), shown.Width(), shown.Height(), shown.Width() * 4,
                       QImage::Format_RGB32);
    for (const QRect& r : event->region()) {
      const QRect c = r.intersected(client);
      if (c.isEmpty()) continue;
      if (FRatio == 1) p.drawImage(c.topLeft(), image, c.translated(-client.topLeft()));
      else p.drawImage(QRectF(c), image, QRectF(ToQRect(DeviceRect(c.translated(-client.topLeft())))));
    }
  }
  const int b = FControl.BorderWidth();
  if (b > 0) {
    // The sunken edge around the client area and its bars.
    const QRect outer = rect();
    p.setPen(ToQColor(clBtnShadow));
    p.drawLine(outer.topLeft(), outer.topRight());
    p.drawLine(outer.topLeft(), outer.bottomLeft());
    p.setPen(ToQColor(clBtnHighlight));
    p.drawLine(outer.bottomLeft(), outer.bottomRight());
    p.drawLine(outer.topRight(), outer.bottomRight());
    if (b > 1) {
      const QRect inner = outer.adjusted(1, 1, -1, -1);
      p.setPen(ToQColor(cl3DDkShadow));
      p.drawLine(inner.topLeft(), inner.topRight());
      p.drawLine(inner.topLeft(), inner.bottomLeft());
      p.setPen(ToQColor(cl3DLight));
      p.drawLine(inner.bottomLeft(), inner.bottomRight());
      p.drawLine(inner.topRight(), inner.bottomRight());
    }
  }
  // The corner between two bars.
  if (FBars[sbHorizontal]->isVisible() && FBars[sbVertical]->isVisible()) {
    const QRect h = FBars[sbHorizontal]->geometry(), v = FBars[sbVertical]->geometry();
    p.fillRect(QRect(v.left(), h.top(), v.width(), h.height()), palette().window());
  }
}

void TControlWidget::ScrollWindow(int32_t dx, int32_t dy) {
  const int w = FClient.width(), h = FClient.height();
  if (w == 0 || h == 0) return;
  // The pixels move in memory; only the strips uncovered are painted by the control. A
  // step that is no whole number of device pixels moves none: all is painted again.
  const double ddx = dx * FRatio, ddy = dy * FRatio;
  const bool whole = ddx == std::round(ddx) && ddy == std::round(ddy);
  if (whole) FPixels.Scroll(int32_t(ddx), int32_t(ddy));
  FInvalid.translate(dx, dy);
  FInvalid &= QRegion(0, 0, w, h);
  if (!whole) Invalidate({0, 0, w, h});
  if (dx > 0) Invalidate({0, 0, std::min(dx, w), h});
  if (dx < 0) Invalidate({std::max(w + dx, 0), 0, w, h});
  if (dy > 0) Invalidate({0, 0, w, std::min(dy, h)});
  if (dy < 0) Invalidate({0, std::max(h + dy, 0), w, h});
  update(ClientArea());
}

TCanvas* TControlWidget::BeginDirectPaint() {
  if (FDirectDepth++ == 0) {
    TCanvas& marks = FPixels.BeginMarks();
    if (FRatio != 1) FMarkCanvas = std::make_unique<TScaledCanvas>(marks, FRatio, TRect{0, 0, FClient.width(), FClient.height()});
    FDirectCanvas = FRatio == 1 ? &marks : FMarkCanvas.get();
  }
  return FDirectCanvas;
}

void TControlWidget::EndDirectPaint() {
  if (FDirectDepth == 0 || --FDirectDepth > 0) return;
  FDirectCanvas = nullptr;
  FMarkCanvas.reset();
  const TRect r = FPixels.EndMarks();
  if (!r.IsEmpty()) update(LogicalRect(r).translated(ClientArea().topLeft()));
}

// ---- scroll bars ------------------------------------------------------------------------

void TControlWidget::SyncBar(TScrollBarKind bar) {
  // The control's model has an inclusive maximum and a page; the thumb goes up to
  // Max - Page + 1, as on the window systems the model comes from.
  const TScrollInfo& i = FInfo[bar];
  QScrollBar* b = FBars[bar];
  FSyncingBars = true;
  b->setRange(i.Min, i.LastPos());
  b->setPageStep(std::max(i.Page, 1));
  b->setSingleStep(1);
  b->setValue(i.Pos);
  FSyncingBars = false;
}

void TControlWidget::SetScrollInfo(TScrollBarKind bar, int32_t min, int32_t max, int32_t page, int32_t pos) {
  FInfo[bar].Set(min, max, page, pos);
  SyncBar(bar);
  LayoutClient();
}

void TControlWidget::SetScrollPos(TScrollBarKind bar, int32_t pos) {
  TScrollInfo& i = FInfo[bar];
  i.MoveTo(pos);
  FSyncingBars = true;
  FBars[bar]->setSliderPosition(i.Pos);
  FBars[bar]->setValue(i.Pos);
  FSyncingBars = false;
}

void TControlWidget::BarAction(TScrollBarKind bar, int action) {
  if (FSyncingBars) return;
  QScrollBar* b = FBars[bar];
  TScrollCode code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
    case QAbstractSlider::SliderToMinimum: code = scTop; break;
    case QAbstractSlider::SliderToMaximum: code = scBottom; break;
    case QAbstractSlider::SliderMove: code = scTrack; break;
    default: return;
  }
  const int requested = b->sliderPosition();
  FInfo[bar].TrackPos = requested;
  FControl.DispatchScroll(bar, code, requested);
  // The control says where the thumb goes; a dragged thumb follows the pointer.
  if (code != scTrack) {
    FSyncingBars = true;
    b->setSliderPosition(FInfo[bar].Pos);
    FSyncingBars = false;
  }
}

void TControlWidget::BarReleased(TScrollBarKind bar) {
  FControl.DispatchScroll(bar, scPosition, FBars[bar]->sliderPosition());
  FControl.DispatchScroll(bar, scEndScroll, 0);
  SyncBar(bar);
}

// ---- cursor, capture, focus, hints -------------------------------------------------------

void TControlWidget::SetCursor(TCursor id) {
  FShownCursor = id;
  setCursor(QtCursor(id));
}

void TControlWidget::SetCapture() {
  FCaptured = true;
  // A press being handled already keeps the mouse here; otherwise the widget takes it.
  if (!FPressing && isVisible() && !FGrabbed) {
    grabMouse();
    FGrabbed = true;
  }
}

void TControlWidget::ReleaseCapture() {
  FCaptured = false;
  if (FGrabbed) {
    releaseMouse();
    FGrabbed = false;
  }
}

void TControlWidget::LoseCapture() {
  if (!FCaptured) return;
  ReleaseCapture();
  FControl.DispatchCaptureLost();
}

void TControlWidget::changeEvent(QEvent* event) {
  // A window that is no longer active has lost the mouse along with the keyboard.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) LoseCapture();
  QWidget::changeEvent(event);
}

void TControlWidget::SetFocus() { setFocus(Qt::OtherFocusReason); }
bool TControlWidget::HasFocus() const { return hasFocus(); }
void TControlWidget::focusInEvent(QFocusEvent*) { FControl.DispatchFocus(true); }
void TControlWidget::focusOutEvent(QFocusEvent*) { FControl.DispatchFocus(false); }

bool TControlWidget::focusNextPrevChild(bool next) {
  // Tab goes to a control that wants it, as the arrow keys do.
  if (FControl.WantsSpecialKey(VK_TAB)) return false;
  return QWidget::focusNextPrevChild(next);
}

void TControlWidget::ShowHint(const std::string& text, TPoint screenPos, TColor color, int32_t maxWidth) {
  if (!FHint) {
    FHint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    FHint->setWordWrap(true);
    FHint->setMargin(2);
  }
  const QColor c = ToQColor(color);
  FHint->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border: 1px solid black; }").arg(c.name()));
  FHint->setText(QString::fromStdString(text));
  FHint->setMaximumWidth(maxWidth > 0 ? maxWidth : QWIDGETSIZE_MAX);
  FHint->adjustSize();
  FHint->move(screenPos.X, screenPos.Y);
  FHint->show();
}

void TControlWidget::HideHint() {
  if (FHint) FHint->hide();
}

// ---- timers and deferred calls ------------------------------------------------------------

void TControlWidget::StartTimer(int32_t id, uint32_t ms) {
  QTimer*& t = FTimers[id];
  if (!t) {
    t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this, id] { FControl.DispatchTimer(id); });
  }
  t->start(static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(ms, 1), INT32_MAX)));
}

void TControlWidget::StopTimer(int32_t id) {
  if (auto it = FTimers.find(id); it != FTimers.end()) it->second->stop();
}

void TControlWidget::PostDeferred(int32_t id, int64_t arg) {
  QMetaObject::invokeMethod(this, [this, id, arg] { FControl.DispatchDeferred(id, arg); }, Qt::QueuedConnection);
}

// ---- coordinates and system state ----------------------------------------------------------

TPoint TControlWidget::ScreenToClient(TPoint p) const {
  const QPoint q = mapFromGlobal(QPoint(p.X, p.Y)) - ClientArea().topLeft();
  return {q.x(), q.y()};
}

TPoint TControlWidget::ClientToScreen(TPoint p) const {
  const QPoint q = mapToGlobal(QPoint(p.X, p.Y) + ClientArea().topLeft());
  return {q.x(), q.y()};
}

TPoint TControlWidget::CursorPos() const {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

TRect TControlWidget::ScreenRect() const {
  const QScreen* s = screen();
  return s ? ToTRect(s->availableGeometry()) : TRect{0, 0, 1920, 1080};
}

TRect TControlWidget::ParentClientRect() const {
  const QWidget* parent = parentWidget();
  if (!parent) return FControl.ClientRect();
  const QPoint o = mapFrom(parent, QPoint(0, 0)) - ClientArea().topLeft();
  return {o.x(), o.y(), o.x() + parent->width(), o.y() + parent->height()};
}

void TControlWidget::BeginDrag() {
  ReleaseCapture();
  emit dragStarted();
  // The drag names its source, so that a drop target knows which control it came
  // from. It runs once the current event is done: QDrag::exec has a loop of its own,
  // and the control must not be in the middle of its mouse handling then.
  QPointer<TControlWidget> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    auto* drag = new QDrag(self);
    drag->setMimeData(CreateDragData(self->FControl.DragRecord()));
    emit self->dragCreated(drag);
    if (!self) return;  // a slot closed the window, and the drag went with it
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  });
}

QMimeData* TControlWidget::CreateDragData(const TDragRecord& record) {
  auto* mime = new QMimeData;
  mime->setData(DragSourceMimeType, QByteArray::fromStdString(SerializeDragRecord(record)));
  return mime;
}

bool TControlWidget::ReadDragData(const QMimeData* mime, TDragInfo& info) {
  if (!mime) return false;
  if (mime->hasFormat(DragSourceMimeType)) {
    const QByteArray bytes = mime->data(DragSourceMimeType);
    if (auto record = ParseDragRecord(std::string_view(bytes.constData(), size_t(bytes.size())))) {
      info.Record = std::move(record);
      info.Files.clear();
      return true;
    }
  }
  std::vector<std::string> files;
  if (mime->hasUrls())
    for (const QUrl& url : mime->urls()) {
      if (!IsLocalFileUrl(url)) continue;
      const QString path = url.toLocalFile();
      if (!path.isEmpty()) files.push_back(QFile::encodeName(path).toStdString());
    }
  if (files.empty()) return false;
  info.Record.reset();
  info.Files = std::move(files);
  return true;
}

bool TControlWidget::IsKeyDown(uint16_t vk) const {
  const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons b = QGuiApplication::mouseButtons();
  switch (vk) {
    case VK_SHIFT: return m & Qt::ShiftModifier;
    case VK_CONTROL: return m & Qt::ControlModifier;
    case VK_MENU: return m & Qt::AltModifier;
    case VK_LBUTTON: return b & Qt::LeftButton;
    case VK_RBUTTON: return b & Qt::RightButton;
    case VK_MBUTTON: return b & Qt::MiddleButton;
    default: return FKeysHeld.count(vk) != 0;
  }
}

int32_t TControlWidget::WheelScrollLines() const { return QApplication::wheelScrollLines(); }

void TControlWidget::ProcessMessages() { QCoreApplication::processEvents(); }

// ---- input -------------------------------------------------------------------------------

TShiftState TControlWidget::ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) const {
  TShiftState s;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

void TControlWidget::mousePressEvent(QMouseEvent* e) {
  if (!Known(e->button())) return;
  const TPoint p = ClientPoint(e->position());
  FPressing = true;
  FControl.DispatchMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.X, p.Y);
  FPressing = false;
}

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!Known(e->button())) return;
  const TPoint p = ClientPoint(e->position());
  FPressing = true;
  FControl.DispatchMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()) | ssDouble, p.X, p.Y);
  FPressing = false;
}

void TControlWidget::mouseMoveEvent(QMouseEvent* e) {
  const TPoint p = ClientPoint(e->position());
  FControl.DispatchMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.X, p.Y);
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (!Known(e->button())) return;
  const TPoint p = ClientPoint(e->position());
  FControl.DispatchMouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.X, p.Y);
}

void TControlWidget::wheelEvent(QWheelEvent* e) {
  const TPoint p = ClientPoint(e->position());
  const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
  // The angle adds up to whole notches, each one call, as a notched wheel gives them;
  // a sideways wheel scrolls as the vertical one does with Shift held.
  const int deltas[2] = {e->angleDelta().y(), e->angleDelta().x()};
  for (int axis = 0; axis < 2; ++axis) {
    FWheel[axis] += deltas[axis];
    while (std::abs(FWheel[axis]) >= kNotch) {
      const int notch = FWheel[axis] > 0 ? kNotch : -kNotch;
      FWheel[axis] -= notch;
      FControl.DispatchMouseWheel(notch, axis == 0 ? shift : shift | ssShift, p);
    }
  }
  e->accept();
}

void TControlWidget::keyPressEvent(QKeyEvent* e) {
  uint16_t key = KeyCode(*e);
  const TShiftState shift = ShiftOf(e->modifiers(), Qt::NoButton);
  if (key) {
    FKeysHeld.insert(key);
    FControl.DispatchKeyDown(key, shift);
  }
  for (char16_t ch : e->text().toStdU16String()) FControl.DispatchKeyPress(ch);
}

void TControlWidget::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;  // a held key sends presses, and only one release
  uint16_t key = KeyCode(*e);
  if (!key) return;
  FKeysHeld.erase(key);
  FControl.DispatchKeyUp(key, ShiftOf(e->modifiers(), Qt::NoButton));
}

// ---- drags and drops ----------------------------------------------------------------------

bool TControlWidget::ReadDragEvent(const QDropEvent& e, TDragInfo& info) const {
  TDragInfo read;
  if (!ReadDragData(e.mimeData(), read)) return false;
  read.Point = ClientPoint(e.position());
  read.Shift = ShiftOf(e.modifiers(), e.buttons());
  info = std::move(read);
  return true;
}

void TControlWidget::dragEnterEvent(QDragEnterEvent* e) {
  FDragInside = FDragAccepted = false;
  if (!FControl.AcceptsDrops() || !ReadDragEvent(*e, FDragInfo)) {
    e->ignore();
    return;
  }
  // The enter is taken whenever the control can judge the item, so that the moves keep
  // coming: its answer may change from place to place, and each move carries it.
  FDragInside = true;
  FDragAccepted = FControl.DispatchDragOver(FDragInfo, dsDragEnter);
  e->accept();
  e->setDropAction(FDragAccepted ? e->proposedAction() : Qt::IgnoreAction);
}

void TControlWidget::dragMoveEvent(QDragMoveEvent* e) {
  if (!FDragInside || !ReadDragEvent(*e, FDragInfo)) {
    FDragAccepted = false;
    e->ignore();
    return;
  }
  FDragAccepted = FControl.DispatchDragOver(FDragInfo, dsDragMove);
  if (FDragAccepted) e->acceptProposedAction();
  else e->ignore();
}

void TControlWidget::dragLeaveEvent(QDragLeaveEvent*) {
  if (!FDragInside) return;
  FDragInside = FDragAccepted = false;
  FControl.DispatchDragOver(FDragInfo, dsDragLeave);
}

void TControlWidget::dropEvent(QDropEvent* e) {
  const bool taken = FDragInside && FDragAccepted;
  FDragInside = FDragAccepted = false;
  TDragInfo info;
  if (!taken || !ReadDragEvent(*e, info)) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  FControl.DispatchDragDrop(info);
}

void TControlWidget::enterEvent(QEnterEvent*) { FControl.DispatchMouseEnter(); }
void TControlWidget::leaveEvent(QEvent*) { FControl.DispatchMouseLeave(); }

}  // namespace orv
