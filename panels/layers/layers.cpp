/*
 * Holds the rows of the panel and their selection. FRows and the layout keep the rows in the same
 * order, and FSelection lists the selected ones in the order they were chosen. Rows report clicks,
 * drags and hover here; the panel updates its lists and the rows' looks, then tells the outside
 * through OnSelectionChanged and OnStartDrag. A row that leaves the panel is taken out of both
 * lists first and deleted later, once its events are done. The header's pictures are placed again
 * whenever the width or the scroll bar changes.
 */
#include "panels/layers/layers.h"

#include <QAction>
#include <QCursor>
#include <QToolButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "panels/layers/layer_component.h"
#include "panels/layers/layer_pictures.h"

namespace orv {

namespace {

constexpr int kHeaderHeight = 25, kButtonsWidth = 75;

}  // namespace

TLayers::TLayers(QWidget* parent) : QFrame(parent) {
  setObjectName("Layers");
  setMinimumSize(100, 100);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::ClickFocus);
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);

  FHeader = new QWidget(this);
  FHeader->setObjectName("LayersHeader");
  FHeader->setFixedHeight(kHeaderHeight);
  lines->addWidget(FHeader);
  FHeader->installEventFilter(this);
  FButtonsPanel = new QWidget(FHeader);
  FButtonsPanel->setObjectName("ButtonsPanel");
  struct TColumn {
    const char* Name;
    int Left;
  };
  for (const TColumn& c : {TColumn{"BBEYE", 2}, TColumn{"BBRECT", 28}, TColumn{"BBLOCK", 56}}) {
    auto* picture = new QLabel(FButtonsPanel);
    picture->setObjectName(c.Name);
    picture->setPixmap(LayerPicture(c.Name, {16, 16}));
    picture->setGeometry(c.Left, 3, 16, 16);
  }

  FScrollBox = new QScrollArea(this);
  FScrollBox->setObjectName("LayersScrollBox");
  FScrollBox->setFrameShape(QFrame::NoFrame);
  FScrollBox->setWidgetResizable(true);
  FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FScrollBox->verticalScrollBar()->setTracking(true);
  FScrollBox->verticalScrollBar()->setSingleStep(16);
  // The scroll bar comes and goes with the rows: the header's pictures follow it.
  FScrollBox->verticalScrollBar()->installEventFilter(this);
  lines->addWidget(FScrollBox, 1);
  FRowsPanel = new QWidget;
  FRowsPanel->setObjectName("LayersRows");
  FRowsLayout = new QVBoxLayout(FRowsPanel);
  FRowsLayout->setContentsMargins(0, 8, 0, 0);
  FRowsLayout->setSpacing(2);  // each row's 1 pixel above and below
  // The stretch stays the last item. Rows are inserted before it, so they pack at the top and a
  // row's place in the layout equals its index in FRows.
  FRowsLayout->addStretch(1);
  FScrollBox->setWidget(FRowsPanel);
  PlaceButtonsPanel();
}

TLayers::~TLayers() {
  // The rows go with their parent; nothing of theirs may call back meanwhile.
  for (TLayerComponent* row : FRows) row->SetLayers(nullptr);
  FScrollBox->verticalScrollBar()->removeEventFilter(this);
  FHeader->removeEventFilter(this);
}

TLayerComponent* TLayers::GetLayerComponent(int index) const {
  return index >= 0 && index < LayerCount() ? FRows[static_cast<size_t>(index)] : nullptr;
}

// Gives -1 for a row no longer listed, which is how RowClicked and RowDragged ignore a discarded
// one.
int TLayers::IndexOf(const TLayerComponent* row) const {
  const auto it = std::find(FRows.begin(), FRows.end(), row);
  return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
}

TLayerComponent* TLayers::GetSelection(int index) const {
  return index >= 0 && index < SelectionCount() ? FSelection[static_cast<size_t>(index)] : nullptr;
}

// An index out of range is clamped: with 3 rows, 9 appends at 3 and -1 inserts at 0. The row must
// not be listed yet, since no duplicate is looked for. show() is needed because setParent hides a
// widget.
void TLayers::InsertLayerComponent(int index, TLayerComponent* row) {
  if (!row) return;
  index = std::clamp(index, 0, LayerCount());
  row->setParent(FRowsPanel);
  row->SetLayers(this);
  FRows.insert(FRows.begin() + index, row);
  FRowsLayout->insertWidget(index, row);
  row->show();
  PlaceButtonsPanel();
}

// The old row leaves FRows and the layout before the new one enters, so the same index is right
// for both.
void TLayers::SetLayerComponent(int index, TLayerComponent* row) {
  TLayerComponent* old = GetLayerComponent(index);
  if (!old || !row || old == row) return;
  Unselect(old);
  FRows.erase(FRows.begin() + index);
  Discard(old);
  InsertLayerComponent(index, row);
}

void TLayers::Clear() {
  FSelection.clear();
  FSelectedIndex = -1;
  std::vector<TLayerComponent*> rows;
  // FRows is emptied before the first row is discarded, so code reached from the loop finds no row
  // that is on its way out.
  rows.swap(FRows);
  for (TLayerComponent* row : rows) Discard(row);
  PlaceButtonsPanel();
}

// The caller must already have taken the row out of FRows and FSelection, or they would keep a
// pointer to a deleted widget. The link to the panel is cut before hide(), so that a leave event
// cannot come back to UpdateHover.
void TLayers::Discard(TLayerComponent* row) {
  // A row's own click may make the rows again: it goes once its event is done.
  row->SetLayers(nullptr);
  row->hide();
  FRowsLayout->removeWidget(row);
  row->deleteLater();
}

void TLayers::Unselect(TLayerComponent* row) {
  FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), row), FSelection.end());
  row->SetSelected(false);
}

// The signal goes out even when nothing was selected, and FSelectedIndex keeps its value.
void TLayers::ClearSelection() {
  for (TLayerComponent* row : FRows) row->SetSelected(false);
  FSelection.clear();
  emit OnSelectionChanged();
}

void TLayers::SelectRow(int index, bool additive) {
  TLayerComponent* row = GetLayerComponent(index);
  if (!row) return;
  if (!additive) {
    for (TLayerComponent* other : FRows) other->SetSelected(false);
    FSelection.clear();
  }
  // A row already selected is not listed twice, though the signal below is still sent.
  if (std::find(FSelection.begin(), FSelection.end(), row) == FSelection.end()) FSelection.push_back(row);
  row->SetSelected(true);
  FSelectedIndex = index;
  emit OnSelectionChanged();
}

void TLayers::UnselectRow(int index) {
  TLayerComponent* row = GetLayerComponent(index);
  if (!row) return;
  Unselect(row);
  // FSelectedIndex names the row last acted on, here one that has just been unselected; whether a
  // row is selected is told by FSelection.
  FSelectedIndex = index;
  emit OnSelectionChanged();
}

// Sends no signal and leaves FSelectedIndex alone, so a receiver of OnSelectionChanged can call it
// without setting off another round. The list and the row's own flag are compared separately, and
// each is changed only where it differs.
void TLayers::ShowRowSelected(int index, bool selected) {
  TLayerComponent* row = GetLayerComponent(index);
  if (!row) return;
  const bool listed = std::find(FSelection.begin(), FSelection.end(), row) != FSelection.end();
  if (selected && !listed) FSelection.push_back(row);
  if (!selected && listed) FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), row), FSelection.end());
  if (row->Selected() != selected) row->SetSelected(selected);
}

void TLayers::RowClicked(TLayerComponent* row, Qt::KeyboardModifiers modifiers) {
  const int index = IndexOf(row);
  if (index < 0) return;
  // The panel itself takes the focus, so that a Delete pressed after the click arrives in
  // keyPressEvent.
  setFocus(Qt::MouseFocusReason);
  if (modifiers & Qt::ShiftModifier && row->Selected()) {
    UnselectRow(index);
    return;
  }
  // Without Shift the others go first, and the panel says so before the row is chosen.
  if (!(modifiers & Qt::ShiftModifier)) ClearSelection();
  // The row is looked up again by index, because a receiver of the signal from ClearSelection may
  // have made the rows anew. If the index is gone, nothing is selected.
  SelectRow(index, true);
}

void TLayers::RowDragged(TLayerComponent* row) {
  if (IndexOf(row) >= 0) emit OnStartDrag();
}

// Tests the rows against the real pointer position instead of relying on which row sent the event,
// so moving from one row to the next leaves no stale highlight. Selected rows are skipped to keep
// their own look.
void TLayers::UpdateHover() {
  const QPoint pointer = QCursor::pos();
  for (TLayerComponent* row : FRows) {
    if (row->Selected()) continue;
    const bool under = row->isVisible() && row->rect().contains(row->mapFromGlobal(pointer));
    row->SetLook(under ? TLayerComponent::lkButton : TLayerComponent::lkPanel);
  }
}

// The button is searched for by object name at the time of the call, so it must exist by then; an
// unknown name or a null action changes nothing.
void TLayers::HandAction(const char* buttonName, QAction* action) {
  if (auto* button = findChild<QToolButton*>(buttonName); button && action) button->setDefaultAction(action);
}

void TLayers::PlaceButtonsPanel() {
  const QScrollBar* bar = FScrollBox->verticalScrollBar();
  // With a header 300 wide and a bar of 15, the panel is 90 wide and starts at 210 instead of 225,
  // which moves the pictures left by the bar's width. isVisibleTo gives the right answer even
  // before the panel itself is shown.
  const int width = kButtonsWidth + (bar->isVisibleTo(FScrollBox) ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
  FButtonsPanel->setGeometry(FHeader->width() - width, 0, width, kHeaderHeight);
}

void TLayers::keyPressEvent(QKeyEvent* event) {
  // The number pad's Delete carries KeypadModifier and is let in; with Shift, Ctrl or Alt the key
  // goes to the base class.
  if (event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier) && FDeleteAction) {
    // A disabled action does not run, but the key is still used up here and does not travel on to
    // the parent.
    if (FDeleteAction->isEnabled()) FDeleteAction->trigger();
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TLayers::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  PlaceButtonsPanel();
}

bool TLayers::eventFilter(QObject* watched, QEvent* event) {
  // The header is watched while the panel is being built, before the scroll box exists.
  const bool bar = FScrollBox && watched == FScrollBox->verticalScrollBar() &&
                   (event->type() == QEvent::Show || event->type() == QEvent::Hide);
  if (bar || (FScrollBox && watched == FHeader && event->type() == QEvent::Resize)) PlaceButtonsPanel();
  // The events are only watched: the base class's answer is passed on, so the header and the bar
  // still handle them.
  return QFrame::eventFilter(watched, event);
}

}  // namespace orv
