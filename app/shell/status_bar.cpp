#include "app/shell/status_bar.h"

#include <QLabel>

#include <algorithm>
#include <utility>

namespace orv {

TStatusBar::TStatusBar(std::vector<int> widths, QWidget* parent) : QStatusBar(parent), FWidths(std::move(widths)) {
  setSizeGripEnabled(false);
  for (size_t i = 0; i <= FWidths.size(); ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setContentsMargins(4, 0, 4, 0);
    FPanels.push_back(panel);
  }
  setMinimumHeight(fontMetrics().height() + 8);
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
  if (index >= 0 && index < PanelCount()) FPanels[static_cast<size_t>(index)]->setText(text);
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
    FPanels[static_cast<size_t>(i)]->setGeometry(rect);
    if (OnDrawPanel) OnDrawPanel(i, rect);
  }
}

}  // namespace orv
