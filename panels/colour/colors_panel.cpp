/*
 * Paints a fixed grid of colour cells and turns a left click into a selection. FCells holds the
 * colours by index, and CellRect gives the place of each index to both painting and hit testing,
 * so the two agree. A selection made by code goes through SetItemIndex, which stays silent.
 */
#include "panels/colour/colors_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "panels/colour/color_shape.h"
#include "panels/io/palette_file.h"

namespace orv {

TsColorsPanel::TsColorsPanel(int columns, int rows, int itemWidth, int itemHeight, int margin, QWidget* parent)
    : QWidget(parent), FColumns(columns), FRows(rows), FItemWidth(itemWidth), FItemHeight(itemHeight), FMargin(margin),
      FCells(size_t(columns * rows), clWhite) {
  setFocusPolicy(Qt::StrongFocus);
  resize(sizeHint());
}

QSize TsColorsPanel::sizeHint() const {
  return {FColumns * (FItemWidth + FMargin) + FMargin, FRows * (FItemHeight + FMargin) + FMargin};
}

void TsColorsPanel::GenerateColors() {
  // paintEvent reads Count() cells without checking, so a refill must yield that many.
  const std::vector<int32_t> colors = PaletteCellColors(Colors, Count());
  FCells.assign(colors.begin(), colors.end());
  update();
}

void TsColorsPanel::SetCellColors(const std::vector<TColor>& colors) {
  FCells.assign(size_t(Count()), clWhite);
  std::copy_n(colors.begin(), std::min(colors.size(), FCells.size()), FCells.begin());
  update();
}

TColor TsColorsPanel::CellColor(int index) const {
  return index >= 0 && index < Count() ? FCells[size_t(index)] : clNone;
}

QRect TsColorsPanel::CellRect(int index) const {
  // With 8 columns of 13 by 11 cells and a margin of 1, index 10 is column 2, row 1, at x = 2 * 14
  // + 1 = 29 and y = 12 + 1 = 13.
  const int col = index % FColumns, row = index / FColumns;
  return {col * (FItemWidth + FMargin) + FMargin, row * (FItemHeight + FMargin) + FMargin, FItemWidth, FItemHeight};
}

void TsColorsPanel::SetItemIndex(int index) {
  index = index >= 0 && index < Count() ? index : -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  update();
}

void TsColorsPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Mid));
  for (int i = 0; i < Count(); ++i) p.fillRect(CellRect(i), ToQColor(FCells[size_t(i)]));
  if (FItemIndex >= 0) {
    // Black and white around the cell, so that it shows on any colour.
    const QRect r = CellRect(FItemIndex);
    // White runs along the cell's own edge, black one pixel outside it, in the margin.
    p.setPen(Qt::white);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(-1, -1, 0, 0));
  }
}

void TsColorsPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  for (int i = 0; i < Count(); ++i)
    if (CellRect(i).contains(at)) {
      // Set before OnChange, so that handlers read the new cell. Clicking the selected cell raises
      // OnChange again; a click on a margin does nothing.
      FItemIndex = i;
      update();
      emit OnChange();
      return;
    }
}

}  // namespace orv
