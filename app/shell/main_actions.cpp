// The main window's commands as actions: built once with their menus, the popup menu
// and the tool bar; enabled, checked and shown from the document after every change;
// the texts copied from translated controls; the keys the window takes first; Paste as
// the clipboard allows when the program becomes active.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/shell/action_images.h"
#include "app/shell/action_link.h"
#include "app/shell/main_window.h"
#include "effects/colour_effects.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "panels/histogram_dialog.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_popup_menu.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/group_shape.h"
#include "shapes/polygon_shape.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

constexpr int kHiddenHelpLanguage = 1045;  // no help page in that language
constexpr int kOwnHelpLanguage = 1048;     // its help page is its own, not the English one

// The document's popup menu: the point it opens at is where Unlock looks.
class TEditPopupMenu : public TQtPopupMenu {
public:
  using TQtPopupMenu::TQtPopupMenu;
  std::function<void(TPoint screenPos)> OnOpening;
  void Popup(TPoint screenPos) override {
    if (OnOpening) OnOpening(screenPos);
    TQtPopupMenu::Popup(screenPos);
  }
};

// What the commands keep beside the window: the popup menu the document holds, the
// keys previewed for the window, and one pending refresh of the action states.
class TCommandsHelper : public QObject {
public:
  TCommandsHelper(TfrmMain& main, QMenu* menu) : QObject(&main), Main(main), Popup(menu) {
    setObjectName("CommandsHelper");
    qApp->installEventFilter(this);
  }

  // Many document events come in one gesture: the states are refreshed once after it.
  void RefreshSoon() {
    if (FPending) return;
    FPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          FPending = false;
          Main.UpdateActionStates();
        },
        Qt::QueuedConnection);
  }

  TfrmMain& Main;
  TEditPopupMenu Popup;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &Main) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!Main.FormKeyPress(key->key(), key->modifiers())) {
      // Swallowed: claimed before any shortcut sees it, then not delivered.
      event->accept();
      return true;
    }
    // While a text is edited on the page its keys are the editor's, not the commands'.
    if (event->type() == QEvent::ShortcutOverride && widget == Main.DocumentWidget && Main.Document.MouseState() == msEditing)
      event->accept();
    return false;
  }

private:
  bool FPending = false;
};

QAction* NewAction(TfrmMain* main, const char* name, const char* caption, const QKeySequence& key = {},
                   bool checkable = false) {
  auto* action = new QAction(caption, main);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  action->setCheckable(checkable);
  // On the window, so that its key works wherever the window has the focus.
  main->addAction(action);
  return action;
}

QMenu* NewMenu(QWidget* parent, const char* name, const char* title) {
  auto* menu = new QMenu(title, parent);
  menu->setObjectName(name);
  return menu;
}

// A hint from a caption: the accelerator marks go ("&&" stays one "&").
QString HintOfCaption(const QString& caption) {
  QString hint;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') hint += '&';
      else continue;
      ++i;
      continue;
    }
    hint += caption[i];
  }
  return hint;
}

// The captions and hints copied from translated controls, so that they follow the
// language: the target's property from the source's caption.
struct TCaptionCopy {
  const char* target;
  const char* property;  // "Hint" or "Caption"
  const char* source;
};
const TCaptionCopy kCaptionCopies[] = {
  {"ToolButton9", "Hint", "mniacShapeDelete"},
  {"ToolButton5", "Hint", "mniacUndo1"},
  {"ToolButton6", "Hint", "mniacRedo1"},
  {"ToolButton20", "Hint", "acAlign"},
  {"ToolButton13", "Hint", "mniacZoomMinus"},
  {"ToolButton14", "Hint", "mniacZoomPlus"},
  {"mniAlign3", "Caption", "mniAlign2"},
  {"tbAdd", "Hint", "sLabel1"},
  {"acAddColorBackground", "Caption", "Label15"},
  {"mniInsert1", "Caption", "sLabel1"},
};

QString CaptionOf(const QObject* object) {
  if (const auto* action = qobject_cast<const QAction*>(object)) return action->text();
  if (const auto* menu = qobject_cast<const QMenu*>(object)) return menu->title();
  if (const auto* label = qobject_cast<const QLabel*>(object)) return label->text();
  return {};
}

void SetCaption(QObject* object, const QString& text) {
  if (auto* action = qobject_cast<QAction*>(object)) action->setText(text);
  else if (auto* menu = qobject_cast<QMenu*>(object)) menu->setTitle(text);
}

void SetHint(QObject* object, const QString& text) {
  if (auto* widget = qobject_cast<QWidget*>(object)) widget->setToolTip(text);
  else if (auto* action = qobject_cast<QAction*>(object)) action->setToolTip(text);
}

// The shapes a user can lock and unlock from the popup menu.
bool Unlockable(const TdtpShape* shape) {
  return dynamic_cast<const TdtpBitmapShape*>(shape) || dynamic_cast<const TdtpTextBaseShape*>(shape) ||
         dynamic_cast<const TdtpPolygonShape*>(shape);
}

}  // namespace

void TfrmMain::BuildCommands() {
  // ---- the actions
  acUndo = NewAction(this, "acUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
  acRedo = NewAction(this, "acRedo", "Redo", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
  acCut = NewAction(this, "acCut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
  acCopy = NewAction(this, "acCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
  acPaste = NewAction(this, "acPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
  acDelete = NewAction(this, "acDelete", "Delete");
  acShapeDelete = NewAction(this, "acShapeDelete", "Delete Shape(s)");
  acSelectAllShape = NewAction(this, "acSelectAllShape", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
  acGroup = NewAction(this, "acGroup", "Group", QKeySequence(Qt::CTRL | Qt::Key_G));
  acUngroup = NewAction(this, "acUngroup", "Ungroup", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_G));
  acMoveBack = NewAction(this, "acMoveBack", "Move Back", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
  acMoveFwd = NewAction(this, "acMoveFwd", "Move Fwd", QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
  acMoveToBg = NewAction(this, "acMoveToBg", "To Bkgnd", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_BracketLeft));
  acMoveToFg = NewAction(this, "acMoveToFg", "To Fgnd", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_BracketRight));
  acAlignLft = NewAction(this, "acAlignLft", "Align Left");
  acAlignRgt = NewAction(this, "acAlignRgt", "Align Right");
  acAlignTop = NewAction(this, "acAlignTop", "Align Top");
  acAlignBtm = NewAction(this, "acAlignBtm", "Align Bottom");
  acAlignCtr = NewAction(this, "acAlignCtr", "Align Center");
  acAlignMid = NewAction(this, "acAlignMid", "Align Middle");
  acAlign = NewAction(this, "acAlign", "Align");
  acFitToPage = NewAction(this, "acFitToPage", "Fit To Page");
  acZoomPlus = NewAction(this, "acZoomPlus", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Equal));
  acZoomMinus = NewAction(this, "acZoomMinus", "Zoom out", QKeySequence(Qt::CTRL | Qt::Key_Minus));
  acZoomPage = NewAction(this, "acZoomPage", "Zoom Page", QKeySequence(Qt::CTRL | Qt::Key_0));
  acZoomWidth = NewAction(this, "acZoomWidth", "Zoom Width");
  acStyleLayout = NewAction(this, "acStyleLayout", "Print Layout", {}, true);
  acStyleNormal = NewAction(this, "acStyleNormal", "No borders", {}, true);
  acRulers = NewAction(this, "acRulers", "Rulers", {}, true);
  acMargin = NewAction(this, "acMargin", "Show Margins", {}, true);
  acHelpersNone = NewAction(this, "acHelpersNone", "No Helpers", {}, true);
  acHelpersDots = NewAction(this, "acHelpersDots", "Show Dots", {}, true);
  acHelpersPattern = NewAction(this, "acHelpersPattern", "Show Pattern", {}, true);
  acHelpersGrid = NewAction(this, "acHelpersGrid", "Show Grid", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Apostrophe), true);
  acSnapToGrid = NewAction(this, "acSnapToGrid", "Snap To Grid", QKeySequence(Qt::CTRL | Qt::Key_Semicolon), true);
  acStepRotation = NewAction(this, "acStepRotation", "Step-Rotation", {}, true);
  acHotZoneNever = NewAction(this, "acHotZoneNever", "Never", {}, true);
  acHotZoneAlways = NewAction(this, "acHotZoneAlways", "Always", {}, true);
  acHotZoneMouseDown = NewAction(this, "acHotZoneMouseDown", "When mouse down", {}, true);
  acHandlesWK = NewAction(this, "acHandlesWK", "Word2003 Handles", {}, true);
  acViewEditpane = NewAction(this, "acViewEditpane", "Edit panel", {}, true);
  acViewToolBar = NewAction(this, "acViewToolBar", "ToolBar");
  acToolAutoLevels = NewAction(this, "acToolAutoLevels", "AutoLevels");
  acHelpContents = NewAction(this, "acHelpContents", "Contents");
  acAbout = NewAction(this, "acAbout", "About...");
  acRulers->setChecked(true);
  acHandlesWK->setChecked(true);

  const std::pair<QAction*, int> images[] = {
    {acShapeDelete, aiDelete}, {acUndo, aiUndo},         {acRedo, aiRedo},           {acCut, aiCut},
    {acCopy, aiCopy},          {acPaste, aiPaste},       {acAlignLft, aiAlignLeft},  {acAlignRgt, aiAlignRight},
    {acAlignTop, aiAlignTop},  {acAlignBtm, aiAlignBottom}, {acAlignCtr, aiAlignCenter}, {acAlignMid, aiAlignMiddle},
    {acAlign, aiAlignLeft},    {acZoomPlus, aiZoomIn},   {acZoomMinus, aiZoomOut},
  };
  for (const auto& [action, image] : images) SetImageIndex(action, image);

  // ---- what they do
  auto on = [this](QAction* action, auto handler) {
    connect(action, &QAction::triggered, this, [this, handler] {
      handler();
      UpdateActionStates();
    });
  };
  on(acUndo, [this] { Document.Undo(); });
  on(acRedo, [this] { Document.Redo(); });
  on(acCut, [this] { Document.Cut(); });
  on(acCopy, [this] { Document.Copy(); });
  on(acPaste, [this] { acPasteExecute(); });
  // Pages are deleted from the page list; everywhere else the command deletes shapes.
  on(acDelete, [this] {
    if (PageListHasFocus()) DeletePagesConfirmed(ChosenPages());
    else acShapeDelete->trigger();
  });
  on(acShapeDelete, [this] {
    DeleteShapesConfirmed();
    RefreshMainWindow();
  });
  on(acSelectAllShape, [this] { Document.SelectAll(); });
  on(acGroup, [this] { Document.GroupSelection(); });
  on(acUngroup, [this] { Document.UngroupSelection(); });
  on(acMoveBack, [this] { Document.MoveBackward(); });
  on(acMoveFwd, [this] { Document.MoveForward(); });
  on(acMoveToBg, [this] { acMoveToBgExecute(); });
  on(acMoveToFg, [this] { acMoveToFgExecute(); });
  // The Layers rows stand for shapes by index: the commands that change the page's list
  // make them again once they are done.
  for (QAction* a : {acUndo, acRedo, acShapeDelete, acGroup, acUngroup, acMoveBack, acMoveFwd, acMoveToBg, acMoveToFg})
    connect(a, &QAction::triggered, this, [this] { LayersAfterCommand(); });
  for (QAction* a : {acAlignLft, acAlignRgt, acAlignTop, acAlignBtm}) on(a, [this, a] { AlignExecute(a); });
  on(acAlignCtr, [this] { acAlignCtrExecute(); });
  on(acAlignMid, [this] { acAlignMidExecute(); });
  on(acAlign, [this] { (FLastAlignAction ? FLastAlignAction : acAlignLft)->trigger(); });
  on(acFitToPage, [this] { acFitToPageExecute(); });
  on(acZoomPlus, [this] { Document.ZoomIn(); });
  on(acZoomMinus, [this] { Document.ZoomOut(); });
  on(acZoomPage, [this] {
    Document.ZoomToFit();
    Document.Invalidate();
    FadeDocumentIn();
  });
  on(acZoomWidth, [this] { acZoomWidthExecute(); });
  on(acStyleLayout, [this] { Document.SetViewStyle(vsPrintLayout); });
  on(acStyleNormal, [this] { Document.SetViewStyle(vsNormal); });
  on(acRulers, [this] { LayoutDocument(); });
  on(acMargin, [this] { Document.SetShowMargins(!Document.ShowMargins()); });
  on(acHelpersNone, [this] { Document.SetHelperMethod(hmNone); });
  on(acHelpersDots, [this] { Document.SetHelperMethod(hmDots); });
  on(acHelpersPattern, [this] { Document.SetHelperMethod(hmPattern); });
  on(acHelpersGrid, [this] {
    Document.SetHelperMethod(acHelpersGrid->isChecked() ? hmGrid : hmNone);
    Settings().ShowGrid = acHelpersGrid->isChecked();
  });
  on(acSnapToGrid, [this] {
    Document.SetSnapToGrid(!Document.SnapToGrid());
    Settings().SnapGrid = Document.SnapToGrid();
  });
  on(acStepRotation, [this] { Document.SetStepAngle(Document.StepAngle() != 0 ? 0 : 5); });
  const std::pair<QAction*, TdtpHZScrollingType> zones[] = {
    {acHotZoneNever, hzsNoScroll}, {acHotZoneAlways, hzsAlways}, {acHotZoneMouseDown, hzsWhenMouseDown}};
  for (const auto& [action, zone] : zones)
    on(action, [this, zone = zone] {
      if (!FUpdatingFrames) Document.SetHotZoneScrolling(zone);
    });
  on(acHandlesWK, [this] { Document.SetHandlePainter(acHandlesWK->isChecked() ? hpW2K3Handle : hpStippleHandle); });
  on(acViewEditpane, [this] { pnlLeft->setVisible(pnlLeft->isHidden()); });
  on(acViewToolBar, [] {});
  on(acToolAutoLevels, [this] {
    if (auto* shape = dynamic_cast<TdtpEffectShape*>(Document.FocusedShape())) AutoLevels(shape);
  });
  connect(acHelpContents, &QAction::triggered, this, &TfrmMain::acHelpContentsExecute);
  connect(acAbout, &QAction::triggered, this, &TfrmMain::acAboutExecute);

  // ---- the menus
  QMenuBar* bar = menuBar();
  QMenu* edit = NewMenu(bar, "mniEdit1", "&Edit");
  TActionLink::MenuItem(edit, acUndo, "mniacUndo1");
  TActionLink::MenuItem(edit, acRedo, "mniacRedo1");
  edit->addSeparator();
  edit->addActions({acCut, acCopy, acPaste, acDelete});
  edit->addSeparator();
  edit->addAction(acSelectAllShape);

  QMenu* shape = NewMenu(bar, "mniShape1", "&Shape");
  TActionLink::MenuItem(shape, acShapeDelete, "mniacShapeDelete", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  shape->addSeparator();
  shape->addActions({acGroup, acUngroup});
  shape->addSeparator();
  TActionLink::MenuItem(shape, acMoveBack, "mniacMoveBack", QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  TActionLink::MenuItem(shape, acMoveFwd, "mniacMoveFwd", QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  TActionLink::MenuItem(shape, acMoveToBg, "mniacMoveToBg", QKeySequence(Qt::CTRL | Qt::Key_End));
  TActionLink::MenuItem(shape, acMoveToFg, "mniacMoveToFg", QKeySequence(Qt::CTRL | Qt::Key_Home));
  shape->addSeparator();
  const QList<QAction*> aligns = {acAlignLft, acAlignCtr, acAlignRgt, acAlignTop, acAlignMid, acAlignBtm};
  mniAlign2 = NewMenu(shape, "mniAlign2", "Align");
  mniAlign2->addActions(aligns);
  shape->addMenu(mniAlign2);
  shape->addAction(acFitToPage);

  QMenu* view = NewMenu(bar, "mniView1", "&View");
  TActionLink::MenuItem(view, acZoomPlus, "mniacZoomPlus");
  TActionLink::MenuItem(view, acZoomMinus, "mniacZoomMinus");
  view->addActions({acZoomPage, acZoomWidth});
  view->addSeparator();
  view->addActions({acStyleLayout, acStyleNormal});
  view->addSeparator();
  view->addActions({acRulers, acMargin});
  view->addSeparator();
  view->addActions({acHelpersNone, acHelpersDots, acHelpersPattern, acHelpersGrid, acSnapToGrid, acStepRotation});
  view->addSeparator();
  QMenu* zonesMenu = NewMenu(view, "mniHotZone1", "Hot-zone scrolling");
  zonesMenu->addActions({acHotZoneNever, acHotZoneAlways, acHotZoneMouseDown});
  view->addMenu(zonesMenu);
  view->addAction(acHandlesWK);
  view->addSeparator();
  view->addActions({acViewEditpane, acViewToolBar});

  QMenu* tools = NewMenu(bar, "mniTools1", "&Tools");
  tools->addAction(acToolAutoLevels);
  // The histogram of the focused shape: a modal dialog of no owner, freed when closed.
  acToolHistogram = NewAction(this, "acToolHistogram", "Histogram");
  on(acToolHistogram, [this] {
    TdtpShape* focused = Document.FocusedShape();
    if (!focused) return;
    TfmHistogram dialog(&PanelHost());
    dialog.AnalyzeShape(focused);
    dialog.exec();
  });
  tools->addAction(acToolHistogram);
  BuildIndexCommands(tools);

  mniHelp1 = NewMenu(bar, "mniHelp1", "&Help");
  mniHelp1->addAction(acHelpContents);
  mniMoreTemplates = mniHelp1->addAction("Templates");
  mniMoreTemplates->setObjectName("mniMoreTemplates");
  connect(mniMoreTemplates, &QAction::triggered, this, &TfrmMain::mniMoreTemplatesClick);
  mniCheckUpdate = mniHelp1->addAction("Check for updates");
  mniCheckUpdate->setObjectName("mniCheckUpdate");
  connect(mniCheckUpdate, &QAction::triggered, this, &TfrmMain::mniCheckUpdateClick);
  mniHelp1->addSeparator();
  mniHelp1->addAction(acAbout);

  for (QMenu* menu : {edit, shape, view, tools, mniHelp1}) {
    bar->addMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &TfrmMain::UpdateActionStates);
  }

  // ---- the popup menu of the document
  pmPopupEdit = NewMenu(this, "pmPopupEdit", "");
  pmPopupEdit->addActions({acCut, acCopy, acPaste, acDelete});
  pmPopupEdit->addSeparator();
  mniLockShape1 = pmPopupEdit->addAction("Lock");
  mniLockShape1->setObjectName("mniLockShape1");
  mniUnlockShape1 = pmPopupEdit->addAction("Unlock");
  mniUnlockShape1->setObjectName("mniUnlockShape1");
  connect(mniLockShape1, &QAction::triggered, this, &TfrmMain::mniLockShape1Click);
  connect(mniUnlockShape1, &QAction::triggered, this, &TfrmMain::mniUnlockShape1Click);
  pmPopupEdit->addSeparator();
  pmPopupEdit->addActions({acGroup, acUngroup});
  pmPopupEdit->addSeparator();
  pmPopupEdit->addActions({acMoveBack, acMoveFwd, acMoveToBg, acMoveToFg});
  pmPopupEdit->addSeparator();
  mniAlign3 = NewMenu(pmPopupEdit, "mniAlign3", "Align");
  mniAlign3->addActions(aligns);
  pmPopupEdit->addMenu(mniAlign3);
  pmPopupEdit->addAction(acFitToPage);
  pmPopupEdit->addSeparator();
  pmPopupEdit->addAction(acSelectAllShape);
  connect(pmPopupEdit, &QMenu::aboutToShow, this, &TfrmMain::pmPopupEditPopup);
  auto* helper = new TCommandsHelper(*this, pmPopupEdit);
  helper->Popup.OnOpening = [this](TPoint screenPos) { FMousePoint = Document.ScreenToClient(screenPos); };
  Document.SetPopupMenu(&helper->Popup);
  // The commands follow the selection and every change of the page.
  Document.OnSelectionChanged = [helper](TdtpDocument*) { helper->RefreshSoon(); };
  Document.OnShapeChanged = [helper](TdtpDocument*, TdtpShape*) { helper->RefreshSoon(); };
  Document.OnShapeListChanged = [helper](TdtpDocument*) { helper->RefreshSoon(); };
  RulerCorner.OnClick = [this](TControl*) { rsrCornerClick(); };

  // ---- the main tool bar
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, ToolBar1);
  // Saving is the project commands'; its button is bound to their action when it exists.
  if (auto* save = findChild<QAction*>("acFileSave")) {
    if (save->icon().isNull()) SetImageIndex(save, aiSave);
    ToolBar1->addWidget(TActionLink::Button(ToolBar1, save, "ToolButton1"));
    ToolBar1->addSeparator();
  }
  ToolButton9 = TActionLink::Button(ToolBar1, acShapeDelete, "ToolButton9");
  ToolButton5 = TActionLink::Button(ToolBar1, acUndo, "ToolButton5");
  ToolButton6 = TActionLink::Button(ToolBar1, acRedo, "ToolButton6");
  ToolButton20 = TActionLink::Button(ToolBar1, acAlign, "ToolButton20");
  ToolButton13 = TActionLink::Button(ToolBar1, acZoomMinus, "ToolButton13");
  ToolButton14 = TActionLink::Button(ToolBar1, acZoomPlus, "ToolButton14");
  ToolBar1->addWidget(ToolButton9);
  ToolBar1->addSeparator();
  ToolBar1->addWidget(ToolButton5);
  ToolBar1->addWidget(ToolButton6);
  ToolBar1->addSeparator();
  ToolBar1->addWidget(ToolButton20);
  ToolBar1->addSeparator();
  ToolBar1->addWidget(ToolButton13);
  ToolBar1->addWidget(ToolButton14);
  SizeToolBar();

  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) ApplicationEventsActivate();
  });
}

void TfrmMain::UpdateActionStates() {
  if (!acUndo) return;
  UpdateUseCounters();
  const int s = Document.SelectedCount(), n = Document.ShapeCount();
  TdtpShape* focused = Document.FocusedShape();
  acUndo->setEnabled(Document.UndoCount() > 0);
  acRedo->setEnabled(Document.RedoCount() > 0);
  acCut->setEnabled(s > 0);
  acCopy->setEnabled(s > 0);
  // The clipboard may fail to answer: then there is nothing to paste.
  acPaste->setEnabled(PasteAvailable());
  acDelete->setEnabled(s > 0 || (PageListHasFocus() && !ChosenPages().empty()));
  acShapeDelete->setEnabled(s > 0);
  acSelectAllShape->setEnabled(n > 0);
  acGroup->setEnabled(s > 1);
  acUngroup->setEnabled(s == 1 && dynamic_cast<TdtpGroupShape*>(Document.GetSelection(0)));

  // Z-order: nothing goes below a background, nor a background anywhere.
  bool back = false, front = false;
  if (s > 0 && n > 0 && s < n) {
    int r = -1;
    for (int i = n - 1; i >= 0 && r < 0; --i)
      if (Document.GetShapes(i)->Selected()) r = i;
    bool hasBackground = false;
    for (int i = 0; i < n; ++i) hasBackground = hasBackground || Document.GetShapes(i)->Name() == "BackGr";
    const int b = hasBackground ? 1 : 0;
    if (r >= 0 && Document.GetShapes(r)->Name() != "BackGr") {
      back = r > b;
      front = r < n - 1;
    }
  }
  acMoveBack->setEnabled(back);
  acMoveToBg->setEnabled(back);
  acMoveFwd->setEnabled(front);
  acMoveToFg->setEnabled(front);

  for (QAction* a : {acAlignLft, acAlignRgt, acAlignTop, acAlignBtm}) a->setEnabled(s > 1);
  for (QAction* a : {acAlignCtr, acAlignMid, acAlign}) a->setEnabled(s > 0);
  acFitToPage->setVisible(s == 1 && dynamic_cast<TdtpCropBitmap*>(focused));
  acStyleLayout->setChecked(Document.ViewStyle() == vsPrintLayout);
  acStyleNormal->setChecked(Document.ViewStyle() == vsNormal);
  acMargin->setChecked(Document.ShowMargins());
  acHelpersNone->setChecked(Document.HelperMethod() == hmNone);
  acHelpersDots->setChecked(Document.HelperMethod() == hmDots);
  acHelpersPattern->setChecked(Document.HelperMethod() == hmPattern);
  acHelpersGrid->setChecked(Document.HelperMethod() == hmGrid);
  acSnapToGrid->setChecked(Document.SnapToGrid());
  acStepRotation->setChecked(Document.StepAngle() > 0);
  acHotZoneNever->setChecked(Document.HotZoneScrolling() == hzsNoScroll);
  acHotZoneAlways->setChecked(Document.HotZoneScrolling() == hzsAlways);
  acHotZoneMouseDown->setChecked(Document.HotZoneScrolling() == hzsWhenMouseDown);
  acViewEditpane->setChecked(!pnlLeft->isHidden());
  acToolAutoLevels->setEnabled(s > 0);
  acToolHistogram->setEnabled(s > 0);
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
  acAutoThumbUpdate->setChecked(Document.AutoPageUpdate());
  mniLockShape1->setEnabled(s == 1);

  // Unlock: only over a locked photo, text or figure where the popup menu opened.
  bool unlock = false;
  const TRect client = Document.ClientRect();
  if (FMousePoint.X >= client.Left && FMousePoint.Y >= client.Top && FMousePoint.X < client.Right &&
      FMousePoint.Y < client.Bottom) {
    uint8_t kind = 0;
    const TdtpShape* hit = Document.HitTestAll(FMousePoint, kind);
    unlock = hit && kind == hkBody && Unlockable(hit) && !hit->AllowSelect();
  }
  mniUnlockShape1->setEnabled(unlock);

  // The Align button shows the command it repeats.
  if (FLastAlignAction) {
    SetImageIndex(acAlign, ImageIndex(FLastAlignAction));
    acAlign->setToolTip(FLastAlignAction->toolTip());
  }

  // ---- adding shapes: the swap only with two pictures to exchange, the Effect tab's
  // Advanced button with a selection, the Efekty entries with one shape, and the shape
  // button showing the figure it repeats.
  if (acSwapImage) acSwapImage->setVisible(CanSwapImages());
  // Saved objects and Replace Image work on one shape; a picture is replaced in a photo.
  if (acSaveShapeToFile) acSaveShapeToFile->setEnabled(s == 1);
  if (acLoadFromFile) acLoadFromFile->setVisible(s == 1 && dynamic_cast<TdtpCropBitmap*>(Document.FocusedShape()));
  if (sAdvanced1) sAdvanced1->setVisible(s > 0);
  if (mniEfekty)
    for (QAction* entry : mniEfekty->actions()) entry->setEnabled(s == 1);
  if (FLastShapeAction && acShape) {
    acShape->setToolTip(FLastShapeAction->toolTip());
    SetImageIndex(acShape, ImageIndex(FLastShapeAction));
    if (slmen4) slmen4->setIcon(FLastShapeAction->icon());
  }

  // ---- the page commands, the page tabs and the page list's captions
  UpdatePageActionStates();
}

void TfrmMain::RefreshMainWindow() {
  RefreshTitle();
  UpdateActionStates();
  RefreshSettingsControls();
}

void TfrmMain::pmPopupEditPopup() {
  UpdateActionStates();
  // The background is neither cut nor copied from its own menu.
  if (const TdtpShape* focused = Document.FocusedShape(); focused && focused->Name() == "BackGr") {
    acCut->setEnabled(false);
    acCopy->setEnabled(false);
  }
}

void TfrmMain::ApplicationEventsActivate() { acPaste->setEnabled(PasteAvailable()); }

bool TfrmMain::FormKeyPress(int key, Qt::KeyboardModifiers modifiers) {
  // Esc stops a listing or a search of the library panel.
  LibraryKeyPress(key);
  // The background is neither copied nor pasted over from the keyboard.
  if ((key != Qt::Key_C && key != Qt::Key_V) || (modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return true;
  const TdtpShape* focused = Document.FocusedShape();
  return !(Document.SelectedCount() > 0 && focused && focused->Name() == "BackGr");
}

void TfrmMain::TranslateCommands(bool atStart) {
  for (const TCaptionCopy& c : kCaptionCopies) {
    QObject* target = findChild<QObject*>(c.target);
    QObject* source = findChild<QObject*>(c.source);
    if (!target || !source) continue;
    const QString caption = CaptionOf(source);
    if (QLatin1String(c.property) == QLatin1String("Hint")) SetHint(target, HintOfCaption(caption));
    else SetCaption(target, caption);
  }
  const int language = LanguageManager.ActiveIdentifier();
  acHelpContents->setVisible(language != kHiddenHelpLanguage);
  // At start every language gets the English page's mark; a change to the language
  // whose page is its own drops it.
  const QString caption = mniHelp1->title();
  acHelpContents->setText(!atStart && language == kOwnHelpLanguage ? caption : caption + " (english)");
  TranslatePrintCommands();
}

void TfrmMain::SizeToolBar() {
  if (!ToolBar1) return;
  const bool small = height() <= 750 || width() <= 1020;
  const int image = small ? 20 : 24;
  ToolBar1->setIconSize(QSize(image, image));
  ToolBar1->setFixedHeight(small ? 37 : 47);
  for (QToolButton* button : ToolBar1->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    if (!LinkedAction(button)) continue;  // the bar's own extension button keeps its size
    button->setIconSize(QSize(image, image));
    button->setFixedSize(small ? 37 : 48, small ? 28 : 38);
  }
}

}  // namespace orv
