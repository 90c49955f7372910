// The Layers tab: one row per shape of the current page, bottom first, with the tool bar
// of the z-order commands and the all-shapes locks under it. The rows show the shapes'
// flags; each row is bound to the shape it was made for, so a row whose shape has gone
// or moved does nothing until the rows are made again.
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/common/exception_log.h"
#include "app/layers/layers_controller.h"
#include "engine/edit/z_order.h"
#include "engine/page.h"
#include "panels/layers/layer_component.h"
#include "panels/layers/layer_pictures.h"
#include "panels/layers/layers.h"
#include "panels/named_widgets.h"
#include "platform/rtl/scope.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_clipboard.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

constexpr int kIconPixels = 30;

// The classes captioned with their add command, by exact class.
struct TClassCaption {
  const char* ClassName;
  const char* Action;
};
constexpr TClassCaption kClassCaptions[] = {
    {"TdtpEllipseShape", "acShapeAddEllipse"},     {"TdtpRectangleShape", "acShapeAddRectangle"},
    {"TdtpRoundRectShape", "acShapeAddRoundRect"}, {"TdtpTriangleShape", "acShapeAddTriangle"},
    {"TdtpLineShape", "acShapeAddLine"},           {"TdtpStarShape", "acShapeAddStar"},
    {"TdtpBitmapShape", "acShapeAddBitmap"},       {"TdtpExposedMetafile", "acShapeAddMeta"},
};

QAction* NewMenuItem(QMenu* menu, const char* name, const char* caption) {
  auto* item = menu->addAction(caption);
  item->setObjectName(name);
  return item;
}

QToolButton* NewMenuButton(QToolBar* bar, const char* name, const char* picture, const char* hint, QMenu* menu) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setIcon(QIcon(LayerPicture(picture, {16, 16})));
  button->setToolTip(hint);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(button);
  return button;
}

}  // namespace

TLayersController::TLayersController(IShellHost& shell) : TController(shell, "LayersController") {}

bool TLayersController::LayersShown() const {
  const QWidget* shown = Shell.EditTabs().currentWidget();
  return shown && shown->objectName() == "tsLayer";
}

void TLayersController::BuildLayersTab() {
  QWidget* tsLayer = EditTab("tsLayer");
  auto* lines = new QVBoxLayout(tsLayer);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  Layers = new TLayers(tsLayer);
  Layers->setMinimumHeight(41);  // the side panel may be low; the rows scroll
  lines->addWidget(Layers, 1);
  connect(Layers, &TLayers::OnSelectionChanged, this, &TLayersController::LayersSelectionChanged);
  connect(Layers, &TLayers::OnStartDrag, this, &TLayersController::LayersStartDrag);
  // Delete on the rows deletes their shapes, asking first for two or more.
  Layers->SetDeleteAction(Shell.Action("acShapeDelete"));

  sToolBar1 = new QToolBar(tsLayer);
  sToolBar1->setObjectName("sToolBar1");
  sToolBar1->setIconSize(QSize(20, 20));
  for (const char* name : {"acMoveBack", "acMoveFwd", "acMoveToBg", "acMoveToFg"})
    if (QAction* a = Shell.Action(name)) sToolBar1->addAction(a);
  sToolBar1->addSeparator();
  pmLockAllMenu = new QMenu(sToolBar1);
  pmLockAllMenu->setObjectName("pmLockAllMenu");
  MenuItem1 = NewMenuItem(pmLockAllMenu, "MenuItem1", "Check All");
  MenuItem3 = NewMenuItem(pmLockAllMenu, "MenuItem3", "Uncheck All");
  connect(MenuItem1, &QAction::triggered, this, &TLayersController::MenuItem1Click);
  connect(MenuItem3, &QAction::triggered, this, &TLayersController::MenuItem3Click);
  pmMoveAllMenu = new QMenu(sToolBar1);
  pmMoveAllMenu->setObjectName("pmMoveAllMenu");
  mniCheckAll1 = NewMenuItem(pmMoveAllMenu, "mniCheckAll1", "Check All");
  mniUncheckAll1 = NewMenuItem(pmMoveAllMenu, "mniUncheckAll1", "Uncheck All");
  connect(mniCheckAll1, &QAction::triggered, this, &TLayersController::mniCheckAll1Click);
  connect(mniUncheckAll1, &QAction::triggered, this, &TLayersController::mniUncheckAll1Click);
  NewMenuButton(sToolBar1, "tbLockAll", "BBLOCK", "Lock selection of all shapes", pmLockAllMenu);
  NewMenuButton(sToolBar1, "tbMoveAll", "BBRECT", "Lock position of all shapes", pmMoveAllMenu);
  lines->addWidget(sToolBar1);
  // The tab's texts come from a section of their own, which later translations of the
  // window keep to.
  LanguageManager.Translate(tsLayer, "layers");
}

TdtpShape* TLayersController::LayerShape(int index) const {
  const auto* row = Layers ? dynamic_cast<const TLayerNode*>(Layers->GetLayerComponent(index)) : nullptr;
  if (!row || Document.CurrentPage() != FLayersPage || index >= Document.ShapeCount()) return nullptr;
  TdtpShape* shape = Document.GetShapes(index);
  return shape && shape->ShapeId() == row->ShapeId && index < static_cast<int>(FLayerShapes.size()) &&
                 FLayerShapes[static_cast<size_t>(index)].first == shape
             ? shape
             : nullptr;
}

bool TLayersController::LayerRowsMatchPage() const {
  if (!Layers || Document.CurrentPage() != FLayersPage || Document.ShapeCount() != Layers->LayerCount() ||
      Document.ShapeCount() != static_cast<int>(FLayerShapes.size()))
    return false;
  for (int i = 0; i < Document.ShapeCount(); ++i) {
    const TdtpShape* shape = Document.GetShapes(i);
    if (FLayerShapes[static_cast<size_t>(i)] != std::pair<const TdtpShape*, int32_t>(shape, shape->ShapeId()))
      return false;
  }
  return true;
}

void TLayersController::FillLayers() {
  if (!LayersShown()) return;
  if (!Layers) BuildLayersTab();
  sToolBar1->hide();
  Layers->hide();
  // Whatever happens to a row, the panel shows again with the rows made so far.
  TScopeExit shown([this] {
    Layers->show();
    sToolBar1->show();
  });
  Layers->Clear();
  FLayerShapes.clear();
  FLayersPage = Document.CurrentPage();
  for (int i = 0; i < Document.ShapeCount(); ++i) {
    TdtpShape* shape = Document.GetShapes(i);
    auto* row = new TLayerNode;
    try {
      row->ShapeId = shape->ShapeId();
      if (const auto* text = dynamic_cast<const TdtpTextBaseShape*>(shape)) {
        row->SetIcon(LayerPicture("imagetext", {28, 28}).toImage());
        row->SetCaption(ToQ(text->Text()));
      } else {
        if (auto picture = shape->RenderToBitmap(kIconPixels, kIconPixels, 0, dtScreen))
          row->SetIcon(PictureToQImage(*picture));
        const std::string kind = shape->ClassName();
        const QString number = QString::number(i);
        QString caption = "Shapes " + number;
        for (const TClassCaption& c : kClassCaptions)
          if (kind == c.ClassName) caption = Caption(c.Action).remove('&') + " " + number;
        if (kind == "TdtpCropBitmap") caption = QString::fromStdString(shape->Name()) + " " + number;
        if (IsBackground(*shape)) caption = Caption("acshapeaddbackground").remove('&');
        row->SetCaption(caption);
      }
    } catch (const std::exception&) {
      delete row;
      throw Exception("layer create error !!!");
    }
    connect(row, &TLayerComponent::OnVisibleToggle, this, &TLayersController::ApplyVisibleMarks);
    connect(row, &TLayerComponent::OnLockToggle, this, &TLayersController::ApplyLockMarks);
    connect(row, &TLayerComponent::OnOutlineToggle, this, &TLayersController::ApplyPositionMarks);
    Layers->InsertLayerComponent(i, row);
    FLayerShapes.emplace_back(shape, shape->ShapeId());
    Layers->ShowRowSelected(i, shape->Selected());
    row->SetLayerVisible(shape->Visible());
    row->SetLocked(!shape->AllowSelect());
    row->SetOutlined(!shape->AllowMove);
  }
  shown.Close();
}

void TLayersController::RefreshLayerRows() {
  if (!Layers || FLayersApplying || !LayersShown()) return;
  // Rows made for another list would show other shapes' flags.
  if (!LayerRowsMatchPage()) return FillLayers();
  for (int i = 0; i < Layers->LayerCount(); ++i) {
    const TdtpShape* shape = Document.GetShapes(i);
    TLayerComponent* row = Layers->GetLayerComponent(i);
    Layers->ShowRowSelected(i, shape->Selected());
    row->SetLayerVisible(shape->Visible());
    row->SetLocked(!shape->AllowSelect());
    row->SetOutlined(!shape->AllowMove);
  }
}

void TLayersController::LayersFollowPage() {
  if (!LayersShown() || FLayersApplying || LayerRowsMatchPage()) return;
  // Called from the document's notifications: a row that cannot be made is reported,
  // and the document's operation goes on.
  try {
    FillLayers();
  } catch (const std::exception& e) {
    if (auto* app = dynamic_cast<TOrvelleApplication*>(QCoreApplication::instance()); app && app->ExceptionHandler)
      app->ExceptionHandler->HandleException(Layers, e);
  }
}

void TLayersController::LayersAfterCommand() {
  if (!LayersShown()) return;
  FillLayers();
}

void TLayersController::LayersSelectionChanged() {
  if (!Layers) return;
  // The rows' choice, taken before the shapes move: each selection change of a shape
  // refreshes the rows from the shapes.
  std::vector<bool> chosen;
  for (int i = 0; i < Layers->LayerCount(); ++i) chosen.push_back(Layers->GetLayerComponent(i)->Selected());
  // A text still being typed into that the rows leave out is done with, as a click
  // beside it on the page ends it: it would otherwise keep the keys and the focus.
  if (const TdtpShape* edited = Document.EditedShape()) {
    bool kept = false;
    for (int i = 0; i < Layers->LayerCount(); ++i) kept = kept || (LayerShape(i) == edited && chosen[size_t(i)]);
    if (!kept) Document.DoEditClose(true);
  }
  {
    TRestore applying(FLayersApplying, true);
    for (int i = 0; i < Layers->LayerCount(); ++i) {
      TdtpShape* shape = LayerShape(i);
      if (!shape) continue;
      if (chosen[static_cast<size_t>(i)] && shape->AllowSelect()) {
        shape->SetSelected(true);
        UpdateActionStates();
      } else {
        shape->SetSelected(false);
      }
    }
  }
  // The shape of the row clicked last is the one the frames and the Efekty menu work
  // on, as a click on the page focuses what it selects; a focus the rows took away
  // moves to the first shape still chosen.
  TdtpShape* clicked = LayerShape(Layers->SelectedIndex());
  if (clicked && clicked->Selected()) {
    Document.SetFocusedShape(clicked);
  } else if (const TdtpShape* focused = Document.FocusedShape(); focused && !focused->Selected()) {
    Document.SetFocusedShape(Document.SelectedCount() > 0 ? Document.GetSelection(0) : nullptr);
  }
}

void TLayersController::LayersStartDrag() {
  if (!Layers) return;
  Drag.FDragSourceKind = dikLayer;
  Drag.FDragSourceIndex = Layers->SelectedIndex();
  Drag.FDragSourceControl = Layers;
  TDragRecord record;
  record.Source = Layers->objectName().toStdString();
  record.Kind = dikLayer;
  record.Index = Layers->SelectedIndex();
  QMimeData* data = TControlWidget::CreateDragData(record);
  if (OnLayersDrag) {
    OnLayersDrag(data);
    delete data;
    return;
  }
  auto* drag = new QDrag(Layers);
  drag->setMimeData(data);
  if (const TLayerComponent* row = Layers->GetLayerComponent(Layers->SelectedIndex()); row && !row->GetIcon().isNull())
    drag->setPixmap(QPixmap::fromImage(row->GetIcon()));
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// ---- the marks --------------------------------------------------------------------------

void TLayersController::ApplyVisibleMarks(TLayerComponent*) {
  if (!Layers) return;
  {
    TRestore applying(FLayersApplying, true);
    for (int i = 0; i < Layers->LayerCount(); ++i)
      if (TdtpShape* shape = LayerShape(i)) shape->SetVisible(Layers->GetLayerComponent(i)->LayerVisible());
  }
  // A hidden shape is no longer selected: its row says so.
  RefreshLayerRows();
}

void TLayersController::ApplyLockMarks(TLayerComponent*) {
  if (!Layers) return;
  for (int i = 0; i < Layers->LayerCount(); ++i) {
    TdtpShape* shape = LayerShape(i);
    if (!shape) continue;
    const bool locked = Layers->GetLayerComponent(i)->Locked();
    shape->AllowDelete = !locked;
    // A shape named "tlo" is never edited, locked or not.
    shape->AllowEdit = !locked && shape->Name() != "tlo";
    shape->SetAllowSelect(!locked);
    shape->SetModified(true);
  }
  Document.SetModified(true);
  UpdateActionStates();
}

void TLayersController::ApplyPositionMarks(TLayerComponent*) {
  if (!Layers) return;
  for (int i = 0; i < Layers->LayerCount(); ++i) {
    TdtpShape* shape = LayerShape(i);
    if (!shape) continue;
    if (Layers->GetLayerComponent(i)->Outlined()) {
      shape->AllowResize = shape->AllowMove = shape->AllowRotate = false;
    } else if (shape->Name() == "tlo") {
      // Its position stays locked: it only becomes selectable again.
      shape->SetAllowSelect(true);
    } else {
      shape->AllowResize = shape->AllowMove = shape->AllowRotate = true;
    }
    shape->SetModified(true);
  }
  Document.SetModified(true);
  UpdateActionStates();
}

// ---- the tool bar's menus: every shape of the page at once, with no undo; row i's mark
// follows where row i still stands for shape i ------------------------------------------

void TLayersController::MenuItem1Click() {
  for (int i = 0; i < Document.ShapeCount(); ++i) {
    TdtpShape* shape = Document.GetShapes(i);
    shape->SetAllowSelect(false);
    shape->AllowDelete = shape->AllowEdit = false;
    if (LayerShape(i) == shape) Layers->GetLayerComponent(i)->SetLocked(true);
  }
}

void TLayersController::MenuItem3Click() {
  for (int i = 0; i < Document.ShapeCount(); ++i) {
    TdtpShape* shape = Document.GetShapes(i);
    shape->SetAllowSelect(true);
    shape->AllowDelete = shape->AllowEdit = true;
    if (LayerShape(i) == shape) Layers->GetLayerComponent(i)->SetLocked(false);
  }
}

void TLayersController::mniCheckAll1Click() {
  for (int i = 0; i < Document.ShapeCount(); ++i) {
    TdtpShape* shape = Document.GetShapes(i);
    shape->AllowResize = shape->AllowMove = shape->AllowRotate = false;
    if (LayerShape(i) == shape) Layers->GetLayerComponent(i)->SetOutlined(true);
  }
}

void TLayersController::mniUncheckAll1Click() {
  for (int i = 0; i < Document.ShapeCount(); ++i) {
    TdtpShape* shape = Document.GetShapes(i);
    shape->AllowResize = shape->AllowMove = shape->AllowRotate = true;
    if (LayerShape(i) == shape) Layers->GetLayerComponent(i)->SetOutlined(false);
  }
}

}  // namespace orv
