// The Layers panel: rows of 48 pixels in a scroll box under a 25 pixel header, whose
// "ButtonsPanel" at the right holds the pictures of the three mark columns. The rows
// are selected by clicks (Shift takes a selected row out again); the panel keeps the
// selected rows in the order they were chosen. A click on a row gives the panel the
// focus, so that Delete there deletes what the rows chose.
#pragma once

#include <QFrame>

#include <vector>

class QAction;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class TLayerComponent;

class TLayers : public QFrame {
  Q_OBJECT
public:
  explicit TLayers(QWidget* parent = nullptr);
  ~TLayers() override;

  int LayerCount() const { return static_cast<int>(FRows.size()); }
  // nullptr outside the rows.
  TLayerComponent* GetLayerComponent(int index) const;
  // Puts row in place of the row at index, which is freed.
  void SetLayerComponent(int index, TLayerComponent* row);
  // The panel takes row over; index is clamped to the rows.
  void InsertLayerComponent(int index, TLayerComponent* row);
  int IndexOf(const TLayerComponent* row) const;
  // Frees every row (once the event at hand is done) and empties the selection.
  void Clear();

  int SelectionCount() const { return static_cast<int>(FSelection.size()); }
  TLayerComponent* GetSelection(int index) const;
  // The row clicked last; -1 while nothing is selected.
  int SelectedIndex() const { return FSelection.empty() ? -1 : FSelectedIndex; }
  // Every row unselected, then OnSelectionChanged.
  void ClearSelection();
  // Row index selected (after the others are unselected unless additive), then
  // OnSelectionChanged. Nothing outside the rows.
  void SelectRow(int index, bool additive);
  void UnselectRow(int index);
  // The row's look and its place in the selection, without OnSelectionChanged: for an
  // owner that shows what its own objects are.
  void ShowRowSelected(int index, bool selected);

  // A left click on a row or its picture or caption, as the rows report it.
  void RowClicked(TLayerComponent* row, Qt::KeyboardModifiers modifiers);
  // The pointer entered or left a row: every unselected row shows whether it is under it.
  void UpdateHover();
  // A row dragged with the left button.
  void RowDragged(TLayerComponent* row);

  // The width of "ButtonsPanel": 75, and the scroll bar's width while it shows.
  void PlaceButtonsPanel();
  QWidget* ButtonsPanel() const { return FButtonsPanel; }
  QScrollArea* ScrollBox() const { return FScrollBox; }

  // Each goes to the child button of its name ("NewLayerButton", "NewElementButton",
  // "DeleteButton") where the owner put one there; the panel makes none of its own.
  void SetNewLayerAction(QAction* action) { HandAction("NewLayerButton", FNewLayerAction = action); }
  void SetNewElementAction(QAction* action) { HandAction("NewElementButton", FNewElementAction = action); }
  void SetDeleteAction(QAction* action) { HandAction("DeleteButton", FDeleteAction = action); }
  QAction* NewLayerAction() const { return FNewLayerAction; }
  QAction* NewElementAction() const { return FNewElementAction; }
  QAction* DeleteAction() const { return FDeleteAction; }

signals:
  void OnSelectionChanged();
  void OnStartDrag();

protected:
  void resizeEvent(QResizeEvent* event) override;
  // Delete runs the delete action, as it does on the page.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Unselect(TLayerComponent* row);
  void Discard(TLayerComponent* row);
  void HandAction(const char* buttonName, QAction* action);

  std::vector<TLayerComponent*> FRows;       // owned through their parent, in page order
  std::vector<TLayerComponent*> FSelection;  // in the order chosen
  int FSelectedIndex = -1;
  QAction *FNewLayerAction = nullptr, *FNewElementAction = nullptr, *FDeleteAction = nullptr;
  QWidget* FHeader = nullptr;
  QWidget* FButtonsPanel = nullptr;
  QScrollArea* FScrollBox = nullptr;
  QWidget* FRowsPanel = nullptr;
  QVBoxLayout* FRowsLayout = nullptr;
};

}  // namespace orv
