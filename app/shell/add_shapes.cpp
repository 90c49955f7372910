// The add commands: one per kind of shape, each building its shape with the kind's
// defaults and arming its placement (by a drag or at the next click); the two
// backgrounds that go under everything; the swap of two photos' pictures. Reached from
// the Insert menu, the Add button's menu and the side panel's Add buttons.
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/common/action_images.h"
#include "app/common/action_link.h"
#include "app/common/message_dialog.h"
#include "app/common/qt_helpers.h"
#include "app/library/library_drops.h"
#include "app/shell/add_shapes.h"
#include "app/shell/edit_commands.h"
#include "app/shell/status_bar.h"
#include "engine/brackets.h"
#include "engine/edit/z_order.h"
#include "engine/page.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/shape_roles.h"
#include "panels/frames/default_polygon_style.h"
#include "panels/frames/text_default_style.h"
#include "platform/rtl/scope.h"
#include "platform/ui/picture_dialogs.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "shapes/freehand_shape.h"
#include "shapes/line_shape.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/projective_text.h"
#include "shapes/text_shape.h"

namespace orv {

namespace {

// The window owns the action and also has it in its own action list, so a shortcut given to it
// works even when no menu or button shows it.
QAction* AddAction(QWidget* main, const char* name, const char* caption) {
  auto* action = new QAction(caption, main);
  action->setObjectName(name);
  main->addAction(action);
  return action;
}

// The menu refers to the actions and does not copy them: one QAction can sit in several menus, and
// a change of its caption, icon or enabled state shows in all of them. The parent owns the menu,
// but a menu bar shows it only once it is inserted there.
QMenu* AddMenu(QWidget* parent, const char* name, const char* title, const QList<QAction*>& actions) {
  auto* menu = new QMenu(title, parent);
  menu->setObjectName(name);
  menu->addActions(actions);
  return menu;
}

// Runs a handler after each resize of the watched widget.
class TResizeWatch : public QObject {
public:
  TResizeWatch(QObject* parent, std::function<void()> onResize) : QObject(parent), FOnResize(std::move(onResize)) {}

protected:
  // Qt sends the resize event when the widget already has its new geometry, so the handler can
  // read the new size. False lets the event go on to the widget itself.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) FOnResize();
    return false;
  }

private:
  std::function<void()> FOnResize;
};

// With a menu the button is split: its main part emits clicked, for the command connected by the
// caller, and its arrow opens the menu. With nullptr it is a plain button.
QToolButton* SideButton(QWidget* parent, const char* name, const char* caption, QMenu* menu) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumWidth(60);
  if (menu) {
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  return button;
}

// The picture the user picks in the open dialog, starting in folder; empty when
// cancelled, when no dialog can be shown, or when the file is not there.
QString ChoosePicture(const QString& folder) {
  const std::unique_ptr<IPictureOpenDialog> dialog = PictureDialogs().CreatePictureOpenDialog();
  if (!dialog) return {};
  const std::optional<std::string> chosen = dialog->Execute(folder.toStdString());
  if (!chosen) return {};
  const QString file = QString::fromStdString(*chosen);
  return QFileInfo::exists(file) ? file : QString();
}

// Takes the shape over and hands it back under its own type, so that a caller can go on setting
// what must differ from the default style before it turns the pointer into a TdtpShape.
template <class T> std::unique_ptr<T> PolygonStyled(std::unique_ptr<T> shape) {
  ApplyDefaultPolygonStyle(shape.get());
  return shape;
}

template <class T> std::unique_ptr<T> TextStyled(std::unique_ptr<T> shape) {
  ApplyDefaultTextStyle(shape.get());
  return shape;
}

template <class T> std::unique_ptr<T> WithText(const QString& text) {
  auto shape = std::make_unique<T>();
  shape->SetText(text.toStdU16String());
  return shape;
}

}  // namespace

TShapeCommands::TShapeCommands(IShellHost& shell, TEditCommands& edit) : TController(shell, "ShapeCommands"), Edit(edit) {}

// The order matters: the connections and the menus use the actions, the Add button needs
// pmShapeAdd, and the side panel needs the pmInsert menus.
void TShapeCommands::BuildAddCommands() {
  BuildAddActions();
  ConnectTextCommands();
  ConnectFigureCommands();
  ConnectOtherCommands();
  BuildInsertMenus();
  BuildAddButton();
  BuildAddPanel();
}

void TShapeCommands::BuildAddActions() {
  acShapeAddPolygonText = AddAction(&Window(), "acShapeAddPolygonText", "Add Text");
  acShapeAddCurvedText = AddAction(&Window(), "acShapeAddCurvedText", "Add Curved Text");
  acShapeAddWavyText = AddAction(&Window(), "acShapeAddWavyText", "Add Wavy Text");
  acShapeAddProjectiveText = AddAction(&Window(), "acShapeAddProjectiveText", "Add Projective Text");
  acShapeAddText = AddAction(&Window(), "acShapeAddText", "Add Text Shape");
  acShapeAddMemo = AddAction(&Window(), "acShapeAddMemo", "Add Memo Shape");
  acShapeAddPolyline = AddAction(&Window(), "acShapeAddPolyline", "Add Polyline");
  acShapeAddFreehand = AddAction(&Window(), "acShapeAddFreehand", "Add Freehand");
  acShapeAddLine = AddAction(&Window(), "acShapeAddLine", "Add Line Shape");
  acShapeAddEllipse = AddAction(&Window(), "acShapeAddEllipse", "Add Ellipse");
  acShapeAddRectangle = AddAction(&Window(), "acShapeAddRectangle", "Add Rectangle");
  acShapeAddTriangle = AddAction(&Window(), "acShapeAddTriangle", "Add Triangle");
  acShapeAddRoundRect = AddAction(&Window(), "acShapeAddRoundRect", "Add Rounded Rectangle");
  acShapeAddStar = AddAction(&Window(), "acShapeAddStar", "Add Star");
  acShapeAddBitmap = AddAction(&Window(), "acShapeAddBitmap", "Add Image");
  acShapeAddMeta = AddAction(&Window(), "acShapeAddMeta", "Add Metafile");
  acShapeAddCropBitmap = AddAction(&Window(), "acShapeAddCropBitmap", "Add Crop Bitmap");
  acshapeaddbackground = AddAction(&Window(), "acshapeaddbackground", "Back ground");
  acAddColorBackground = AddAction(&Window(), "acAddColorBackground", "Color");
  acSwapImage = AddAction(&Window(), "acSwapImage", "Swap Image");
  // Carries the rectangle's caption because it adds a rectangle until one of the five figures has
  // been used.
  acShape = AddAction(&Window(), "acShape", "Add Rectangle");
  // "Add Image" covers metafiles: this one has no command of its own.
  acShapeAddMeta->setEnabled(false);

}

// Each add command marks the next focus change, which then shows the Shape tab.
void TShapeCommands::AddCommand(QAction* action, std::function<std::unique_ptr<TdtpShape>()> make, bool byDrag) {
  // The maker runs at each trigger, so every use gets a new shape with the defaults of that
  // moment. The document becomes the shape's owner while it waits for the drag (byDrag true) or
  // the click (false).
  connect(action, &QAction::triggered, this, [this, make = std::move(make), byDrag] {
    FJustAdded = true;
    std::unique_ptr<TdtpShape> shape = make();
    if (byDrag) Document.InsertShapeByDrag(std::move(shape));
    else Document.InsertShapeAtClick(std::move(shape));
  });
}

// The five figures: the shape button repeats the last of them.
void TShapeCommands::AddFigure(QAction* action, std::function<std::unique_ptr<TdtpShape>()> make) {
  // Qt calls slots in the order they were connected, so the placement is armed first and the
  // figure is remembered after it. The action is remembered, not the shape, which already belongs
  // to the document.
  AddCommand(action, std::move(make), true);
  connect(action, &QAction::triggered, this, [this, action] {
    FLastShapeAction = action;
    UpdateActionStates();
  });
}

// The makers capture this and not the text itself, so a change of FDefaultText or FDefaultMemoText
// counts from the next shape on. All six are placed at a click, not by a drag.
void TShapeCommands::ConnectTextCommands() {
  AddCommand(acShapeAddPolygonText, [this] {
    auto shape = WithText<TdtpCurvedText>(FDefaultText);
    // Plain text is the curved text class with an angle of 0; the curved command differs from it
    // just by its starting angle of 10.
    shape->SetCurveAngle(0);
    return std::unique_ptr<TdtpShape>(TextStyled(std::move(shape)));
  }, false);
  AddCommand(acShapeAddCurvedText, [this] {
    auto shape = WithText<TdtpCurvedText>(FDefaultText);
    shape->SetCurveAngle(10);
    return std::unique_ptr<TdtpShape>(TextStyled(std::move(shape)));
  }, false);
  AddCommand(acShapeAddWavyText, [this] {
    auto shape = WithText<TdtpWavyText>(FDefaultText);
    shape->WaveX().SetWaveLength(20);
    shape->WaveX().SetAmplitude(2);
    return std::unique_ptr<TdtpShape>(TextStyled(std::move(shape)));
  }, false);
  AddCommand(acShapeAddProjectiveText, [this] {
    auto shape = TextStyled(WithText<TdtpProjectiveText>(FDefaultText));
    // After the style, which would give it the text frames' size.
    shape->SetFontSizePt(24);
    shape->SetDocHeight(20);
    shape->SetDocWidth(90);
    return std::unique_ptr<TdtpShape>(std::move(shape));
  }, false);
  AddCommand(acShapeAddText, [this] {
    auto shape = WithText<TdtpTextShape>(FDefaultText);
    shape->SetShowHint(true);
    return std::unique_ptr<TdtpShape>(TextStyled(std::move(shape)));
  }, false);
  AddCommand(acShapeAddMemo, [this] {
    auto shape = WithText<TdtpPolygonMemo>(FDefaultMemoText);
    shape->SetShowHint(true);
    return std::unique_ptr<TdtpShape>(TextStyled(std::move(shape)));
  }, false);
}

void TShapeCommands::ConnectFigureCommands() {
  AddCommand(acShapeAddPolyline, [] {
    return std::unique_ptr<TdtpShape>(PolygonStyled(std::make_unique<TdtpPolygonShape>()));
  }, false);
  AddCommand(acShapeAddFreehand, [this] {
    auto shape = PolygonStyled(std::make_unique<TdtpFreehandShape>());
    // Comes after the style, so that the drawn line stays unfilled whatever fill the default style
    // has. The key hints set below stay in the status bar until DocumentShapeEditClosed, or
    // DocumentShapeInsertClosed without a shape, clears them.
    shape->SetUseFill(false);
    shape->SetCapturing(true);
    SetStatusText("[Enter] = Terminate, [Space] = Close + Terminate, [Esc] = Cancel");
    return std::unique_ptr<TdtpShape>(std::move(shape));
  }, false);
  // Goes through AddCommand and not AddFigure, so the shape button never repeats a line; it also
  // gets no default polygon style.
  AddCommand(acShapeAddLine, [] { return std::unique_ptr<TdtpShape>(std::make_unique<TdtpLineShape>()); }, true);
  AddFigure(acShapeAddEllipse, [] {
    return std::unique_ptr<TdtpShape>(PolygonStyled(std::make_unique<TdtpEllipseShape>()));
  });
  AddFigure(acShapeAddRectangle, [] {
    return std::unique_ptr<TdtpShape>(PolygonStyled(std::make_unique<TdtpRectangleShape>()));
  });
  AddFigure(acShapeAddTriangle, [] {
    return std::unique_ptr<TdtpShape>(PolygonStyled(std::make_unique<TdtpTriangleShape>()));
  });
  AddFigure(acShapeAddRoundRect, [] {
    auto shape = std::make_unique<TdtpRoundRectShape>();
    shape->SetCornerWidth(3);
    shape->SetCornerHeight(3);
    return std::unique_ptr<TdtpShape>(PolygonStyled(std::move(shape)));
  });
  AddFigure(acShapeAddStar, [] {
    auto shape = std::make_unique<TdtpStarShape>();
    // A square: the aspect locks at 1, so the dragged rectangle gives its shorter side.
    shape->SetDocWidth(1);
    shape->SetDocHeight(1);
    shape->SetPreserveAspect(true);
    shape->SetUseOutline(false);
    return std::unique_ptr<TdtpShape>(PolygonStyled(std::move(shape)));
  });
}

void TShapeCommands::ConnectOtherCommands() {
  connect(acShapeAddBitmap, &QAction::triggered, this, &TShapeCommands::acShapeAddBitmapExecute);
  connect(acshapeaddbackground, &QAction::triggered, this, &TShapeCommands::acshapeaddbackgroundExecute);
  connect(acAddColorBackground, &QAction::triggered, this, &TShapeCommands::acAddColorBackgroundExecute);
  connect(acSwapImage, &QAction::triggered, this, &TShapeCommands::acSwapImageExecute);
  // Triggers the remembered action instead of making a shape, so all that is connected to that
  // action runs, as if the user had chosen it. Before the first figure the rectangle stands in.
  connect(acShape, &QAction::triggered, this, [this] { (FLastShapeAction ? FLastShapeAction : acShapeAddRectangle)->trigger(); });

  // Each of these holds one handler, so an assignment here takes the place of whatever was set
  // before.
  Document.OnShapeInsertClosed = [this](TdtpDocument*, TdtpShape* shape) { DocumentShapeInsertClosed(shape); };
  Document.OnShapeEditClosed = [this](TdtpDocument*, TdtpShape* shape) { DocumentShapeEditClosed(shape); };
}

void TShapeCommands::BuildInsertMenus() {
  const QList<QAction*> texts = {acShapeAddPolygonText, acShapeAddCurvedText, acShapeAddWavyText,
                                 acShapeAddProjectiveText, acShapeAddText, acShapeAddMemo};
  const QList<QAction*> images = {acShapeAddBitmap, acShapeAddMeta};
  const QList<QAction*> figures = {acShapeAddEllipse, acShapeAddRectangle, acShapeAddTriangle, acShapeAddRoundRect,
                                   acShapeAddStar, acShapeAddPolyline, acShapeAddFreehand, acShapeAddLine};
  const QList<QAction*> backgrounds = {acshapeaddbackground, acAddColorBackground};
  mniInsert = AddMenu(menuBar(), "mniInsert1", "&Insert", texts);
  mniInsert->addSeparator();
  mniInsert->addActions(images);
  mniInsert->addSeparator();
  mniInsert->addActions(figures);
  mniInsert->addSeparator();
  mniInsert->addActions(backgrounds);
  mniInsert->addSeparator();
  mniInsert->addAction(acSwapImage);
  // The states are brought up to date just before the menu shows, since the selection may have
  // changed since it was last open.
  connect(mniInsert, &QMenu::aboutToShow, this, &TShapeCommands::UpdateActionStates);
  // After Edit and Shape, before View.
  const QList<QAction*> bar = menuBar()->actions();
  // Stays nullptr when the bar has no mniView1, and insertMenu then puts the menu at the end. The
  // View menu must therefore be in the bar before this runs.
  QAction* before = nullptr;
  for (QAction* a : bar)
    if (a->menu() && a->menu()->objectName() == "mniView1") before = a;
  menuBar()->insertMenu(before, mniInsert);

  // The Add button's menu repeats the groups of the Insert menu but leaves out the picture swap,
  // which adds nothing to the page.
  pmShapeAdd = AddMenu(&Window(), "pmShapeAdd", "", texts);
  pmShapeAdd->addSeparator();
  pmShapeAdd->addActions(images);
  pmShapeAdd->addSeparator();
  pmShapeAdd->addActions(figures);
  pmShapeAdd->addSeparator();
  pmShapeAdd->addActions(backgrounds);
  pmInsertText = AddMenu(&Window(), "pmInsertText", "", texts);
  pmInsertImage = AddMenu(&Window(), "pmInsertImage", "", images);
  // The line is missing from this list because the side panel has a button of its own for it.
  pmInsertShape = AddMenu(&Window(), "pmInsertShape", "",
                          {acShapeAddEllipse, acShapeAddRectangle, acShapeAddTriangle, acShapeAddRoundRect,
                           acShapeAddStar, acShapeAddPolyline, acShapeAddFreehand});
  pmInsertBackground = AddMenu(&Window(), "pmInsertBackground", "", backgrounds);
}

// The Add button on the main tool bar: its menu, not a command.
void TShapeCommands::BuildAddButton() {
  // The bar belongs to the edit commands, which must have built it before this runs.
  QToolBar* bar = Edit.MainToolBar;
  tbAdd = new QToolButton(bar);
  tbAdd->setObjectName("tbAdd");
  tbAdd->setText("Add");
  tbAdd->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbAdd->setMenu(pmShapeAdd);
  // The button has no action of its own, so a press opens the menu at once, without the split
  // arrow of the side buttons.
  tbAdd->setPopupMode(QToolButton::InstantPopup);
  bar->addSeparator();
  bar->addWidget(tbAdd);
}

// The side panel's Add buttons, under the edit tabs.
void TShapeCommands::BuildAddPanel() {
  AddPanel = new QWidget(Window().centralWidget());
  AddPanel->setObjectName("Panel5");
  btnAddText = SideButton(AddPanel, "slmen1", "Text", pmInsertText);
  btnAddMemo = SideButton(AddPanel, "slmen2", "Memo", nullptr);
  btnAddImage = SideButton(AddPanel, "slmen3", "Image", pmInsertImage);
  btnAddShape = SideButton(AddPanel, "slmen4", "Shape", pmInsertShape);
  btnAddLine = SideButton(AddPanel, "slmen5", "Line", nullptr);
  btnAddBackground = SideButton(AddPanel, "slmen6", "Background", pmInsertBackground);
  // A click on a split button runs the kind's usual command, here plain text, and the arrow offers
  // the others. The shape button is the exception: it goes through acShape and so repeats the last
  // figure.
  connect(btnAddText, &QToolButton::clicked, acShapeAddPolygonText, &QAction::trigger);
  connect(btnAddMemo, &QToolButton::clicked, acShapeAddMemo, &QAction::trigger);
  connect(btnAddImage, &QToolButton::clicked, acShapeAddBitmap, &QAction::trigger);
  connect(btnAddShape, &QToolButton::clicked, acShape, &QAction::trigger);
  connect(btnAddLine, &QToolButton::clicked, acShapeAddLine, &QAction::trigger);
  connect(btnAddBackground, &QToolButton::clicked, acshapeaddbackground, &QAction::trigger);
  auto* lines = new QVBoxLayout(AddPanel);
  lines->setContentsMargins(2, 2, 2, 2);
  lines->setSpacing(2);
  // The panel's title, which the Insert menu and the Add button's hint copy, and the
  // colour background's caption, which its command copies.
  auto* title = new QLabel("Insert", AddPanel);
  title->setObjectName("sLabel1");
  lines->addWidget(title);
  auto* colour = new QLabel("Color", AddPanel);
  colour->setObjectName("Label15");
  // Serves as a holder of the caption alone: it is hidden and never put in the layout.
  colour->hide();
  for (QToolButton* b : {btnAddText, btnAddMemo, btnAddImage, btnAddShape, btnAddLine, btnAddBackground})
    lines->addWidget(b);
  // Takes the spare height, so the title and buttons stay together at the top.
  lines->addStretch(1);
  // A column of its own at the window's left edge, beside the edit tabs.
  AddPanel->setFixedWidth(92);
  // The panel gets its place at the left edge only when the central widget is laid out by a box
  // layout, so that layout has to be set before this.
  if (auto* row = qobject_cast<QBoxLayout*>(Window().centralWidget()->layout())) row->insertWidget(0, AddPanel);
  // The watch is a child of the panel and goes with it, so the handler cannot run for a panel that
  // is gone.
  AddPanel->installEventFilter(new TResizeWatch(AddPanel, [this] { LayoutAddButtons(); }));
  // Gives the buttons a height before the first resize event arrives.
  LayoutAddButtons();
}

void TShapeCommands::LayoutAddButtons() {
  if (!AddPanel) return;
  // round(min(88, (panel height / 380 + 1) x 32)) - 32: a low panel gives flat buttons.
  const double grown = std::min(88.0, (double(AddPanel->height()) / 380 + 1) * 32);
  // A panel 190 high gives (0.5 + 1) x 32 = 48, so buttons of 16; one of 380 gives 64, so 32. From
  // 665 on the 88 holds and the buttons stay at 56. A height of 0 gives 0, which the lower bound
  // raises to 1.
  const int height = std::max(1, int(std::nearbyint(grown)) - 32);
  for (QToolButton* b : {btnAddText, btnAddMemo, btnAddImage, btnAddShape, btnAddLine, btnAddBackground}) b->setFixedHeight(height);
}

void TShapeCommands::acShapeAddBitmapExecute() {
  FJustAdded = true;
  const QString file = ChoosePicture(Folders.LastImageFolder);
  if (file.isEmpty()) return;
  // Remembered as soon as a file is picked, even when its picture then fails to load, so the next
  // dialog opens in the same folder.
  Folders.LastImageFolder = QFileInfo(file).absolutePath();
  // A metafile takes a path of its own: it becomes a clipart shape, not a crop bitmap, and needs
  // neither the page's size nor a resolution.
  if (IsMetafileName(file)) {
    auto shape = std::make_unique<TdtpExposedMetafile>();
    shape->SetName("Clipart");
    shape->Resource().LoadFromFile(file.toStdString(), 0, 0, 600);
    Document.InsertShapeByDrag(std::move(shape));
    return;
  }
  const TdtpPage* page = Document.CurrentPage();
  if (!page) return;
  auto shape = std::make_unique<TdtpCropBitmap>();
  shape->SetPreserveAspect(true);
  // A larger divisor asks for a coarser picture: with a RenderDPI of 300, a divisor of 2 gives 300
  // and one of 4 gives 150. The cast keeps the division from dropping fractions.
  const float dpi = Document.RenderDPI() * 2 / float(Settings().ResampleDivisor());
  // On a refusal the user gets the reason, and the shape is freed on return without having reached
  // the document.
  if (!shape->LoadImageFile(file.toStdString(), page->DocWidth(), page->DocHeight(), dpi)) {
    MessageDlgLang(PictureRefusal(file, shape->LoadError()), mtError, mbOK, 0, WarningRow());
    return;
  }
  const int32_t w = shape->ImageWidth(), h = shape->ImageHeight();
  // The crop starts as the whole picture, in its own pixels.
  shape->SetCropRect({0, 0, w, h});
  shape->SetName("Photo");
  // Only the proportion matters: the user drags the size out.
  shape->ResizeTo(float(w) / 1000, float(h) / 1000);
  shape->LockAspectRatio();
  shape->SetPreserveAspect(true);
  Document.InsertShapeByDrag(std::move(shape));
}

namespace {

// A background in place of the page's bottom one, under everything; the removal and
// the insertion are two undo steps.
void PutBackground(TShapeCommands& main, std::unique_ptr<TdtpShape> shape) {
  TdtpDocument& doc = main.Document;
  // Index 0 is the bottom of the page. The count is tested first because an empty page has no
  // shape 0, and a bottom shape that is no background stays and ends up above the new one.
  if (doc.ShapeCount() > 0 && IsBackground(*doc.GetShapes(0))) doc.ShapeRemove(doc.GetShapes(0));
  // The insertion takes the ownership away, so this plain pointer is what the later steps use to
  // reach the shape.
  TdtpShape* raw = shape.get();
  doc.ShapeInsert(0, std::move(shape));
  raw->Rerender();
  doc.ClearSelection();
  // No drag or click places a background, so the handler of a finished insertion is called here
  // directly, which refreshes the main window.
  main.DocumentShapeInsertClosed(raw);
}

// Stretches the shape from the page's corner over its full size. It can still be selected, but not
// moved, resized or rotated, so it goes on covering the page.
void LockBackground(TdtpShape& shape, const TdtpPage& page) {
  shape.SetDocBounds(0, 0, page.DocWidth(), page.DocHeight());
  shape.SetName(kBackgroundName);
  shape.SetAllowSelect(true);
  shape.AllowResize = false;
  shape.AllowMove = false;
  shape.AllowRotate = false;
}

}  // namespace

void TShapeCommands::acshapeaddbackgroundExecute() {
  FJustAdded = true;
  if (Shell.UpdatingFrames()) return;
  Document.ClearSelection();
  const QString file = ChoosePicture(Folders.FBackgroundFolder);
  // Read after the dialog has closed, so it is the page that is current now and not the one from
  // before the dialog.
  const TdtpPage* page = Document.CurrentPage();
  if (file.isEmpty() || !page) return;
  auto shape = std::make_unique<TdtpCropBitmap>();
  const float dpi = Document.RenderDPI() * 2 / float(Settings().ResampleDivisor());
  if (!shape->LoadImageFile(file.toStdString(), page->DocWidth(), page->DocHeight(), dpi)) {
    MessageDlgLang(PictureRefusal(file, shape->LoadError()), mtError, mbOK, 0, WarningRow());
    return;
  }
  LockBackground(*shape, *page);
  // Needs the page's bounds that LockBackground has just given the shape, so that the crop is
  // fitted to the page's proportion and not to an earlier size.
  shape->SetCropRect(shape->FitCropRect());
  // Unlike the folder of the photo command, this one changes only when the picture has loaded.
  Folders.FBackgroundFolder = QFileInfo(file).absolutePath();
  PutBackground(*this, std::move(shape));
}

void TShapeCommands::acAddColorBackgroundExecute() {
  if (Shell.UpdatingFrames()) return;
  const TdtpPage* page = Document.CurrentPage();
  if (!page) return;
  // Set after both checks, so a command that stops there does not mark the next focus change.
  FJustAdded = true;
  Document.ClearSelection();
  auto shape = std::make_unique<TdtpRectangleShape>();
  LockBackground(*shape, *page);
  shape->SetOutlineWidth(0);
  shape->SetUseOutline(false);
  PutBackground(*this, std::move(shape));
}

// The swap needs exactly two selected crop bitmaps of the same name, with the focus on one of
// them. Two pictures added by the photo command pass the name test, as both are called "Photo".
bool TShapeCommands::CanSwapImages() {
  if (Document.SelectedCount() != 2) return false;
  auto* a = dynamic_cast<TdtpCropBitmap*>(Document.GetSelection(0));
  auto* b = dynamic_cast<TdtpCropBitmap*>(Document.GetSelection(1));
  TdtpShape* focused = Document.FocusedShape();
  // A placeholder without a picture has none to give; a metafile clipart is no crop
  // bitmap at all, whatever its Name says.
  return a && b && a->Name() == b->Name() && (focused == a || focused == b) && !a->HasNoImage() && !b->HasNoImage();
}

void TShapeCommands::acSwapImageExecute() {
  // Tested again because the command's visibility is only as fresh as the last Refresh.
  if (!CanSwapImages()) return;
  SwapImages(Document.GetSelection(0), Document.GetSelection(1));
}

// Exchanges picture, file name and quarter turns, while each shape keeps its frame on the page.
// Selection, focus and names are not looked at here, as those rules belong to CanSwapImages; null,
// the same shape twice or a missing picture just ends the call.
void TShapeCommands::SwapImages(TdtpShape* first, TdtpShape* second) {
  auto* a = dynamic_cast<TdtpCropBitmap*>(first);
  auto* b = dynamic_cast<TdtpCropBitmap*>(second);
  if (!a || !b || a == b || a->HasNoImage() || b->HasNoImage()) return;
  // Both pictures changed at once: the page is shown again through the fade, after the
  // brackets below have closed.
  TScopeExit fade([this] { FadeDocumentIn(); });
  // Locals are destroyed in reverse order: the undo group closes first, then the update bracket,
  // and the fade declared above them runs last.
  TUpdateBracket<TdtpDocument> update(Document);
  TUndoGroup<TdtpDocument> group(Document);
  // The pictures record nothing themselves: each shape's whole state goes first.
  a->AddReplaceUndo();
  b->AddReplaceUndo();
  // A is overwritten first, so its picture, file name and turns are copied out beforehand; without
  // the copies B would get its own picture back.
  TBitmap32 pictureOfA;
  {
    // The access ends with this block, before take opens the same resource to change it.
    TdtpBitmapAccess picture = a->Resource().Bitmap();
    if (picture) pictureOfA.Assign(*picture);
  }
  const std::string fileOfA = a->Resource().Filename();
  const int32_t rotateOfA = a->ImageRotate();
  auto take = [](TdtpCropBitmap& shape, const TBitmap32& picture, const std::string& file, int32_t rotate) {
    // The frame is noted before the picture changes and set again afterwards, so a picture of
    // another size cannot alter the shape's place on the page. The crop is fitted after that,
    // because it depends on both the new picture and the restored frame.
    const TFloatRect rect = shape.GetDocRect();
    shape.SetSecondRect({-1, -1, -1, -1});
    shape.Resource().BeginAccess();
    shape.Resource().SetBitmap(&picture);
    shape.Resource().EndAccess();
    shape.SetDocRect(rect);
    shape.SetCropRect(shape.FitCropRect());
    shape.LockAspectRatio();
    shape.Rerender();
    if (!shape.NeedsCache()) shape.SetAlwaysCache(true);
    // The file and its quarter turns travel together, so that an External picture
    // reloads the way it was shown.
    shape.Resource().SetFilename(file);
    shape.SetImageRotate(rotate);
  };
  {
    // B's copy lives in this block alone and is freed before B gets the picture of A.
    TBitmap32 pictureOfB;
    {
      TdtpBitmapAccess picture = b->Resource().Bitmap();
      if (picture) pictureOfB.Assign(*picture);
    }
    // B is still untouched here, so its file name and turns can be read straight from it.
    take(*a, pictureOfB, b->Resource().Filename(), b->ImageRotate());
  }
  // Uses the saved values, since A's resource now holds what came from B.
  take(*b, pictureOfA, fileOfA, rotateOfA);
}

// The null tests let this run before the commands and the side panel are built. The swap command
// is hidden, not greyed, when two pictures cannot be exchanged.
void TShapeCommands::Refresh() {
  if (acSwapImage) acSwapImage->setVisible(CanSwapImages());
  if (FLastShapeAction && acShape) {
    // The shape button shows the figure it will repeat: hint and image follow the last one used,
    // and keep their first state until there is one.
    acShape->setToolTip(FLastShapeAction->toolTip());
    SetImageIndex(acShape, ImageIndex(FLastShapeAction));
    if (btnAddShape) btnAddShape->setIcon(FLastShapeAction->icon());
  }
}

void TShapeCommands::DocumentShapeInsertClosed(TdtpShape* shape) {
  // A null shape means that the placement ended without one, so just the status text is cleared.
  // With a shape the main window is refreshed and the text stays, since a freehand drawing may
  // still need its key hints.
  if (shape) RefreshMainWindow();
  else SetStatusText({});
}

void TShapeCommands::DocumentShapeEditClosed(TdtpShape*) {
  // The freehand instructions go when the drawing ends.
  SetStatusText({});
}

}  // namespace orv
