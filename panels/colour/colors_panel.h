// A grid of colour cells, filled row by row from the top, each row from the left. A click
// selects a cell and raises OnChange; the cells' colours come from Colors, one text line
// a cell (a ".pal" file's lines) or are set directly.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/color.h"

namespace orv {

class TsColorsPanel : public QWidget {
  Q_OBJECT
public:
  TsColorsPanel(int columns, int rows, int itemWidth, int itemHeight, int margin, QWidget* parent = nullptr);

  int ColCount() const { return FColumns; }
  int RowCount() const { return FRows; }
  int Count() const { return FColumns * FRows; }

  // One line a cell; GenerateColors reads them, and appends "FFFFFF" for each cell
  // past the last line (a white cell).
  std::vector<std::string> Colors;
  void GenerateColors();
  void SetCellColors(const std::vector<TColor>& colors);  // the missing ones white
  TColor CellColor(int index) const;
  QRect CellRect(int index) const;

  // The selected cell, -1 for none; setting it raises no OnChange.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  TColor ColorValue() const { return FItemIndex >= 0 ? CellColor(FItemIndex) : clNone; }

  QSize sizeHint() const override;

signals:
  void OnChange();  // the user selected a cell

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  int FColumns, FRows, FItemWidth, FItemHeight, FMargin;
  std::vector<TColor> FCells;
  int FItemIndex = -1;
};

}  // namespace orv
