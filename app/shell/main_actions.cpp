// The main window's editing, view, tool and help commands: made once from the command
// table with their menus, the popup menu and the tool bar; enabled, checked and shown
// from the document after every change; the texts copied from translated controls; the
// keys handed to the window before its controls see them.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/common/action_images.h"
#include "app/common/action_link.h"
#include "app/index/index_controller.h"
#include "app/layers/layers_controller.h"
#include "app/library/library_controller.h"
#include "app/pages/pages_controller.h"
#include "app/shell/edit_commands.h"
#include "app/shell/settings_tab.h"
#include "effects/colour_effects.h"
#include "engine/edit/z_order.h"
#include "engine/handles.h"
#include "panels/histogram_dialog.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_popup_menu.h"
#include "shapes/bitmap_shape.h"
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
  TCommandsHelper(IShellHost& shell, QMenu* menu) : QObject(&shell.Window()), Shell(shell), Popup(menu) {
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
          Shell.UpdateActionStates();
        },
        Qt::QueuedConnection);
  }

  IShellHost& Shell;
  TEditPopupMenu Popup;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &Shell.Window()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!Shell.WindowKeyPress(key->key(), key->modifiers())) {
      // Swallowed: claimed before any shortcut sees it, then not delivered.
      event->accept();
      return true;
    }
    // While a text is edited on the page its keys are the editor's, not the commands'.
    if (event->type() == QEvent::ShortcutOverride && widget == Shell.DocumentWidget() && Shell.Document().MouseState() == msEditing)
      event->accept();
    return false;
  }

private:
  bool FPending = false;
};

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

TEditCommands::TEditCommands(IShellHost& shell, TSettingsTab& settingsTab, TPaperController& paper,
                             TPagesController& pages, TLayersController& layers, TIndexController& index,
                             TToolbarsController& toolbars, TLibraryController& library)
    : TController(shell, "EditCommands"), SettingsTab(settingsTab), Paper(paper), Pages(pages), Layers(layers),
      Index(index), Toolbars(toolbars), Library(library) {}

TEditCommands::~TEditCommands() = default;

QAction* TEditCommands::Action(std::string_view name) const { return FTable ? FTable->Action(name) : nullptr; }

void TEditCommands::BuildCommands() {
  FTable = std::make_unique<TCommandTable>(Window());
  ConnectEditCommands();
  ConnectViewCommands();
  ConnectToolCommands();
  BuildMenus();
  BuildPopupMenu();
  BuildMainToolBar();
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) Action("acPaste")->setEnabled(PasteAvailable());
  });
}

// Each command brings the others' states up to date once it has run.
void TEditCommands::OnCommand(std::string_view name, std::function<void()> handler) {
  connect(Action(name), &QAction::triggered, this, [this, handler = std::move(handler)] {
    handler();
    UpdateActionStates();
  });
}

void TEditCommands::ConnectEditCommands() {
  OnCommand("acUndo", [this] { Document.Undo(); });
  OnCommand("acRedo", [this] { Document.Redo(); });
  OnCommand("acCut", [this] { Document.Cut(); });
  OnCommand("acCopy", [this] { Document.Copy(); });
  OnCommand("acPaste", [this] { acPasteExecute(); });
  // Pages are deleted from the page list; everywhere else the command deletes shapes.
  OnCommand("acDelete", [this, acShapeDelete = Action("acShapeDelete")] {
    if (Pages.PageListHasFocus()) Pages.DeletePagesConfirmed(Pages.ChosenPages());
    else acShapeDelete->trigger();
  });
  OnCommand("acShapeDelete", [this] {
    DeleteShapesConfirmed();
    RefreshMainWindow();
  });
  OnCommand("acSelectAllShape", [this] { Document.SelectAll(); });
  OnCommand("acGroup", [this] { Document.GroupSelection(); });
  OnCommand("acUngroup", [this] { Document.UngroupSelection(); });
  OnCommand("acMoveBack", [this] { MoveSelectionBackward(Document); });
  OnCommand("acMoveFwd", [this] { MoveSelectionForward(Document); });
  OnCommand("acMoveToBg", [this] { acMoveToBgExecute(); });
  OnCommand("acMoveToFg", [this] { acMoveToFgExecute(); });
  // The Layers rows stand for shapes by index: the commands that change the page's list
  // make them again once they are done.
  for (const char* name : {"acUndo", "acRedo", "acShapeDelete", "acGroup", "acUngroup", "acMoveBack", "acMoveFwd",
                           "acMoveToBg", "acMoveToFg"})
    connect(Action(name), &QAction::triggered, this, [this] { Layers.LayersAfterCommand(); });
}

void TEditCommands::ConnectViewCommands() {
  for (const char* name : {"acAlignLft", "acAlignRgt", "acAlignTop", "acAlignBtm"})
    OnCommand(name, [this, a = Action(name)] { AlignExecute(a); });
  OnCommand("acAlignCtr", [this] { acAlignCtrExecute(); });
  OnCommand("acAlignMid", [this] { acAlignMidExecute(); });
  OnCommand("acAlign", [this, acAlignLft = Action("acAlignLft")] { (FLastAlignAction ? FLastAlignAction : acAlignLft)->trigger(); });
  OnCommand("acFitToPage", [this] { acFitToPageExecute(); });
  OnCommand("acZoomPlus", [this] { Document.ZoomIn(); });
  OnCommand("acZoomMinus", [this] { Document.ZoomOut(); });
  OnCommand("acZoomPage", [this] {
    Document.ZoomToFit();
    Document.Invalidate();
    FadeDocumentIn();
  });
  OnCommand("acZoomWidth", [this] { acZoomWidthExecute(); });
  OnCommand("acStyleLayout", [this] { Document.SetViewStyle(vsPrintLayout); });
  OnCommand("acStyleNormal", [this] { Document.SetViewStyle(vsNormal); });
  OnCommand("acRulers", [this] { Shell.LayoutDocument(); });
  OnCommand("acMargin", [this] { Document.SetShowMargins(!Document.ShowMargins()); });
  OnCommand("acHelpersNone", [this] { Document.SetHelperMethod(hmNone); });
  OnCommand("acHelpersDots", [this] { Document.SetHelperMethod(hmDots); });
  OnCommand("acHelpersPattern", [this] { Document.SetHelperMethod(hmPattern); });
  OnCommand("acHelpersGrid", [this, acHelpersGrid = Action("acHelpersGrid")] {
    Document.SetHelperMethod(acHelpersGrid->isChecked() ? hmGrid : hmNone);
    Settings().ShowGrid = acHelpersGrid->isChecked();
  });
  OnCommand("acSnapToGrid", [this] {
    Document.SetSnapToGrid(!Document.SnapToGrid());
    Settings().SnapGrid = Document.SnapToGrid();
  });
  OnCommand("acStepRotation", [this] { Document.SetStepAngle(Document.StepAngle() != 0 ? 0 : 5); });
  const std::pair<const char*, TdtpHZScrollingType> zones[] = {
    {"acHotZoneNever", hzsNoScroll}, {"acHotZoneAlways", hzsAlways}, {"acHotZoneMouseDown", hzsWhenMouseDown}};
  for (const auto& [name, zone] : zones)
    OnCommand(name, [this, zone = zone] {
      if (!Shell.UpdatingFrames()) Document.SetHotZoneScrolling(zone);
    });
  OnCommand("acHandlesWK", [this, acHandlesWK = Action("acHandlesWK")] {
    Document.SetHandlePainter(acHandlesWK->isChecked() ? hpW2K3Handle : hpStippleHandle);
  });
}

void TEditCommands::ConnectToolCommands() {
  OnCommand("acViewEditpane", [this] { Shell.SidePanel()->setVisible(Shell.SidePanel()->isHidden()); });
  OnCommand("acViewToolBar", [] {});
  OnCommand("acToolAutoLevels", [this] {
    if (auto* shape = dynamic_cast<TdtpEffectShape*>(Document.FocusedShape())) AutoLevels(shape);
  });
  // The histogram of the focused shape: a modal dialog of no owner, freed when closed.
  OnCommand("acToolHistogram", [this] {
    TdtpShape* focused = Document.FocusedShape();
    if (!focused) return;
    TfmHistogram dialog(&Shell.PanelHost());
    dialog.AnalyzeShape(focused);
    dialog.exec();
  });
  connect(Action("acHelpContents"), &QAction::triggered, this, &TEditCommands::acHelpContentsExecute);
  connect(Action("acAbout"), &QAction::triggered, this, &TEditCommands::acAboutExecute);
}

void TEditCommands::BuildMenus() {
  QMenuBar* bar = menuBar();
  QMenu* edit = NewMenu(bar, "mniEdit1", "&Edit");
  for (const char* name : {"acUndo", "acRedo"}) FTable->AddMenuItem(edit, name);
  edit->addSeparator();
  for (const char* name : {"acCut", "acCopy", "acPaste", "acDelete"}) FTable->AddMenuItem(edit, name);
  edit->addSeparator();
  FTable->AddMenuItem(edit, "acSelectAllShape");

  QMenu* shape = NewMenu(bar, "mniShape1", "&Shape");
  FTable->AddMenuItem(shape, "acShapeDelete");
  shape->addSeparator();
  for (const char* name : {"acGroup", "acUngroup"}) FTable->AddMenuItem(shape, name);
  shape->addSeparator();
  for (const char* name : {"acMoveBack", "acMoveFwd", "acMoveToBg", "acMoveToFg"}) FTable->AddMenuItem(shape, name);
  shape->addSeparator();
  mniShapeAlign = NewMenu(shape, "mniAlign2", "Align");
  FTable->AddActions(mniShapeAlign, {"acAlignLft", "acAlignCtr", "acAlignRgt", "acAlignTop", "acAlignMid", "acAlignBtm"});
  shape->addMenu(mniShapeAlign);
  FTable->AddMenuItem(shape, "acFitToPage");

  QMenu* view = NewMenu(bar, "mniView1", "&View");
  for (const char* name : {"acZoomPlus", "acZoomMinus", "acZoomPage", "acZoomWidth"}) FTable->AddMenuItem(view, name);
  view->addSeparator();
  FTable->AddActions(view, {"acStyleLayout", "acStyleNormal", "", "acRulers", "acMargin", "", "acHelpersNone",
                            "acHelpersDots", "acHelpersPattern", "acHelpersGrid", "acSnapToGrid", "acStepRotation"});
  view->addSeparator();
  QMenu* zonesMenu = NewMenu(view, "mniHotZone1", "Hot-zone scrolling");
  FTable->AddActions(zonesMenu, {"acHotZoneNever", "acHotZoneAlways", "acHotZoneMouseDown"});
  view->addMenu(zonesMenu);
  FTable->AddActions(view, {"acHandlesWK", "", "acViewEditpane", "acViewToolBar"});

  QMenu* tools = NewMenu(bar, "mniTools1", "&Tools");
  FTable->AddActions(tools, {"acToolAutoLevels", "acToolHistogram"});
  Index.BuildIndexCommands(tools);

  // Templates and Check for updates go before the separator (the libraries', the
  // welcome's).
  mniHelp = NewMenu(bar, "mniHelp1", "&Help");
  FTable->AddActions(mniHelp, {"acHelpContents", "", "acAbout"});

  for (QMenu* menu : {edit, shape, view, tools, mniHelp}) {
    bar->addMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &TEditCommands::UpdateActionStates);
  }
}

// The popup menu of the document.
void TEditCommands::BuildPopupMenu() {
  pmPopupEdit = NewMenu(&Window(), "pmPopupEdit", "");
  FTable->AddActions(pmPopupEdit, {"acCut", "acCopy", "acPaste", "acDelete", ""});
  mniLockShape1 = pmPopupEdit->addAction("Lock");
  mniLockShape1->setObjectName("mniLockShape1");
  mniUnlockShape1 = pmPopupEdit->addAction("Unlock");
  mniUnlockShape1->setObjectName("mniUnlockShape1");
  connect(mniLockShape1, &QAction::triggered, this, &TEditCommands::mniLockShape1Click);
  connect(mniUnlockShape1, &QAction::triggered, this, &TEditCommands::mniUnlockShape1Click);
  FTable->AddActions(pmPopupEdit, {"", "acGroup", "acUngroup", "", "acMoveBack", "acMoveFwd", "acMoveToBg",
                                   "acMoveToFg", ""});
  mniPopupAlign = NewMenu(pmPopupEdit, "mniAlign3", "Align");
  FTable->AddActions(mniPopupAlign, {"acAlignLft", "acAlignCtr", "acAlignRgt", "acAlignTop", "acAlignMid", "acAlignBtm"});
  pmPopupEdit->addMenu(mniPopupAlign);
  FTable->AddActions(pmPopupEdit, {"acFitToPage", "", "acSelectAllShape"});
  connect(pmPopupEdit, &QMenu::aboutToShow, this, &TEditCommands::pmPopupEditPopup);
  auto* helper = new TCommandsHelper(Shell, pmPopupEdit);
  helper->Popup.OnOpening = [this](TPoint screenPos) { FMousePoint = Document.ScreenToClient(screenPos); };
  Document.SetPopupMenu(&helper->Popup);
  // The commands follow the selection and every change of the page.
  Document.OnSelectionChanged = [helper](TdtpDocument*) { helper->RefreshSoon(); };
  Document.OnShapeChanged = [helper](TdtpDocument*, TdtpShape*) { helper->RefreshSoon(); };
  Document.OnShapeListChanged = [helper](TdtpDocument*) { helper->RefreshSoon(); };
}

void TEditCommands::BuildMainToolBar() {
  MainToolBar = new QToolBar(&Window());
  MainToolBar->setObjectName("ToolBar1");
  MainToolBar->setMovable(false);
  MainToolBar->setFloatable(false);
  MainToolBar->toggleViewAction()->setVisible(false);
  Window().addToolBar(Qt::TopToolBarArea, MainToolBar);
  // Saving is the project commands'; its button is bound to their action when it exists.
  if (QAction* save = Shell.Action("acFileSave")) {
    if (save->icon().isNull()) SetImageIndex(save, aiSave);
    MainToolBar->addWidget(TActionLink::Button(MainToolBar, save, "ToolButton1"));
    MainToolBar->addSeparator();
  }
  btnDeleteShape = TActionLink::Button(MainToolBar, Action("acShapeDelete"), "ToolButton9");
  btnUndo = TActionLink::Button(MainToolBar, Action("acUndo"), "ToolButton5");
  btnRedo = TActionLink::Button(MainToolBar, Action("acRedo"), "ToolButton6");
  btnAlign = TActionLink::Button(MainToolBar, Action("acAlign"), "ToolButton20");
  btnZoomOut = TActionLink::Button(MainToolBar, Action("acZoomMinus"), "ToolButton13");
  btnZoomIn = TActionLink::Button(MainToolBar, Action("acZoomPlus"), "ToolButton14");
  MainToolBar->addWidget(btnDeleteShape);
  MainToolBar->addSeparator();
  MainToolBar->addWidget(btnUndo);
  MainToolBar->addWidget(btnRedo);
  MainToolBar->addSeparator();
  MainToolBar->addWidget(btnAlign);
  MainToolBar->addSeparator();
  MainToolBar->addWidget(btnZoomOut);
  MainToolBar->addWidget(btnZoomIn);
  SizeToolBar();
}

void TEditCommands::Refresh() {
  const int s = Document.SelectedCount();
  FTable->Update({Document, PasteAvailable(), Pages.PageListHasFocus() && !Pages.ChosenPages().empty(),
                  !Shell.SidePanel()->isHidden()});
  mniLockShape1->setEnabled(s == 1);
  // Save while there is something to save, and never from the photo browser.
  if (QAction* save = Shell.Action("acFileSave")) save->setEnabled(Document.Modified() && !Library.BrowserMode());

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
    QAction* acAlign = Action("acAlign");
    SetImageIndex(acAlign, ImageIndex(FLastAlignAction));
    acAlign->setToolTip(FLastAlignAction->toolTip());
  }
}

void TEditCommands::pmPopupEditPopup() {
  UpdateActionStates();
  // The background is neither cut nor copied from its own menu.
  if (const TdtpShape* focused = Document.FocusedShape(); focused && IsBackground(*focused)) {
    Action("acCut")->setEnabled(false);
    Action("acCopy")->setEnabled(false);
  }
}

void TEditCommands::TranslateCommands(bool atStart) {
  for (const TCaptionCopy& c : kCaptionCopies) {
    QObject* target = Window().findChild<QObject*>(c.target);
    QObject* source = Window().findChild<QObject*>(c.source);
    if (!target || !source) continue;
    const QString caption = CaptionOf(source);
    if (QLatin1String(c.property) == QLatin1String("Hint")) SetHint(target, HintOfCaption(caption));
    else SetCaption(target, caption);
  }
  const int language = LanguageManager.ActiveIdentifier();
  QAction* acHelpContents = Action("acHelpContents");
  acHelpContents->setVisible(language != kHiddenHelpLanguage);
  // At start every language gets the English page's mark; a change to the language
  // whose page is its own drops it.
  const QString caption = mniHelp->title();
  acHelpContents->setText(!atStart && language == kOwnHelpLanguage ? caption : caption + " (english)");
}

void TEditCommands::SizeToolBar() {
  if (!MainToolBar) return;
  const bool small = Window().height() <= 750 || Window().width() <= 1020;
  const int image = small ? 20 : 24;
  MainToolBar->setIconSize(QSize(image, image));
  MainToolBar->setFixedHeight(small ? 37 : 47);
  for (QToolButton* button : MainToolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    if (!LinkedAction(button)) continue;  // the bar's own extension button keeps its size
    button->setIconSize(QSize(image, image));
    button->setFixedSize(small ? 37 : 48, small ? 28 : 38);
  }
}

}  // namespace orv
