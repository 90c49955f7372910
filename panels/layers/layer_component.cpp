/*
 * Draws one row and turns the mouse events on it into mark flips, selection clicks and drags. The
 * setters store a state first and then redraw the marks, colours or text that depend on it. A
 * click on a mark changes the row itself and then emits a signal, while other left clicks, drags
 * and hover go straight to the TLayers given by SetLayers, if there is one. Positions depend on
 * the row's width, so each resize works them out again and then refits the caption.
 */
#include "panels/layers/layer_component.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "panels/layers/layer_pictures.h"
#include "panels/layers/layers.h"

namespace orv {

namespace {

constexpr int kRowHeight = 48, kIconSize = 28, kMarkSize = 16, kMargin = 6;

QLabel* NewPicture(QWidget* parent, const char* name, int size) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFixedSize(size, size);
  label->setAlignment(Qt::AlignCenter);
  // The row takes every click: it tells a mark from the rest by the mark's place.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

// The search stops one short of the full length, since the whole caption is already known not to
// fit. With 10 characters of which 4 fit beside the dots, mid goes 5, 2, 3, 4 and best ends at 4.
// Because best starts at 1, even a width of zero gives one character and the dots.
QString FitLayerCaption(const QString& caption, const QFontMetrics& metrics, int width) {
  if (caption.isEmpty() || metrics.horizontalAdvance(caption) <= width) return caption;
  const QString dots = "...";
  // The longest beginning that fits: the widths grow with the length, so halve.
  int low = 1, high = static_cast<int>(caption.size()) - 1, best = 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (metrics.horizontalAdvance(caption.left(mid) + dots) <= width) {
      best = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  // A surrogate pair is not cut in two.
  if (best < caption.size() && caption.at(best).isLowSurrogate()) best = best > 1 ? best - 1 : best + 1;
  return caption.left(best) + dots;
}

TLayerComponent::TLayerComponent(QWidget* parent) : QFrame(parent) {
  setFixedHeight(kRowHeight);
  setMouseTracking(false);
  Icon = NewPicture(this, "Icon", kIconSize);
  CaptionLabel = new QLabel(this);
  CaptionLabel->setObjectName("CaptionLabel");
  CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  CaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  VisibleDot = NewPicture(this, "VisibleDot", kMarkSize);
  OutlineRect = NewPicture(this, "OutlineRect", kMarkSize);
  LockDot = NewPicture(this, "LockDot", kMarkSize);
  ShowMarks();
  ColourCaption();
}

// In a row 200 pixels wide step is 28, so the lock stands at x 178, the outline at 150 and the eye
// at 122. The caption begins at 46 and gets 200 - 84 - 6 - 46 = 64 pixels; at a width of 136 or
// less it gets none.
void TLayerComponent::Place() {
  const int w = width();
  Icon->move(kMargin, (kRowHeight - kIconSize) / 2);
  // Right-aligned, left to right: visible, outline, lock; 6 pixels either side of each.
  const int step = kMarkSize + 2 * kMargin;
  LockDot->move(w - step + kMargin, (kRowHeight - kMarkSize) / 2);
  OutlineRect->move(w - 2 * step + kMargin, (kRowHeight - kMarkSize) / 2);
  VisibleDot->move(w - 3 * step + kMargin, (kRowHeight - kMarkSize) / 2);
  const int left = kIconSize + 3 * kMargin;
  // A row narrower than its pictures leaves the caption no room at all.
  CaptionLabel->setGeometry(left, kMargin + 4, std::max(0, w - 3 * step - kMargin - left), kRowHeight - 2 * (kMargin + 4));
  FitCaption();
}

void TLayerComponent::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Place();
}

// FCaption keeps the whole text while the label holds only the fitted one, so a row that grows
// wider can show more of it again.
void TLayerComponent::SetCaption(const QString& caption) {
  FCaption = caption;
  CaptionLabel->setToolTip(caption);
  FitCaption();
}

void TLayerComponent::FitCaption() {
  CaptionLabel->setText(FitLayerCaption(FCaption, CaptionLabel->fontMetrics(), CaptionLabel->width()));
}

void TLayerComponent::SetIcon(const QImage& icon) {
  FIcon = icon;
  Icon->setPixmap(icon.isNull() ? QPixmap() : QPixmap::fromImage(icon));
}

// The name also goes into the label's "picture" property, because a pixmap cannot tell which
// picture it was made from.
void TLayerComponent::ShowMark(QLabel* mark, bool on, const char* onPicture) const {
  const char* name = on ? onPicture : FSelected ? "BBWHITEDOT" : "BBBLACKDOT";
  mark->setPixmap(LayerPicture(name, {kMarkSize, kMarkSize}));
  mark->setProperty("picture", QString(name));
}

void TLayerComponent::ShowMarks() {
  const char* eye = FVisible ? "BBEYE" : "BBDELETE";
  VisibleDot->setPixmap(LayerPicture(eye, {kMarkSize, kMarkSize}));
  VisibleDot->setProperty("picture", QString(eye));
  ShowMark(OutlineRect, FOutlined, "BBLOCK");
  ShowMark(LockDot, FLocked, "BBLOCK");
}

void TLayerComponent::SetLayerVisible(bool v) {
  FVisible = v;
  ShowMarks();
}

void TLayerComponent::SetLocked(bool v) {
  FLocked = v;
  ShowMarks();
}

void TLayerComponent::SetOutlined(bool v) {
  FOutlined = v;
  ShowMarks();
}

// FSelected has to be set before the calls below: ColourCaption and ShowMarks both read it.
void TLayerComponent::SetSelected(bool v) {
  FSelected = v;
  SetLook(v ? lkPanelLow : lkPanel);
  ColourCaption();
  ShowMarks();  // the marks' "off" picture is drawn for the row's ground
}

// UpdateHover calls this on the unselected rows at each enter or leave, so an unchanged look
// returns before it costs a repaint.
void TLayerComponent::SetLook(TLook look) {
  if (look == FLook) return;
  FLook = look;
  update();
}

void TLayerComponent::ColourCaption() {
  QPalette p = CaptionLabel->palette();
  p.setColor(QPalette::WindowText, palette().color(FSelected ? QPalette::HighlightedText : QPalette::WindowText));
  CaptionLabel->setPalette(p);
}

void TLayerComponent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette::ColorRole ground = FLook == lkPanelLow ? QPalette::Highlight
                                     : FLook == lkButton ? QPalette::Button
                                                         : QPalette::Window;
  painter.fillRect(rect(), palette().color(ground));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void TLayerComponent::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  // Despite its name this only tests the spot. The marks let the mouse through, so the point is in
  // the row's coordinates, the same ones geometry() uses.
  const auto flip = [&](QLabel* mark) { return mark->geometry().contains(at); };
  if (flip(VisibleDot)) {
    // The new state is stored before the signal goes out, so a receiver that asks LayerVisible()
    // gets the value just clicked.
    SetLayerVisible(!FVisible);
    emit OnVisibleToggle(this);
  } else if (flip(OutlineRect)) {
    SetOutlined(!FOutlined);
    emit OnOutlineToggle(this);
  } else if (flip(LockDot)) {
    SetLocked(!FLocked);
    emit OnLockToggle(this);
  } else {
    FPressAt = at;
    // This call may lead to the row being discarded; TLayers deletes it later, so the event can
    // still be accepted below.
    if (FLayers) FLayers->RowClicked(this, event->modifiers());
  }
  event->accept();
}

void TLayerComponent::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || FPressAt.x() < 0) return QFrame::mouseMoveEvent(event);
  if ((event->position().toPoint() - FPressAt).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared before the call, so that one press reports one drag: further moves fail the test on x
  // above.
  FPressAt = {-1, -1};
  if (FLayers) FLayers->RowDragged(this);
}

void TLayerComponent::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  if (FLayers) FLayers->UpdateHover();
}

void TLayerComponent::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (FLayers) FLayers->UpdateHover();
}

void TLayerComponent::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // ColourCaption gave the label a text colour of its own, so a new palette reaches the caption
  // through this call.
  if (event->type() == QEvent::PaletteChange) ColourCaption();
  if (event->type() == QEvent::FontChange) FitCaption();
}

}  // namespace orv
