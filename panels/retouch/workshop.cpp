/*
 * Lets the user repair a picture in a modal dialog with red eye, clone, erase, retouch, restore,
 * paint and fill tools. The tool buttons set a tool code and an interaction in a state shared
 * through WorkshopState, and the mouse handlers read that state to run a brush stroke, draw a
 * selection or drag one. Edits go straight into FLayer1, between Record and Recorded, which open
 * and close an undo step. SetPicture must come before Execute, because the first show copies
 * FLayer1 as the starting picture for the restore tool. Other ways of leaving or changing the
 * picture end a running stroke first.
 */
#include "panels/retouch/workshop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "panels/colour/color_select.h"
#include "panels/panel_host.h"
#include "panels/retouch/workshop_view.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/exception.h"
#include "platform/ui/color.h"
#include "platform/ui/picture_dialogs.h"

namespace orv {

// Named rather than anonymous: the panels build as one unit per batch, and these helper
// names are common.
namespace workshop_units {

// The message dialog's values (the shell's TMsgDlgType and button bits).
constexpr int MsgInformation = 2;
constexpr uint16_t MsgButtonOK = 1 << 2;

// Indexed by the number of the retouch button, 1 to 8, and parallel to RetouchNames; entry 0 is a
// filler so that button numbers need no shifting. A change of order must be made in both arrays.
constexpr int RetouchCodes[9] = {0, rtBlur, rtSharpen, rtDodge, rtBurn, rtLighten, rtDarken, rtSaturate, rtDesaturate};
const char* const RetouchNames[9] = {"", "Blur", "Sharpen", "Dodge", "Burn", "Lighten", "Darken", "Saturate", "Desaturate"};

// A null group leaves the button outside any exclusive set, so the caller has to release the other
// buttons itself, as DownButton does for the main tools.
QToolButton* ToolButton(QWidget* parent, const QString& name, const QString& text, QButtonGroup* group) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(text);
  b->setCheckable(true);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (group) group->addButton(b);
  return b;
}

// A caption, a track bar and its edit that mirror each other.
QWidget* BarRow(QWidget* parent, const QString& rowName, const QString& caption, const QString& barName, const QString& editName,
                int lo, int hi, int value, QSlider*& bar, QSpinBox*& edit) {
  // The new slider and spin box are handed back through the two reference parameters. Both get the
  // same range, so neither can refuse or clip a value the other sends.
  auto* row = new QWidget(parent);
  row->setObjectName(rowName);
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(caption, row);
  label->setObjectName(rowName + "Label");
  bar = new QSlider(Qt::Horizontal, row);
  bar->setObjectName(barName);
  bar->setRange(lo, hi);
  bar->setValue(value);
  edit = new QSpinBox(row);
  edit->setObjectName(editName);
  edit->setRange(lo, hi);
  edit->setValue(value);
  grid->addWidget(label, 0, 0, 1, 2);
  grid->addWidget(bar, 1, 0);
  grid->addWidget(edit, 1, 1);
  // The two connections form a loop that ends by itself: Qt emits valueChanged only when the value
  // differs. Moving the bar to 30 sets the edit to 30, which sets the bar to 30 again, and that
  // changes nothing.
  QObject::connect(bar, &QSlider::valueChanged, edit, &QSpinBox::setValue);
  QObject::connect(edit, qOverload<int>(&QSpinBox::valueChanged), bar, &QSlider::setValue);
  return row;
}

// Two empty pictures of equal size count as the same, and the test for emptiness keeps memcmp away
// from buffers that hold no pixels. The comparison covers all bytes of a pixel, so a difference in
// alpha alone counts too.
bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         (a.Empty() || std::memcmp(a.Bits(), b.Bits(), size_t(a.PixelCount()) * sizeof(TColor32)) == 0);
}

// Resizes the target to match before copying, so whatever it held is lost. An empty source leaves
// a target of the same empty size, with no bytes copied.
void CopyPicture(const TBitmap32& from, TBitmap32& to) {
  to.SetSize(from.Width(), from.Height());
  if (!from.Empty()) std::memcpy(to.Bits(), from.Bits(), size_t(from.PixelCount()) * sizeof(TColor32));
}

}  // namespace workshop_units

using namespace workshop_units;

// One state for the whole program, made at the first call. It outlives the dialog, so the tool
// code and the interaction carry over from one workshop to the next, while FormShow resets the
// idle flag.
TWorkshopState& WorkshopState() {
  static TWorkshopState state;
  return state;
}

// Translation comes after BuildControls because it works on the widgets that exist by then.
// LayoutPanel comes last, since it needs FPanel1.
TRDWorkshop::TRDWorkshop(IPanelHost& host, QWidget* parent) : QDialog(parent), FHost(host) {
  setObjectName("RDWorkshop");
  setWindowTitle("Red Eye Repair");
  resize(774, 720);
  setMinimumSize(790, 550);
  setSizeGripEnabled(true);
  BuildControls();
  FHost.Translate(this, "redeye");
  LayoutPanel();
}

// Child widgets are deleted later, by the QWidget base, so the undo buttons and the navigator that
// EndStroke touches still exist here.
TRDWorkshop::~TRDWorkshop() { EndStroke(); }

// Accept and reject both arrive here, so a stroke still running when the dialog closes is recorded
// and the shared idle flag is set again.
void TRDWorkshop::done(int result) {
  EndStroke();
  QDialog::done(result);
}

// The preview is built first so that it stands to the left of the panel. RefreshUndoButtons has to
// follow BuildBottomRow, which creates the two buttons it enables or disables.
void TRDWorkshop::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);
  BuildPreview(body);

  // The tool panel at the right.
  FPanel1 = new QScrollArea(this);
  FPanel1->setObjectName("Panel1");
  FPanel1->setWidgetResizable(true);
  FPanel1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* panel = new QWidget;
  panel->setObjectName("Panel1Contents");
  auto* pl = new QVBoxLayout(panel);
  FPanel1->setWidget(panel);
  body->addWidget(FPanel1);

  BuildToolButtons(panel, pl);
  BuildToolGroups(panel, pl);
  BuildBrushBox(panel, pl);
  BuildWandBox(panel, pl);
  BuildZoomBoxes(panel, pl);
  pl->addStretch();
  BuildBottomRow(outer);
  RefreshUndoButtons();
}

// The boxes stack in the panel in the order of these calls, so the sequence in BuildControls and
// the build methods is the order seen on screen.
QGroupBox* TRDWorkshop::PanelGroup(QWidget* panel, QVBoxLayout* pl, const QString& name, const QString& title) {
  auto* g = new QGroupBox(title, panel);
  g->setObjectName(name);
  pl->addWidget(g);
  return g;
}

void TRDWorkshop::BuildPreview(QHBoxLayout* body) {
  // The working view in the group "Preview".
  auto* preview = new QGroupBox("Preview", this);
  preview->setObjectName("GroupPreview");
  auto* previewLayout = new QVBoxLayout(preview);
  FViewArea = new QScrollArea(preview);
  FViewArea->setObjectName("ImageEnView2Area");
  FViewArea->setAlignment(Qt::AlignCenter);
  FViewArea->setBackgroundRole(QPalette::Dark);
  FView = new TWorkshopView;
  FView->setObjectName("ImageEnView2");
  // The view is given the addresses of the layer and the mask, not copies. Later edits to either
  // need only a repaint or PictureChanged, and both members must stay at the same place while the
  // view is in use.
  FView->SetPicture(&FLayer1);
  FView->SetMask(&FMask);
  FViewArea->setWidget(FView);
  FViewArea->setWidgetResizable(false);
  previewLayout->addWidget(FViewArea);
  body->addWidget(preview, 1);
  // The positions handed over are picture pixels, not screen pixels: the handlers compare them
  // with the layer's width and height and pass them on to the fill, the mask and the stroke.
  FView->OnMouseDown = [this](QPoint at, Qt::MouseButton b, Qt::KeyboardModifiers m) { MouseDown(at, b, m); };
  FView->OnMouseMove = [this](QPoint at, Qt::MouseButtons b) { MouseMove(at, b); };
  FView->OnMouseUp = [this](QPoint at, Qt::MouseButton b) { MouseUp(at, b); };
  // A wheel notion of d moves the zoom by 50 percentage points times d; SetZoom keeps the result
  // between 25 and 1000.
  FView->OnWheelZoom = [this](int d) { SetZoom(FView->Zoom() + 50 * d); };
}

void TRDWorkshop::BuildToolButtons(QWidget* panel, QVBoxLayout* pl) {
  auto* tools = new QWidget(panel);
  tools->setObjectName("ToolButtons");
  auto* tl = new QGridLayout(tools);
  tl->setContentsMargins(0, 0, 0, 0);
  // Indexed by tool number, so entries 0, 6 and 7 stay null because no button has those numbers.
  // Loops over this list must test for null.
  FToolButtons.assign(10, nullptr);
  const std::pair<int, const char*> toolCaptions[] = {{1, "Red Eye"}, {2, "Clone Tool"}, {3, "Erase Tools"}, {4, "Retouch Tools"},
                                                      {5, "Restore Tools"}, {8, "Paint"}, {9, "Fill"}};
  int column = 0;
  for (const auto& [index, caption] : toolCaptions) {
    FToolButtons[index] = ToolButton(tools, QString("tbtn_%1").arg(index), caption, nullptr);
    tl->addWidget(FToolButtons[index], column / 2, column % 2);
    ++column;
    const int button = index;
    // Retouch first presses its first sub-tool, Blur, which sets the tool code that DownButton
    // leaves alone for button 4. The DownButton call must follow: until it releases the previously
    // pressed tool, PressedTool may still report that one, and the second ApplyInteraction puts
    // this right.
    connect(FToolButtons[index], &QToolButton::clicked, this, [this, button] {
      if (button == 4) DownRTButton(1);
      DownButton(button);
      if (button == 9) FillClicked();
    });
  }
  pl->addWidget(tools);
}

void TRDWorkshop::BuildToolGroups(QWidget* panel, QVBoxLayout* pl) {
  const auto group = [&](const QString& name, const QString& title) { return PanelGroup(panel, pl, name, title); };
  FToolRedEye = group("ToolRedEye", "RedEye");
  (new QVBoxLayout(FToolRedEye))->addWidget(new QLabel("Select an eye with a circle, then press Apply.", FToolRedEye));
  FToolClone = group("ToolClone", "Clone");
  (new QVBoxLayout(FToolClone))
      ->addWidget(new QLabel("Ctrl or Alt + click sets the source; then paint.", FToolClone));
  FToolErase = group("ToolErase", "Erase");
  {
    auto* l = new QGridLayout(FToolErase);
    // A QButtonGroup is exclusive by default, so checking one erase button releases the one
    // checked before. The retouch buttons below rely on the same.
    auto* g = new QButtonGroup(FToolErase);
    FEraseButtons.assign(6, nullptr);
    const char* hints[6] = {"", "Magic Wand", "Lasso", "Brush", "Rectangle", "Circle"};
    for (int i = 1; i <= 5; ++i) {
      FEraseButtons[i] = ToolButton(FToolErase, QString("tbtn_er%1").arg(i), hints[i], g);
      l->addWidget(FEraseButtons[i], (i - 1) / 3, (i - 1) % 3);
      connect(FEraseButtons[i], &QToolButton::clicked, this, [this, i] { DownERButton(i); });
    }
    // This checks the button without emitting clicked, so DownERButton does not run and the shared
    // tool code is untouched while the dialog is being built.
    FEraseButtons[3]->setChecked(true);
  }
  FToolRetouch = group("ToolRetouch", "Retouch");
  {
    auto* l = new QGridLayout(FToolRetouch);
    auto* g = new QButtonGroup(FToolRetouch);
    FRetouchButtons.assign(9, nullptr);
    for (int i = 1; i <= 8; ++i) {
      FRetouchButtons[i] = ToolButton(FToolRetouch, QString("tbtn_rt%1").arg(i), RetouchNames[i], g);
      l->addWidget(FRetouchButtons[i], (i - 1) / 2, (i - 1) % 2);
      connect(FRetouchButtons[i], &QToolButton::clicked, this, [this, i] { DownRTButton(i); });
    }
  }
  FToolRestore = group("ToolRestore", "Restore");
  (new QVBoxLayout(FToolRestore))->addWidget(new QLabel("Paint to bring back the starting picture.", FToolRestore));
  FToolPaint = group("ToolPaint", "Paint");
  {
    auto* l = new QHBoxLayout(FToolPaint);
    auto* label = new QLabel("Color", FToolPaint);
    label->setObjectName("LabelColorPaint");
    // One colour serves two tools: StrokeSettings reads it for the brush and MouseDown reads it
    // for the fill, which is why ShowSettings shows this box for both.
    FColorPaint = new TsColorSelectEx(FToolPaint);
    FColorPaint->setObjectName("ColorPaint");
    FColorPaint->SetHost(&FHost);
    FColorPaint->SetColorValue(clRed);
    l->addWidget(label);
    l->addWidget(FColorPaint);
    l->addStretch();
  }

  FBoxRedEye = group("BoxRedEye", "");
  {
    auto* l = new QVBoxLayout(FBoxRedEye);
    auto* apply = new QPushButton("Apply", FBoxRedEye);
    apply->setObjectName("sApply1");
    l->addWidget(apply);
    connect(apply, &QPushButton::clicked, this, &TRDWorkshop::RedEyeApply);
  }
}

void TRDWorkshop::BuildBrushBox(QWidget* panel, QVBoxLayout* pl) {
  FBoxBrush = PanelGroup(panel, pl, "BoxBrush", "Brush");
  {
    auto* l = new QVBoxLayout(FBoxBrush);
    FRowRadius = BarRow(FBoxBrush, "RowRadius", "Brush Radius", "RadiusBar", "SpinEdit_BrushRadius", 1, 150, 20, FRadiusBar, FRadiusEdit);
    FRowFeather =
        BarRow(FBoxBrush, "RowFeather", "Brush Feather", "FeatherBar", "SpinEdit_BrushFeather", 0, 100, 80, FFeatherBar, FFeatherEdit);
    FRowOpacity =
        BarRow(FBoxBrush, "RowOpacity", "Brush Opacity", "OpacityBar", "SpinEdit_BrushOpacity", 0, 100, 100, FOpacityBar, FOpacityEdit);
    l->addWidget(FRowRadius);
    l->addWidget(FRowFeather);
    l->addWidget(FRowOpacity);
    // Captures the layout and adds the boxes to it in the order of the calls below.
    auto check = [&](const QString& name, const QString& text, bool on) {
      auto* c = new QCheckBox(text, FBoxBrush);
      c->setObjectName(name);
      c->setChecked(on);
      l->addWidget(c);
      return c;
    };
    // ShowSettings hides this box and the next one for all tools, so the values given here are
    // what the user's strokes get.
    FPaintOnce = check("PaintOnce", "Paint  only Once", true);
    FAlphaEditing = check("AlphaEditing", "Enable Alpha Channel Editing", true);
    FLargeSteps = check("LargeSteps", "Large Steps", false);
    FRotateBrush = check("RotateBrush", "Rotate Brush", false);
    FRowBlend = new QWidget(FBoxBrush);
    FRowBlend->setObjectName("RowBlend");
    auto* bl = new QHBoxLayout(FRowBlend);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* blendLabel = new QLabel("Blend Mode", FRowBlend);
    blendLabel->setObjectName("LabelBlend");
    FBlend = new QComboBox(FRowBlend);
    FBlend->setObjectName("ComboBlend");
    FBlend->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FBlend->setMinimumContentsLength(8);
    // StrokeSettings casts the index of the chosen item to TPaintBlend, so the items must stay in
    // the order of that enumeration. Sorting or inserting here would change which blend a name
    // stands for.
    FBlend->addItems({"Normal", "Average", "Colorize", "Overlay", "Hardlight", "Multiply", "Screen", "Difference"});
    bl->addWidget(blendLabel);
    bl->addWidget(FBlend, 1);
    l->addWidget(FRowBlend);
    FRowBrushKind = new QGroupBox("Brush Kind", FBoxBrush);
    FRowBrushKind->setObjectName("RowBrushKind");
    auto* kl = new QGridLayout(FRowBrushKind);
    FBrushDefault = new QRadioButton("Default", FRowBrushKind);
    FBrushDefault->setObjectName("RadioBrush1");
    FBrushDefault->setChecked(true);
    FBrushFromFile = new QRadioButton("From File", FRowBrushKind);
    FBrushFromFile->setObjectName("RadioBrush2");
    FBrushPreview = new QLabel(FRowBrushKind);
    FBrushPreview->setObjectName("ImageEnView3");
    FBrushPreview->setFixedSize(64, 64);
    FBrushPreview->setFrameShape(QFrame::Box);
    auto* load = new QPushButton("LoadFile", FRowBrushKind);
    load->setObjectName("LoadFile");
    kl->addWidget(FBrushDefault, 0, 0);
    kl->addWidget(FBrushFromFile, 1, 0);
    kl->addWidget(FBrushPreview, 0, 1, 2, 1);
    kl->addWidget(load, 2, 0, 1, 2);
    l->addWidget(FRowBrushKind);
    // The connection is to clicked and not to toggled, so the setChecked calls in LoadFileClick
    // cannot open the file dialog a second time.
    connect(FBrushDefault, &QRadioButton::clicked, this, &TRDWorkshop::BrushKindClicked);
    connect(FBrushFromFile, &QRadioButton::clicked, this, &TRDWorkshop::BrushKindClicked);
    connect(load, &QPushButton::clicked, this, &TRDWorkshop::LoadFileClick);
  }
}

void TRDWorkshop::BuildWandBox(QWidget* panel, QVBoxLayout* pl) {
  FBoxWand = PanelGroup(panel, pl, "BoxWand", "Selection");
  {
    auto* l = new QVBoxLayout(FBoxWand);
    FRowTolerance = BarRow(FBoxWand, "RowTolerance", "Magic Wand Tolerance", "MagicTolBar", "MagicWandTolerance1", 0, 100, 20,
                           FToleranceBar, FToleranceEdit);
    l->addWidget(FRowTolerance);
    FContiguous = new QCheckBox("Contiguous", FBoxWand);
    FContiguous->setObjectName("IEMagicWandMode1");
    FContiguous->setChecked(true);
    l->addWidget(FContiguous);
    // This feather belongs to selections and is applied to the mask by SelectionChanged; the one
    // in the brush box shapes the dabs of a stroke.
    FRowFeather2 = BarRow(FBoxWand, "RowFeather2", "Feather", "FeatherBar2", "sEdit1", 0, 20, 1, FFeather2Bar, FFeather2Edit);
    l->addWidget(FRowFeather2);
    FAutoApply = new QCheckBox("Auto Apply", FBoxWand);
    FAutoApply->setObjectName("MagicWandMaxFilter1");
    l->addWidget(FAutoApply);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& name, const QString& text) {
      auto* b = new QPushButton(text, FBoxWand);
      b->setObjectName(name);
      buttons->addWidget(b);
      return b;
    };
    FApply = button("sSpeedButton1", "Apply");
    FInvert = button("sBitBtn1", "Invert");
    FDeselect = button("sBitBtn3", "Deselect");
    l->addLayout(buttons);
    connect(FApply, &QAbstractButton::clicked, this, &TRDWorkshop::ApplySelection);
    // Invert, like Deselect below, goes to ShowSelection rather than SelectionChanged. The mask is
    // therefore not feathered a second time, and Auto Apply does not act on it.
    connect(FInvert, &QAbstractButton::clicked, this, [this] {
      FMask.Invert();
      ShowSelection();
    });
    connect(FDeselect, &QAbstractButton::clicked, this, [this] {
      FMask.Deselect();
      ShowSelection();
    });
  }
}

void TRDWorkshop::BuildZoomBoxes(QWidget* panel, QVBoxLayout* pl) {
  // Zoom and the navigator.
  auto* zoom = PanelGroup(panel, pl, "BoxZoom", "Zoom");
  {
    auto* l = new QGridLayout(zoom);
    FZoomBar = new QSlider(Qt::Horizontal, zoom);
    FZoomBar->setObjectName("ZoomBar");
    FZoomBar->setRange(25, 1000);
    FZoomBar->setSingleStep(50);
    FZoomBar->setPageStep(50);
    // The value is set before valueChanged is connected, so building the panel does not call
    // SetZoom.
    FZoomBar->setValue(100);
    l->addWidget(FZoomBar, 0, 0, 1, 2);
    const std::pair<const char*, const char*> zb[] = {{"Zoom1001", "1:1"}, {"ZoomIn1", "ZoomIn"}, {"ZoomOut1", "ZoomOut"},
                                                      {"ZoomFit1", "ZoomPage"}};
    QPushButton* made[4];
    for (int i = 0; i < 4; ++i) {
      made[i] = new QPushButton(zb[i].second, zoom);
      made[i]->setObjectName(zb[i].first);
      l->addWidget(made[i], 1 + i / 2, i % 2);
    }
    // SetZoom changes the view first and the bar after it, so when the bar reports a value that
    // SetZoom put there, the two already agree and the call is not repeated.
    connect(FZoomBar, &QSlider::valueChanged, this, [this](int v) {
      if (v != FView->Zoom()) SetZoom(v);
    });
    connect(made[0], &QPushButton::clicked, this, [this] { SetZoom(100); });
    connect(made[1], &QPushButton::clicked, this, [this] { SetZoom(FView->Zoom() + 50); });
    connect(made[2], &QPushButton::clicked, this, [this] { SetZoom(FView->Zoom() - 50); });
    connect(made[3], &QPushButton::clicked, this, &TRDWorkshop::ZoomFit);
  }
  auto* navigator = PanelGroup(panel, pl, "BoxNavigator", "Navigator");
  {
    auto* l = new QVBoxLayout(navigator);
    FNavigator = new TWorkshopNavigator(navigator);
    FNavigator->setObjectName("ImageEnView1");
    l->addWidget(FNavigator);
  }
}

void TRDWorkshop::BuildBottomRow(QVBoxLayout* outer) {
  // Undo, redo, OK and Exit under the panel.
  auto* bottom = new QHBoxLayout;
  // The buttons are children of the dialog itself and not of the scrolled panel, so they stay in
  // sight however far the settings are scrolled.
  auto push = [&](const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    bottom->addWidget(b);
    return b;
  };
  FUndoButton = push("btn_undo", "Undo");
  FRedoButton = push("btn_redo", "Redo");
  bottom->addStretch();
  auto* ok = push("btn_ok", "OK");
  auto* exitButton = push("Exit1", "Exit");
  outer->addLayout(bottom);
  connect(FUndoButton, &QAbstractButton::clicked, this, &TRDWorkshop::Undo);
  connect(FRedoButton, &QAbstractButton::clicked, this, &TRDWorkshop::Redo);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
  FStatus = new QStatusBar(this);
  FStatus->setObjectName("StatusBar1");
  FStatus->setSizeGripEnabled(false);
  outer->addWidget(FStatus);
}

// Fills three layers of one size: FLayer0 plain white, FLayer1 the picture being edited and
// FHandedIn an untouched copy for PictureDiffers. The mask takes the same size, so that a mask
// position and a picture position mean the same pixel.
void TRDWorkshop::SetPicture(const TBitmap32& picture) {
  FLayer0.SetSize(picture.Width(), picture.Height());
  FLayer0.Clear(clWhite32);
  CopyPicture(picture, FLayer1);
  CopyPicture(picture, FHandedIn);
  FMask.SetSize(picture.Width(), picture.Height());
  FView->SetPicture(&FLayer1);
  FNavigator->Connect(FView, FViewArea, &FLayer1);
}

// Compares pixels instead of trusting a changed flag, so edits that were undone completely, or a
// step that changed nothing, do not count as a difference.
bool TRDWorkshop::PictureDiffers() const { return !SamePixels(FLayer1, FHandedIn); }

// Blocks until the dialog is closed and returns true for OK alone; Exit and the window's close
// button give false. The edited pixels stay in FLayer1 either way.
bool TRDWorkshop::Execute() {
  setWindowState(windowState() | Qt::WindowMaximized);
  return exec() == QDialog::Accepted;
}

// FormShow runs at the first show only. Running it again when the dialog is hidden and shown would
// replace the restore tool's starting picture with the edited one and throw away the clone source.
void TRDWorkshop::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!FShown) {
    FShown = true;
    FormShow();
  }
}

// Runs after the base class has handled the show event, because ZoomFit measures the viewport and
// needs a window that has its size.
void TRDWorkshop::FormShow() {
  // No stroke can be running in a workshop just opened, whatever the last one left.
  WorkshopState().EngineIdle = true;
  CopyPicture(FLayer1, FStart);
  FCloneSnapshot.Delete();
  // A negative X stands for "no source chosen yet"; MouseDown tests it before it lets a clone
  // stroke start.
  FCloneSource = {-1, -1};
  FHistory.SetLimit(TRetouchHistory::DefaultLimit);
  RefreshUndoButtons();
  ZoomFit();
  FNavigator->Connect(FView, FViewArea, &FLayer1);
  FView->setFocus();
}

void TRDWorkshop::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutPanel();
}

void TRDWorkshop::LayoutPanel() {
  // A size event may come before BuildControls has made the panel.
  if (!FPanel1) return;
  // A tall window has room for every setting; a short one scrolls them, and the panel
  // widens by the scroll bar.
  const bool tall = height() > 740;
  FPanel1->setFixedWidth(tall ? 270 : 290);
  // Our settings are taller than a window of 740 pixels holds at every font size, so
  // a tall window still scrolls them when they do not fit rather than squeeze them.
  FPanel1->setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

void TRDWorkshop::closeEvent(QCloseEvent* event) {
  EndStroke();
  QDialog::closeEvent(event);
}

// Returns the tool number of the first checked button, or 0 when none is pressed, as in a dialog
// where no tool has been clicked. ShowSettings then shows no tool box at all.
int TRDWorkshop::PressedTool() const {
  for (size_t i = 1; i < FToolButtons.size(); ++i)
    if (FToolButtons[i] && FToolButtons[i]->isChecked()) return int(i);
  return 0;
}

// Falls back to 3, the brush, when no erase button is checked, so callers can count on a number
// from 1 to 5.
int TRDWorkshop::PressedErase() const {
  for (int i = 1; i <= 5; ++i)
    if (FEraseButtons[i]->isChecked()) return i;
  return 3;
}

// Setting all the buttons by hand makes them exclusive, and it also presses a tool again when the
// user clicks the one already down, which Qt would otherwise have released.
void TRDWorkshop::DownButton(int button) {
  for (size_t i = 1; i < FToolButtons.size(); ++i)
    if (FToolButtons[i]) FToolButtons[i]->setChecked(int(i) == button);
  TWorkshopState& state = WorkshopState();
  switch (button) {
    case 2: state.ToolCode = rtClone; break;
    case 3: state.ToolCode = rtErase; break;
    case 5: state.ToolCode = rtRestore; break;
    case 8: state.ToolCode = rtPaint; break;
    default: break;  // red eye, fill and retouch (set by DownRTButton) leave it
  }
  ShowSettings();
  ApplyInteraction();
}

// Does not press the main retouch button or refresh the settings; the click handler of tool 4
// calls DownButton afterwards for that. The number is clamped because it indexes both the buttons
// and RetouchCodes.
void TRDWorkshop::DownRTButton(int button) {
  button = std::clamp(button, 1, 8);
  for (int i = 1; i <= 8; ++i) FRetouchButtons[i]->setChecked(i == button);
  WorkshopState().ToolCode = RetouchCodes[button];
  ApplyInteraction();
}

// Unlike DownRTButton it refreshes the settings, because the erase sub-tools differ in what they
// offer: the brush shows the brush box, the others the selection box.
void TRDWorkshop::DownERButton(int button) {
  button = std::clamp(button, 1, 5);
  for (int i = 1; i <= 5; ++i) FEraseButtons[i]->setChecked(i == button);
  WorkshopState().ToolCode = rtErase;
  ShowSettings();
  ApplyInteraction();
}

// Hides both setting boxes first and lets the pressed tool bring back what it needs. Visibility is
// derived afresh from the buttons, so calling this twice does no harm.
void TRDWorkshop::ShowSettings() {
  const int tool = PressedTool();
  FToolRedEye->setVisible(tool == 1);
  FToolClone->setVisible(tool == 2);
  FToolErase->setVisible(tool == 3);
  FToolRetouch->setVisible(tool == 4);
  FToolRestore->setVisible(tool == 5);
  FToolPaint->setVisible(tool == 8 || tool == 9);
  FBoxRedEye->setVisible(tool == 1);
  FBoxBrush->hide();
  FBoxWand->hide();
  // The check boxes a tool does not show keep their values and still reach the stroke.
  FPaintOnce->hide();
  FAlphaEditing->hide();
  // The first flag shows the opacity row; the second shows what belongs to the paint tool: large
  // steps, rotation and blend mode.
  auto brush = [&](bool opacity, bool paint) {
    FBoxBrush->show();
    FRowRadius->show();
    FRowFeather->show();
    FRowOpacity->setVisible(opacity);
    FRowBrushKind->show();
    FLargeSteps->setVisible(paint);
    FRotateBrush->setVisible(paint);
    FRowBlend->setVisible(paint);
  };
  // Tolerance and mode serve the magic wand, and the fill takes the tolerance alone. The third
  // flag covers feather, Auto Apply and the buttons that work on a finished selection.
  auto wand = [&](bool tolerance, bool mode, bool rest) {
    FBoxWand->show();
    FRowTolerance->setVisible(tolerance);
    FContiguous->setVisible(mode);
    FRowFeather2->setVisible(rest);
    FAutoApply->setVisible(rest);
    FApply->setVisible(rest);
    FInvert->setVisible(rest);
    FDeselect->setVisible(rest);
  };
  switch (tool) {
    case 2:
    case 4:
    case 5: brush(true, false); break;
    case 8: brush(true, true); break;
    case 9: wand(true, false, false); break;
    case 3: {
      // With the wand (1) all rows of the selection box appear; with lasso, rectangle or circle
      // (2, 4, 5) the tolerance and Contiguous are left out, since those shapes do not depend on
      // colour.
      const int sub = PressedErase();
      if (sub == 3) brush(false, false);
      else wand(sub == 1, sub == 1, true);
      break;
    }
    default: break;
  }
}

// Turns the pressed tool into the interaction the mouse handlers switch on: 1 a brush stroke, 2
// lasso, 3 magic wand, 4 circle, 5 rectangle. The fill sets none and leaves the old value, which
// is harmless to it because MouseDown deals with tool 9 before it looks at the interaction.
void TRDWorkshop::ApplyInteraction() {
  TWorkshopState& state = WorkshopState();
  const int tool = PressedTool();
  if (tool == 4 || tool == 8 || tool == 2 || tool == 5 || (tool == 3 && PressedErase() == 3)) {
    state.Interaction = 1;
  } else if (tool == 3) {
    const int sub = PressedErase();
    // The numbers do not run parallel to the erase buttons: button 1 gives 3, button 2 stays 2,
    // button 4 gives 5 and button 5 gives 4.
    state.Interaction = sub == 1 ? 3 : sub == 2 ? 2 : sub == 4 ? 5 : 4;
  } else if (tool == 1) {
    FMask.Deselect();
    state.Interaction = 4;
  }
  // A brush works without a selection, so an old one is dropped. Changing from one erase selection
  // tool to another keeps the mask, which lets the user apply or move it afterwards.
  if (state.Interaction == 1) {
    FMask.Deselect();
    FView->setCursor(Qt::CrossCursor);
  } else {
    FView->setCursor(Qt::ArrowCursor);
  }
  if (tool == 9) {
    // Fill clicks go to the fill; no selection and the default cursor.
    FMask.Deselect();
    FView->unsetCursor();
  }
  ShowSelection();
}

void TRDWorkshop::FillClicked() {
  // The fill button records a step of its own; it changes no pixel, so it leaves the
  // picture counted as unchanged.
  Record();
  Recorded();
}

void TRDWorkshop::RefreshUndoButtons() {
  FUndoButton->setEnabled(FHistory.CanUndo());
  FRedoButton->setEnabled(FHistory.CanRedo());
}

// Must be called before the first pixel changes and be followed by Recorded once the edit is done.
// A fill or an applied selection does both in one call; a stroke opens the step in StartStroke and
// closes it in EndStroke.
void TRDWorkshop::Record() { FHistory.Begin(FLayer1); }

void TRDWorkshop::Recorded() {
  FHistory.Commit(FLayer1);
  RefreshUndoButtons();
}

// To be called after each change to FLayer1: it marks the shared state as changed, has the view
// redraw the rectangle and refreshes the navigator.
void TRDWorkshop::ImageChanged(const TRect& r) {
  WorkshopState().PictureChanged = true;
  FView->PictureChanged(r);
  FNavigator->Refresh();
}

// A running stroke is ended first, which commits it as a step, and that step is the one taken
// back. Otherwise the stroke would go on drawing into a layer replaced beneath it, with its step
// still open. Redo follows the same order.
void TRDWorkshop::Undo() {
  EndStroke();
  FHistory.Undo(FLayer1);
  RefreshUndoButtons();
  ImageChanged();
}

void TRDWorkshop::Redo() {
  EndStroke();
  FHistory.Redo(FLayer1);
  RefreshUndoButtons();
  ImageChanged();
}

// The order of the tests decides what a press means: the fill first, then a press with Ctrl or
// Alt, then a brush stroke, then a handle or the inside of an existing selection, and last a new
// selection. Presses of other buttons and presses on an empty picture do nothing.
void TRDWorkshop::MouseDown(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (button != Qt::LeftButton || FLayer1.Empty()) return;
  TWorkshopState& state = WorkshopState();
  const int tool = PressedTool();
  if (tool == 9) {
    Record();
    const TRect r = FloodFill(FLayer1, at.x(), at.y(), ColorToColor32(FColorPaint->ColorValue()), FToleranceEdit->value());
    Recorded();
    ImageChanged(r);
    return;
  }
  // Alt + click sets the clone source; so does Ctrl + click, since window managers
  // take Alt + drag for themselves.
  if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) {
    // The clone tool gets the picture as it is at this click, not as later strokes leave it. This
    // happens under any tool except the fill, which has already returned. StartStroke works out
    // the offset when the next clone stroke begins.
    CopyPicture(FLayer1, FCloneSnapshot);
    FCloneSource = {at.x(), at.y()};
    state.CloneSourceNew = true;
    state.CloneStartPending = true;
    FStatus->showMessage(QString("Source %1, %2").arg(at.x()).arg(at.y()));
    return;
  }
  if (state.Interaction == 1) {
    // Without a source there is nothing to copy from, so the user is told how to set one and no
    // stroke or undo step is started.
    if (tool == 2 && FCloneSource.X < 0) {
      FHost.MessageDlgLang(FHost.Constant("DialogClone") + "\n" + FHost.Constant("DialogClon2"), MsgInformation,
                           MsgButtonOK);
      return;
    }
    StartStroke(at);
    return;
  }
  // A drawn selection is moved by its inside and resized by its handles.
  if (const int grip = SelectionGripAt(at); grip >= 0) {
    FGrip = grip;
    FGripFrom = at;
    // The bounds and the mask are kept as they were at the press. DragSelection works from these
    // and the whole distance moved, so rounding does not build up from one mouse move to the next.
    FGripBounds = FSelectionBounds;
    FGripMask.SetSize(FMask.Width(), FMask.Height());
    FGripMask.PlaceFrom(FMask, FMask.Bounds());  // a copy the drag places again
    return;
  }
  // Selections.
  FSelecting = true;
  // Hides the handles while a new shape is drawn, which also empties the bounds that
  // SelectionGripAt checks.
  ShowSelection(false);
  FSelectFrom = at;
  FLasso.assign(1, TPoint{at.x(), at.y()});
  if (state.Interaction == 3) {
    // The wand is finished at the press. Were FSelecting left on, the release at the same spot
    // would look like a click without a drag and MouseUp would remove the selection.
    FSelecting = false;
    FMask.SelectWand(FLayer1, at.x(), at.y(), FToleranceEdit->value(), FContiguous->isChecked());
    SelectionChanged();
  }
}

// Shows the position while it lies inside the picture, then passes a move with the left button
// down to the one activity that is running: a stroke, the drag of a selection or the drawing of a
// new one.
void TRDWorkshop::MouseMove(QPoint at, Qt::MouseButtons buttons) {
  if (!FLayer1.Empty() && at.x() >= 0 && at.y() >= 0 && at.x() < FLayer1.Width() && at.y() < FLayer1.Height())
    FStatus->showMessage(QString("%1, %2").arg(at.x()).arg(at.y()));
  if (!(buttons & Qt::LeftButton)) return;
  if (FStroke) {
    FStroke->LineTo(at.x(), at.y(), StrokeStep());
    ImageChanged(FStroke->Changed());
    return;
  }
  if (FGrip >= 0) {
    DragSelection(at);
    return;
  }
  if (!FSelecting) return;
  const int interaction = WorkshopState().Interaction;
  // The right and bottom edges are exclusive, so 1 is added to take in the pixel under the
  // pointer: a drag from x 10 to x 14 gives 10 to 15, five columns.
  const TRect r{FSelectFrom.x(), FSelectFrom.y(), at.x() + 1, at.y() + 1};
  if (interaction == 2) {
    FLasso.push_back({at.x(), at.y()});
    FMask.SelectLasso(FLasso);
  } else if (interaction == 4) {
    FMask.SelectCircle(r);
  } else if (interaction == 5) {
    FMask.SelectRectangle(r);
  }
  // The shape is only previewed here. Feathering and Auto Apply wait for the release, where
  // SelectionChanged does them once.
  FView->update();
}

void TRDWorkshop::MouseUp(QPoint at, Qt::MouseButton button) {
  // Releasing the right button leaves a stroke or drag of the left button running.
  if (button == Qt::RightButton) return;
  if (FStroke) {
    EndStroke();
    return;
  }
  if (FGrip >= 0) {
    // The grip is cleared at once so that the early returns below leave no drag behind. The branch
    // for a real drag puts it back for a moment, because DragSelection reads it.
    const int grip = std::exchange(FGrip, -1);
    if (at == FGripFrom) {
      FGripMask = {};
      // A click inside without a drag is a click as ever: the wand selects anew there,
      // the other selections go.
      if (grip != 8) return;
      if (WorkshopState().Interaction == 3) {
        FMask.SelectWand(FLayer1, at.x(), at.y(), FToleranceEdit->value(), FContiguous->isChecked());
        SelectionChanged();
      } else {
        FMask.Deselect();
        ShowSelection();
      }
      return;
    }
    FGrip = grip;
    DragSelection(at);
    FGrip = -1;
    FGripMask = {};
    ShowSelection();
    // A selection put somewhere else is applied there as a new one would be; its
    // feathered edge came with it.
    if (PressedTool() == 3 && PressedErase() != 3 && FAutoApply->isChecked()) ApplySelection();
    return;
  }
  if (!FSelecting) return;
  FSelecting = false;
  const int interaction = WorkshopState().Interaction;
  // The lasso is exempt because its path may well end where it began, which closes the shape and
  // is not a mere click.
  if (at == FSelectFrom && interaction != 2) {
    FMask.Deselect();  // a click without a drag removes the selection
    ShowSelection();
    return;
  }
  const TRect r{FSelectFrom.x(), FSelectFrom.y(), at.x() + 1, at.y() + 1};
  if (interaction == 2) {
    FLasso.push_back({at.x(), at.y()});
    FMask.SelectLasso(FLasso);
  } else if (interaction == 4) {
    FMask.SelectCircle(r);
  } else if (interaction == 5) {
    FMask.SelectRectangle(r);
  }
  SelectionChanged();
}

// Completes a newly made selection. The feather comes before ApplySelection because the erasing
// works from the mask's values and would otherwise cut a hard edge. Both steps are limited to the
// erase selections, so the red eye circle stays as drawn until Apply is pressed.
void TRDWorkshop::SelectionChanged() {
  const int tool = PressedTool();
  const int sub = PressedErase();
  const bool eraseSelection = tool == 3 && sub != 3;
  if (eraseSelection && FFeather2Edit->value() > 0) FMask.Feather(FFeather2Edit->value());
  if (eraseSelection && FAutoApply->isChecked()) ApplySelection();
  ShowSelection();
}

// FSelectionBounds holds what is drawn and also what can be gripped; an empty rectangle means no
// handles and no drag.
void TRDWorkshop::ShowSelection(bool withHandles) {
  FSelectionBounds = withHandles ? FMask.Bounds() : TRect{};
  FView->SetSelectionBounds(FSelectionBounds);
  FView->update();
}

// Returns 0 to 7 for a handle, 8 for the inside and -1 for neither. The reach is given in screen
// pixels and turned into picture pixels, rounded up and at least 1: a zoom of 50 doubles it, a
// zoom of 400 quarters it. Handles therefore stay equally easy to hit at different zooms.
int TRDWorkshop::SelectionGripAt(QPoint at) const {
  const TRect& b = FSelectionBounds;
  if (b.IsEmpty() || !FMask.HasSelection()) return -1;
  // The handles lie on the bounds' edges: corners, and the middles of the sides.
  const int reach = std::max(1, int(std::ceil(TWorkshopView::HandleReach * 100.0 / FView->Zoom())));
  // For bounds from 10 to 30 the columns are 10, 20 and 30. Handle 3 takes column 2 and row 1, the
  // middle of the right side; handle 5 takes column 1 and row 2, the middle of the bottom.
  const int xs[3] = {b.Left, (b.Left + b.Right) / 2, b.Right}, ys[3] = {b.Top, (b.Top + b.Bottom) / 2, b.Bottom};
  // Clockwise from the top left: the column and row of each handle.
  static constexpr int kColumn[8] = {0, 1, 2, 2, 2, 1, 0, 0}, kRow[8] = {0, 0, 0, 1, 2, 2, 2, 1};
  // Handles are tried before the inside, since they overlap it. Where a tiny selection brings
  // several within reach, the lowest number wins.
  for (int h = 0; h < 8; ++h)
    if (std::abs(at.x() - xs[kColumn[h]]) <= reach && std::abs(at.y() - ys[kRow[h]]) <= reach) return h;
  // The position is checked against the mask's size before Value is read. A pixel selected in
  // part, as on a feathered edge, counts as inside, while a hole in the selection does not.
  const bool inside = at.x() >= 0 && at.y() >= 0 && at.x() < FMask.Width() && at.y() < FMask.Height() &&
                      FMask.Value(at.x(), at.y()) > 0;
  return inside ? 8 : -1;
}

// Used for each move and once more at the release. It needs FGrip, FGripFrom, FGripBounds and
// FGripMask as MouseDown set them.
void TRDWorkshop::DragSelection(QPoint at) {
  const int dx = at.x() - FGripFrom.x(), dy = at.y() - FGripFrom.y();
  TRect to = FGripBounds;
  if (FGrip == 8) {
    to = {to.Left + dx, to.Top + dy, to.Right + dx, to.Bottom + dy};
  } else {
    // The handle's edges follow the pointer; the others stay. An edge dragged over its
    // opposite stops a pixel before it.
    static constexpr int kColumn[8] = {0, 1, 2, 2, 2, 1, 0, 0}, kRow[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    // A corner handle moves two edges, a side handle one. With bounds from 10 to 30, dragging
    // handle 3 by -25 asks for a right edge of 5 and gets max(5, 11) = 11, so the selection keeps
    // a width of one pixel and is never turned over.
    if (kColumn[FGrip] == 0) to.Left = std::min(to.Left + dx, to.Right - 1);
    if (kColumn[FGrip] == 2) to.Right = std::max(to.Right + dx, to.Left + 1);
    if (kRow[FGrip] == 0) to.Top = std::min(to.Top + dy, to.Bottom - 1);
    if (kRow[FGrip] == 2) to.Bottom = std::max(to.Bottom + dy, to.Top + 1);
  }
  FMask.PlaceFrom(FGripMask, to);
  // The handles stay on the bounds placed, which may reach outside the picture.
  FSelectionBounds = FMask.HasSelection() ? to : TRect{};
  FView->SetSelectionBounds(FSelectionBounds);
  FView->update();
}

// Returns before Record when nothing is selected, so that no empty undo step arises. The mask is
// kept, and the same selection can be moved and applied again.
void TRDWorkshop::ApplySelection() {
  if (FLayer1.Empty() || !FMask.HasSelection()) return;
  Record();
  const TRect r = ApplySelectionTransparent(FLayer1, FMask);
  Recorded();
  ImageChanged(r);
}

// Needs the circle drawn with the red eye tool; without a selection the button does nothing and
// records nothing.
void TRDWorkshop::RedEyeApply() {
  if (FLayer1.Empty() || !FMask.HasSelection()) return;
  Record();
  const TRect r = RemoveRedEye(FLayer1, FMask);
  Recorded();
  ImageChanged(r);
}

// Gathers the controls into one value at the start of a stroke, so a change to these settings
// while the stroke runs takes effect with the next one.
TDabSettings TRDWorkshop::StrokeSettings() const {
  const TWorkshopState& state = WorkshopState();
  TDabSettings s;
  s.Tool = static_cast<TRetouchTool>(state.ToolCode);
  s.PaintOnce = FPaintOnce->isChecked();
  s.AlphaEditing = FAlphaEditing->isChecked();
  s.Radius = FRadiusEdit->value();
  s.Feather = FFeatherEdit->value();
  s.Transparency = OpacityToTransparency(FOpacityEdit->value());
  s.Color = ColorToColor32(FColorPaint->ColorValue());
  // No control sets the strength; all tools get the same 80.
  s.Strength = 80;
  // The blend mode counts for the paint tool alone, because its box is hidden for the others and
  // may still hold an earlier choice. An index of -1, no item chosen, gives pbNormal.
  s.Blend = s.Tool == rtPaint && FBlend->currentIndex() >= 0 ? static_cast<TPaintBlend>(FBlend->currentIndex()) : pbNormal;
  // If "From File" is checked but no picture has been loaded, s.Brush is left unset. The picture
  // is fitted to the radius anew for each stroke, so a changed radius needs no reload.
  if (FBrushFromFile->isChecked() && !FBrushPicture.Empty()) s.Brush = BrushFromPicture(FBrushPicture, s.Radius);
  s.RotateBrush = FRotateBrush->isChecked();
  return s;
}

int TRDWorkshop::StrokeStep() const {
  // Large steps only count where the box is offered (the paint tool).
  const bool large = FLargeSteps->isChecked() && PressedTool() == 8;
  return DabStep(FRadiusEdit->value(), large);
}

void TRDWorkshop::StartStroke(QPoint at) {
  TWorkshopState& state = WorkshopState();
  if (!state.EngineIdle) return;  // a press while a stroke runs
  if (PressedTool() == 2 && state.CloneSourceNew) {
    state.PictureChanged = true;
    state.CloneSourceNew = false;
  }
  // The offset is the source minus the first point painted: source 100, 80 and a press at 140, 90
  // give -40, -10. It is worked out once per chosen source, so later strokes keep the same
  // distance wherever they begin.
  if (state.ToolCode == rtClone && state.CloneStartPending) {
    FCloneOffset = {FCloneSource.X - at.x(), FCloneSource.Y - at.y()};
    state.CloneStartPending = false;
  }
  // The dialog owns the settings for as long as the stroke lives, since the stroke is built from a
  // reference to them.
  FStrokeSettings = std::make_unique<TDabSettings>(StrokeSettings());
  // The undo step must be opened before the stroke is made and lays its first dab, or the step
  // would begin from pixels already changed.
  Record();
  state.EngineIdle = false;
  state.PictureChanged = false;
  FStroke = std::make_unique<TRetouchStroke>(FLayer1, *FStrokeSettings, &FStart, FCloneSnapshot.Empty() ? nullptr : &FCloneSnapshot,
                                             FCloneOffset);
  // A line to the point of the press, so a click without any movement already leaves its mark.
  FStroke->LineTo(at.x(), at.y(), StrokeStep());
  ImageChanged(FStroke->Changed());
}

// Does nothing without a stroke, so callers need not check first. The stroke is destroyed before
// the settings it was given, and the undo step is committed after both are gone.
void TRDWorkshop::EndStroke() {
  if (!FStroke) return;
  FStroke.reset();
  FStrokeSettings.reset();
  WorkshopState().EngineIdle = true;
  Recorded();
  FNavigator->Refresh();
}

// Choosing "From File" for the first time asks for the picture right away; once one is loaded, the
// choice simply takes it up again.
void TRDWorkshop::BrushKindClicked() {
  if (FBrushFromFile->isChecked() && FBrushPicture.Empty()) LoadFileClick();
}

void TRDWorkshop::LoadFileClick() {
  auto dialog = PictureDialogs().CreatePictureOpenDialog();
  const std::optional<std::string> file = dialog->Execute(FHost.ProgramFolder() + "brushes");
  if (file) {
    // Decoding goes into a local bitmap, so a file that fails to load leaves the earlier brush
    // picture and its preview in place.
    TBitmap32 loaded;
    try {
      DecodeImageFile(*file, loaded);
      CopyPicture(loaded, FBrushPicture);
      FBrushPreview->setPixmap(QPixmap::fromImage(WrapBitmap(FBrushPicture).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      FBrushFromFile->setChecked(true);
    } catch (const Exception& e) {
      FHost.MessageDlgLang(QString::fromStdString(e.Message()), MsgInformation, MsgButtonOK);
    }
  }
  // After a cancelled dialog or a failed load with no earlier picture, the choice goes back to the
  // default brush, so "From File" does not stay checked with nothing behind it.
  if (FBrushPicture.Empty()) FBrushDefault->setChecked(true);
}

// All zoom changes pass through here, which keeps the view, the bar and the navigator in step. The
// view must be set before the bar, as the bar's handler compares its value with the view's zoom.
void TRDWorkshop::SetZoom(int percent) {
  percent = std::clamp(percent, 25, 1000);
  FView->SetZoom(percent);
  if (FZoomBar->value() != percent) FZoomBar->setValue(percent);
  FNavigator->update();
}

void TRDWorkshop::ZoomFit() {
  if (FLayer1.Empty()) return;
  const QSize room = FViewArea->viewport()->size();
  // The smaller ratio wins so that the whole picture fits: a room of 800 by 600 and a picture of
  // 1600 by 900 give 50 and 66.7, so the zoom is 50. A picture that would need less than 25 stays
  // at 25 and is scrolled. The test for an empty picture above prevents a division by zero.
  const double fit = std::min(room.width() * 100.0 / FLayer1.Width(), room.height() * 100.0 / FLayer1.Height());
  SetZoom(int(std::lround(std::clamp(fit, 25.0, 1000.0))));
}

}  // namespace orv
