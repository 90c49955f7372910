#include "app/common/action_table.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "app/common/action_images.h"
#include "app/common/action_link.h"
#include "engine/document.h"
#include "engine/edit/z_order.h"
#include "shapes/crop_bitmap.h"
#include "shapes/group_shape.h"

namespace orv {

namespace {

// ---- the rules; S is the number of selected shapes, N the number on the current page

int S(const TCommandState& s) { return s.Document.SelectedCount(); }

bool UndoListNotEmpty(const TCommandState& s) { return s.Document.UndoCount() > 0; }
bool RedoListNotEmpty(const TCommandState& s) { return s.Document.RedoCount() > 0; }
bool SomeSelected(const TCommandState& s) { return S(s) > 0; }
bool SeveralSelected(const TCommandState& s) { return S(s) > 1; }
bool PageHasShapes(const TCommandState& s) { return s.Document.ShapeCount() > 0; }
// The clipboard may fail to answer: then there is nothing to paste.
bool PasteOffered(const TCommandState& s) { return s.PasteAvailable; }
// Pages are deleted from the page list; everywhere else shapes.
bool DeleteOffered(const TCommandState& s) { return S(s) > 0 || s.PagesChosen; }
bool OneGroupSelected(const TCommandState& s) {
  return S(s) == 1 && dynamic_cast<TdtpGroupShape*>(s.Document.GetSelection(0));
}
bool BackOffered(const TCommandState& s) { return ZOrderMoves(s.Document).Back; }
bool FrontOffered(const TCommandState& s) { return ZOrderMoves(s.Document).Front; }
bool OnePhotoFocused(const TCommandState& s) {
  return S(s) == 1 && dynamic_cast<TdtpCropBitmap*>(s.Document.FocusedShape());
}
bool PrintLayout(const TCommandState& s) { return s.Document.ViewStyle() == vsPrintLayout; }
bool NoBorders(const TCommandState& s) { return s.Document.ViewStyle() == vsNormal; }
bool MarginsShown(const TCommandState& s) { return s.Document.ShowMargins(); }
template <TdtpHelperMethodType Helper> bool HelperShown(const TCommandState& s) {
  return s.Document.HelperMethod() == Helper;
}
bool Snapping(const TCommandState& s) { return s.Document.SnapToGrid(); }
bool StepRotating(const TCommandState& s) { return s.Document.StepAngle() > 0; }
template <TdtpHZScrollingType Zone> bool HotZone(const TCommandState& s) {
  return s.Document.HotZoneScrolling() == Zone;
}
bool EditPaneShown(const TCommandState& s) { return s.EditPaneShown; }

constexpr int kCtrl(Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key).toCombined(); }
constexpr int kShiftCtrl(Qt::Key key) {
  return QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, key).toCombined();
}

// In the order the commands are made.
const TCommandRow kRows[] = {
    {.Name = "acUndo", .Caption = "&Undo", .Key = kCtrl(Qt::Key_Z), .MenuItem = "mniacUndo1", .Image = aiUndo,
     .Enabled = UndoListNotEmpty},
    // Ctrl+Y as well, the other redo key people know.
    {.Name = "acRedo", .Caption = "Redo", .Key = kShiftCtrl(Qt::Key_Z), .SecondKey = kCtrl(Qt::Key_Y),
     .MenuItem = "mniacRedo1", .Image = aiRedo, .Enabled = RedoListNotEmpty},
    {.Name = "acCut", .Caption = "Cut", .Key = kCtrl(Qt::Key_X), .Image = aiCut, .Enabled = SomeSelected},
    {.Name = "acCopy", .Caption = "Copy", .Key = kCtrl(Qt::Key_C), .Image = aiCopy, .Enabled = SomeSelected},
    {.Name = "acPaste", .Caption = "Paste", .Key = kCtrl(Qt::Key_V), .Image = aiPaste, .Enabled = PasteOffered},
    {.Name = "acDelete", .Caption = "Delete", .Enabled = DeleteOffered},
    {.Name = "acShapeDelete", .Caption = "Delete Shape(s)", .MenuItem = "mniacShapeDelete",
     .ItemKey = QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete).toCombined(), .Image = aiDelete,
     .Enabled = SomeSelected},
    {.Name = "acSelectAllShape", .Caption = "Select All", .Key = kCtrl(Qt::Key_A), .Enabled = PageHasShapes},
    {.Name = "acGroup", .Caption = "Group", .Key = kCtrl(Qt::Key_G), .Enabled = SeveralSelected},
    {.Name = "acUngroup", .Caption = "Ungroup", .Key = kShiftCtrl(Qt::Key_G), .Enabled = OneGroupSelected},
    {.Name = "acMoveBack", .Caption = "Move Back", .Key = kCtrl(Qt::Key_BracketLeft), .MenuItem = "mniacMoveBack",
     .ItemKey = kCtrl(Qt::Key_PageDown), .Enabled = BackOffered},
    {.Name = "acMoveFwd", .Caption = "Move Fwd", .Key = kCtrl(Qt::Key_BracketRight), .MenuItem = "mniacMoveFwd",
     .ItemKey = kCtrl(Qt::Key_PageUp), .Enabled = FrontOffered},
    {.Name = "acMoveToBg", .Caption = "To Bkgnd", .Key = kShiftCtrl(Qt::Key_BracketLeft), .MenuItem = "mniacMoveToBg",
     .ItemKey = kCtrl(Qt::Key_End), .Enabled = BackOffered},
    {.Name = "acMoveToFg", .Caption = "To Fgnd", .Key = kShiftCtrl(Qt::Key_BracketRight), .MenuItem = "mniacMoveToFg",
     .ItemKey = kCtrl(Qt::Key_Home), .Enabled = FrontOffered},
    {.Name = "acAlignLft", .Caption = "Align Left", .Image = aiAlignLeft, .Enabled = SeveralSelected},
    {.Name = "acAlignRgt", .Caption = "Align Right", .Image = aiAlignRight, .Enabled = SeveralSelected},
    {.Name = "acAlignTop", .Caption = "Align Top", .Image = aiAlignTop, .Enabled = SeveralSelected},
    {.Name = "acAlignBtm", .Caption = "Align Bottom", .Image = aiAlignBottom, .Enabled = SeveralSelected},
    {.Name = "acAlignCtr", .Caption = "Align Center", .Image = aiAlignCenter, .Enabled = SomeSelected},
    {.Name = "acAlignMid", .Caption = "Align Middle", .Image = aiAlignMiddle, .Enabled = SomeSelected},
    // Its picture and hint are the align command it repeats.
    {.Name = "acAlign", .Caption = "Align", .Image = aiAlignLeft, .Enabled = SomeSelected},
    {.Name = "acFitToPage", .Caption = "Fit To Page", .Visible = OnePhotoFocused},
    {.Name = "acZoomPlus", .Caption = "Zoom In", .Key = kCtrl(Qt::Key_Equal), .MenuItem = "mniacZoomPlus",
     .Image = aiZoomIn},
    {.Name = "acZoomMinus", .Caption = "Zoom out", .Key = kCtrl(Qt::Key_Minus), .MenuItem = "mniacZoomMinus",
     .Image = aiZoomOut},
    {.Name = "acZoomPage", .Caption = "Zoom Page", .Key = kCtrl(Qt::Key_0)},
    {.Name = "acZoomWidth", .Caption = "Zoom Width"},
    {.Name = "acStyleLayout", .Caption = "Print Layout", .Checkable = true, .Checked = PrintLayout},
    {.Name = "acStyleNormal", .Caption = "No borders", .Checkable = true, .Checked = NoBorders},
    // The rulers and the handles keep what the user chose.
    {.Name = "acRulers", .Caption = "Rulers", .Checkable = true, .CheckedAtStart = true},
    {.Name = "acMargin", .Caption = "Show Margins", .Checkable = true, .Checked = MarginsShown},
    {.Name = "acHelpersNone", .Caption = "No Helpers", .Checkable = true, .Checked = HelperShown<hmNone>},
    {.Name = "acHelpersDots", .Caption = "Show Dots", .Checkable = true, .Checked = HelperShown<hmDots>},
    {.Name = "acHelpersPattern", .Caption = "Show Pattern", .Checkable = true, .Checked = HelperShown<hmPattern>},
    {.Name = "acHelpersGrid", .Caption = "Show Grid",
     .Key = QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Apostrophe).toCombined(), .Checkable = true,
     .Checked = HelperShown<hmGrid>},
    {.Name = "acSnapToGrid", .Caption = "Snap To Grid", .Key = kCtrl(Qt::Key_Semicolon), .Checkable = true,
     .Checked = Snapping},
    {.Name = "acStepRotation", .Caption = "Step-Rotation", .Checkable = true, .Checked = StepRotating},
    {.Name = "acHotZoneNever", .Caption = "Never", .Checkable = true, .Checked = HotZone<hzsNoScroll>},
    {.Name = "acHotZoneAlways", .Caption = "Always", .Checkable = true, .Checked = HotZone<hzsAlways>},
    {.Name = "acHotZoneMouseDown", .Caption = "When mouse down", .Checkable = true,
     .Checked = HotZone<hzsWhenMouseDown>},
    {.Name = "acHandlesWK", .Caption = "Word2003 Handles", .Checkable = true, .CheckedAtStart = true},
    {.Name = "acViewEditpane", .Caption = "Edit panel", .Checkable = true, .Checked = EditPaneShown},
    {.Name = "acViewToolBar", .Caption = "ToolBar"},
    {.Name = "acToolAutoLevels", .Caption = "AutoLevels", .Enabled = SomeSelected},
    {.Name = "acToolHistogram", .Caption = "Histogram", .Enabled = SomeSelected},
    // Shown or hidden by the language.
    {.Name = "acHelpContents", .Caption = "Contents"},
    {.Name = "acAbout", .Caption = "About..."},
};

// The same keys on every desktop: the toolkit's own standard keys differ by platform
// theme, and some themes give Save As or Quit none.
const TStandardKey kStandardKeys[] = {
    {"acFileNew", kCtrl(Qt::Key_N)},
    {"acFileOpen", kCtrl(Qt::Key_O)},
    {"acFileSave", kCtrl(Qt::Key_S)},
    {"acFileSaveAs", kShiftCtrl(Qt::Key_S)},
    {"acPrintPreview", kCtrl(Qt::Key_P)},
    {"acExit", kCtrl(Qt::Key_Q)},
};

}  // namespace

std::span<const TCommandRow> CommandRows() { return kRows; }

std::span<const TStandardKey> StandardKeys() { return kStandardKeys; }

void BindStandardKeys(QWidget& window) {
  for (const TStandardKey& key : kStandardKeys) {
    auto* action = window.findChild<QAction*>(key.Name);
    if (!action) continue;
    action->setShortcut(QKeySequence(key.Key));
    action->setShortcutContext(Qt::WindowShortcut);
    // A command only on a menu answers its key while the menu bar does; on the window
    // it answers wherever the window has the focus.
    if (!window.actions().contains(action)) window.addAction(action);
  }
}

const TCommandRow* FindCommandRow(std::string_view name) {
  for (const TCommandRow& row : kRows)
    if (name == row.Name) return &row;
  return nullptr;
}

TCommandTable::TCommandTable(QWidget& window) {
  for (const TCommandRow& row : kRows) {
    auto* action = new QAction(row.Caption, &window);
    action->setObjectName(row.Name);
    if (row.Key && row.SecondKey) action->setShortcuts({QKeySequence(row.Key), QKeySequence(row.SecondKey)});
    else if (row.Key) action->setShortcut(QKeySequence(row.Key));
    action->setCheckable(row.Checkable);
    if (row.CheckedAtStart) action->setChecked(true);
    if (row.Image >= 0) SetImageIndex(action, row.Image);
    window.addAction(action);
    FActions.push_back(action);
  }
}

QAction* TCommandTable::Action(std::string_view name) const {
  for (size_t i = 0; i < FActions.size(); ++i)
    if (name == kRows[i].Name) return FActions[i];
  return nullptr;
}

void TCommandTable::Update(const TCommandState& state) const {
  for (size_t i = 0; i < FActions.size(); ++i) {
    const TCommandRow& row = kRows[i];
    if (row.Enabled) FActions[i]->setEnabled(row.Enabled(state));
    if (row.Checked) FActions[i]->setChecked(row.Checked(state));
    if (row.Visible) FActions[i]->setVisible(row.Visible(state));
  }
}

QAction* TCommandTable::AddMenuItem(QMenu* menu, std::string_view name) const {
  const TCommandRow* row = FindCommandRow(name);
  QAction* action = Action(name);
  if (!row || !action) return nullptr;
  if (!row->MenuItem) {
    menu->addAction(action);
    return action;
  }
  return TActionLink::MenuItem(menu, action, row->MenuItem, row->ItemKey ? QKeySequence(row->ItemKey) : QKeySequence());
}

void TCommandTable::AddActions(QMenu* menu, std::initializer_list<std::string_view> names) const {
  for (std::string_view name : names) {
    if (name.empty()) menu->addSeparator();
    else if (QAction* action = Action(name)) menu->addAction(action);
  }
}

}  // namespace orv
