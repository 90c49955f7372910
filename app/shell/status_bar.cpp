/*
 * Lays a row of labels along the bar from a list of widths and lets a panel hold a passing text
 * that may be wider than its place. Say records the panel and its text, then starts a single-shot
 * timer and watches the whole application's events. The timer, a key or mouse press, or a
 * different text in that panel leads to Unsay, which drops the record and lays the row out again.
 */
#include "app/shell/status_bar.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orv {

TStatusBar::TStatusBar(std::vector<int> widths, QWidget* parent) : QStatusBar(parent), FWidths(std::move(widths)) {
  setSizeGripEnabled(false);
  // One label more than there are widths: 100 and 50 make three panels, and in a bar 400 wide the
  // last starts at 150 and gets 250.
  for (size_t i = 0; i <= FWidths.size(); ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setContentsMargins(4, 0, 4, 0);
    // Opaque: a panel saying something long lies over its neighbours.
    panel->setAutoFillBackground(true);
    FPanels.push_back(panel);
  }
  setMinimumHeight(fontMetrics().height() + 8);
  FSayTimer = new QTimer(this);
  FSayTimer->setSingleShot(true);
  FSayTimer->setInterval(SayMilliseconds);
  connect(FSayTimer, &QTimer::timeout, this, &TStatusBar::Unsay);
}

QRect TStatusBar::PanelRect(int index) const {
  if (index < 0 || index >= PanelCount()) return {};
  int left = 0;
  for (int i = 0; i < index; ++i) left += FWidths[static_cast<size_t>(i)];
  const int own = index < static_cast<int>(FWidths.size()) ? FWidths[static_cast<size_t>(index)]
                                                            : std::max(width() - left, 0);
  return QRect(left, 0, own, height());
}

QString TStatusBar::PanelText(int index) const {
  return index >= 0 && index < PanelCount() ? FPanels[static_cast<size_t>(index)]->text() : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  if (index < 0 || index >= PanelCount()) return;
  FPanels[static_cast<size_t>(index)]->setText(text);
  // Another text in the saying panel ends the saying; the panel goes back to its place.
  if (index == FSaying && text != FSaid) Unsay();
}

void TStatusBar::Say(int index, const QString& text) {
  if (index < 0 || index >= PanelCount()) return;
  // Comes before the new record, so that a different text here first ends the panel's earlier
  // saying; an empty text then stops at the next line.
  SetPanelText(index, text);
  if (text.isEmpty()) return;
  // ShownRect widens only the recorded panel, by the recorded text, so both are set before it is
  // asked.
  FSaying = index;
  FSaid = text;
  QLabel* panel = FPanels[static_cast<size_t>(index)];
  panel->setToolTip(text);
  panel->setGeometry(ShownRect(index));
  panel->raise();
  // Restarts a running timer: the same text said again gets its full time.
  FSayTimer->start();
  qApp->installEventFilter(this);
}

void TStatusBar::Unsay() {
  if (FSaying < 0) return;
  // Forgotten first, so that LayoutPanels below gives the panel its own width.
  const int index = std::exchange(FSaying, -1);
  QLabel* panel = FPanels[static_cast<size_t>(index)];
  FSayTimer->stop();
  qApp->removeEventFilter(this);
  panel->setToolTip({});
  // A text that SetPanelText has just put in place of the said one stays.
  if (panel->text() == FSaid) panel->clear();
  FSaid.clear();
  LayoutPanels();
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* event) {
  // The user's next step: a press anywhere, or a key that is not a modifier alone.
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress ||
      (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
       static_cast<QKeyEvent*>(event)->key() != Qt::Key_Shift && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control &&
       static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Meta))
    Unsay();
  return QStatusBar::eventFilter(watched, event);
}

QRect TStatusBar::ShownRect(int index) const {
  QRect rect = PanelRect(index);
  if (index != FSaying) return rect;
  const QLabel* panel = FPanels[static_cast<size_t>(index)];
  const QMargins margins = panel->contentsMargins();
  const int needed = panel->fontMetrics().horizontalAdvance(FSaid) + margins.left() + margins.right() +
                     2 * panel->frameWidth() + 2;
  // Never narrower than its own place nor past the bar's right edge: at left 100 in a bar 600
  // wide, a text needing 700 gets 500.
  rect.setWidth(std::max(rect.width(), std::min(needed, width() - rect.left())));
  return rect;
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  LayoutPanels();
}

void TStatusBar::showEvent(QShowEvent* event) {
  QStatusBar::showEvent(event);
  LayoutPanels();
}

void TStatusBar::LayoutPanels() {
  for (int i = 0; i < PanelCount(); ++i) {
    const QRect rect = PanelRect(i);
    FPanels[static_cast<size_t>(i)]->setGeometry(ShownRect(i));
    // The handler gets the panel's own place, even while the panel is widened.
    if (OnDrawPanel) OnDrawPanel(i, rect);
  }
  if (FSaying >= 0) FPanels[static_cast<size_t>(FSaying)]->raise();
}

}  // namespace orv
