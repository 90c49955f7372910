// The Effect tab's style view (the kinds of ready-made styles beside the program, their
// previews, the switch to the effect chain), the edit tabs' change, the "Efekty" menu
// that adds an effect or selects the one a shape has, and "more objects...".
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/common/qt_helpers.h"
#include "app/layers/layers_controller.h"
#include "app/library/library_controller.h"
#include "app/library/library_drops.h"
#include "app/library/template_browser.h"
#include "app/shell/add_shapes.h"
#include "app/shell/edit_commands.h"
#include "app/shell/style_view.h"
#include "app/toolbars/image_settings.h"
#include "app/toolbars/toolbars_controller.h"
#include "effects/cmyk_effect.h"
#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "engine/brackets.h"
#include "panels/effects/effect_captions.h"
#include "panels/io/effect_pictures.h"
#include "panels/io/style_writer.h"
#include "platform/imaging/image_format.h"
#include "platform/rtl/folders.h"
#include "platform/gfx/bitmap32.h"
#include "platform/ui/drag_record.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"

namespace orv {

namespace {

// The Effect menu's pictures at their own size, where a menu's icons would be smaller.
class TEffectMenuStyle : public QProxyStyle {
public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return EffectPictureSide;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The captions of the visible effects by position, as the built-in language has them;
// a language file of before the captions by class name may name more.
const char* const kEffectNames[] = {"Mask",   "Brightness/Contrast", "HSL Adjustment", "Sepia",   "Shadow",
                                    "Frame",  "Gradient",            "Texture",        "Reflection", "Blur",
                                    "WhiteBalance", "Noise",         "Bevel",          "MotionBlur", "Sharpen"};

}  // namespace

TStyleView::TStyleView(IShellHost& shell, TLibraryController& library, TToolbarsController& toolbars,
                       TLayersController& layers, TEditCommands& edit, TShapeCommands& shapes)
    : TController(shell, "StyleView"), Library(library), Toolbars(toolbars), Layers(layers), Edit(edit),
      Shapes(shapes) {}

void TStyleView::BuildStyleView() {
  QWidget* tsEffect = EditTab("tsEffect");
  FStyleView = new QWidget(tsEffect);
  FStyleView->setObjectName("pnlStyles");
  auto* lines = new QVBoxLayout(FStyleView);
  lines->setContentsMargins(4, 4, 4, 4);
  sComboEF1 = new QComboBox(FStyleView);
  sComboEF1->setObjectName("sComboEF1");
  connect(sComboEF1, &QComboBox::currentIndexChanged, this, [this] { sComboEF1Change(); });
  lines->addWidget(sComboEF1);
  ImageEnMView2 = new TThumbnailView(FStyleView);
  ImageEnMView2->setObjectName("ImageEnMView2");
  ImageEnMView2->SetSpacing(8);
  ImageEnMView2->SetSelectionWidth(4);
  ImageEnMView2->SetShowCaptions(false);
  connect(ImageEnMView2, &TThumbnailView::SelectionChanged, this, &TStyleView::ImageEnMView2ImageSelect);
  connect(ImageEnMView2, &TThumbnailView::ItemActivated, this, [this] { ImageEnMView2DblClick(); });
  connect(ImageEnMView2, &TThumbnailView::DragStarted, this, &TStyleView::ImageEnMView2StartDrag);
  lines->addWidget(ImageEnMView2, 1);
  sAdvanced1 = new QPushButton("Advanced", FStyleView);
  sAdvanced1->setObjectName("sAdvanced1");
  sAdvanced1->hide();
  connect(sAdvanced1, &QPushButton::clicked, this, &TStyleView::sAdvanced1Click);
  lines->addWidget(sAdvanced1);
  // Only its items are used: the captions of the effect entries by position, which an
  // older language file translates; the captions by class name are kept beside it.
  sListBox2 = new QComboBox(FStyleView);
  sListBox2->setObjectName("sListBox2");
  sListBox2->hide();
  for (const char* name : kEffectNames) sListBox2->addItem(name);
  new TEffectCaptions(Shell.PanelHost(), sListBox2);

  auto* fill = tsEffect->layout() ? qobject_cast<QVBoxLayout*>(tsEffect->layout()) : new QVBoxLayout(tsEffect);
  if (fill) {
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(FStyleView);
  }
  connect(&Shell.EditTabs(), &QTabWidget::currentChanged, this, [this] { pcEditChange(); });

  // ---- the "Efekty" menu, the fourth of the menu bar
  acSelectEffects = new QAction(&Window());
  acSelectEffects->setObjectName("acSelectEffects");
  mniEfekty = new QMenu(&Window());
  mniEfekty->setObjectName("mniEfekty");
  auto* menuStyle = new TEffectMenuStyle;  // over the program's style, whichever it is then
  menuStyle->setParent(mniEfekty);
  mniEfekty->setStyle(menuStyle);
  const QList<QAction*> menus = menuBar()->actions();
  menuBar()->insertMenu(menus.size() > 3 ? menus[3] : nullptr, mniEfekty);
  connect(mniEfekty, &QMenu::aboutToShow, this, [this] {
    BuildEffectsMenu(false, false, true, false);
    GiveMenuPictures();
  });

  AddMoreObject = new QAction("more objects...", &Window());
  AddMoreObject->setObjectName("AddMoreObject");
  connect(AddMoreObject, &QAction::triggered, this, &TStyleView::AddMoreObjectClick);
  // The Insert Shape menu ends with it.
  if (QMenu* pmInsertShape = Shapes.pmInsertShape) {
    pmInsertShape->addSeparator();
    pmInsertShape->addAction(AddMoreObject);
  }

  // ---- Save object and Replace Image: on the Shape menu and the page's popup menu
  acSaveShapeToFile = new QAction("Save object", &Window());
  acSaveShapeToFile->setObjectName("acSaveShapeToFile");
  connect(acSaveShapeToFile, &QAction::triggered, this, &TStyleView::acSaveShapeToFileExecute);
  acLoadFromFile = new QAction("Replace Image", &Window());
  acLoadFromFile->setObjectName("acLoadFromFile");
  connect(acLoadFromFile, &QAction::triggered, this, &TStyleView::acLoadFromFileExecute);
  for (QMenu* menu : {Window().findChild<QMenu*>("mniShape1"), Edit.pmPopupEdit}) {
    if (!menu) continue;
    menu->addSeparator();
    menu->addActions({acLoadFromFile, acSaveShapeToFile});
  }
}

void TStyleView::Refresh() {
  const int s = Document.SelectedCount();
  // Saved objects and Replace Image work on one shape; a picture is replaced in a photo.
  if (acSaveShapeToFile) acSaveShapeToFile->setEnabled(s == 1);
  if (acLoadFromFile) acLoadFromFile->setVisible(s == 1 && dynamic_cast<TdtpCropBitmap*>(Document.FocusedShape()));
  if (sAdvanced1) sAdvanced1->setVisible(s > 0);
  if (mniEfekty)
    for (QAction* entry : mniEfekty->actions()) entry->setEnabled(s == 1);
}

bool TStyleView::StyleViewShown() const { return sComboEF1 && !sComboEF1->isHidden(); }

// ---- the edit tabs ---------------------------------------------------------------------

void TStyleView::pcEditChange() {
  if (Shell.Destroying()) return;
  QTabWidget* pcEdit = &Shell.EditTabs();
  QWidget* active = pcEdit->currentWidget();
  QWidget *tsShape = EditTab("tsShape"), *tsEffect = EditTab("tsEffect");
  if ((active == tsShape || active == tsEffect) && Document.SelectedCount() > 0) {
    // The focus handler may turn to another tab; the one the user chose stays.
    Document.SetFocusedShape(Document.GetSelection(0));
    if (pcEdit->currentWidget() != active) {
      const QSignalBlocker quiet(pcEdit);
      pcEdit->setCurrentWidget(active);
    }
  }
  Document.SetAutoPageUpdate(active == EditTab("sTabSheet7"));
  if (active == EditTab("tsLayer")) Layers.FillLayers();
  if (active == tsEffect && sComboEF1) {
    const QString remembered = sComboEF1->currentText();
    std::vector<std::string> kinds;
    ListSubFolders((Folders.ProgramFolder + "styles").toStdString(), "*.*", kinds);
    {
      const QSignalBlocker quiet(sComboEF1);
      sComboEF1->clear();
      for (const std::string& kind : kinds) sComboEF1->addItem(QString::fromStdString(kind));
      const int again = remembered.isEmpty() ? -1 : sComboEF1->findText(remembered);
      sComboEF1->setCurrentIndex(again >= 0 ? again : (sComboEF1->count() > 0 ? 0 : -1));
    }
    sAdvanced1->setVisible(Document.SelectedCount() > 0);
    sComboEF1Change();
    Library.SkinThumbnailView(*ImageEnMView2);
  }
}

void TStyleView::EditTabsFollowFocus() {
  // A style being applied changes the focus on its way; the user's tab stays then.
  if (Document.FocusedShape() && !FLoadingStyle) {
    QWidget* active = Shell.EditTabs().currentWidget();
    if ((active != EditTab("tsLayer") && active != EditTab("tsEffect")) || Shapes.FJustAdded)
      Shell.EditTabs().setCurrentWidget(EditTab("tsShape"));
  }
  Shapes.FJustAdded = false;
}

// ---- the style view --------------------------------------------------------------------

void TStyleView::sComboEF1Change() {
  if (!ImageEnMView2) return;
  Library.SkinThumbnailView(*ImageEnMView2);
  const QString kind = sComboEF1->currentText();
  const QDir folder(Folders.ProgramFolder + "styles/" + kind);
  // A kind without its folder leaves the previews as they are.
  if (kind.isEmpty() || !folder.exists()) return;
  ImageEnMView2->Clear();
  ImageEnMView2->LockPaint();
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
    const QString file = folder.filePath(name);
    if (ImageFormatFromFileName(file.toStdString()).Format != ifUnknown) ImageEnMView2->AppendFile(file);
  }
  ImageEnMView2->UnlockPaint();
  if (ImageEnMView2->Count() > 0) ImageEnMView2->SetSelectedIndex(0);
}

void TStyleView::ImageEnMView2ImageSelect(int index) { Drag.FDragIndex = index; }

void TStyleView::ImageEnMView2StartDrag(int index) {
  Drag.FDragIndex = index;
  if (index < 0) return;
  ImageEnMView2->LockPaint();
  TDragRecord record;
  record.Source = ImageEnMView2->objectName().toStdString();
  record.Kind = dikThumbnail;
  record.Index = index;
  record.File = ImageEnMView2->FileName(index).toStdString();
  auto* data = new QMimeData;
  data->setData(TControlWidget::DragSourceMimeType, QByteArray::fromStdString(SerializeDragRecord(record)));
  if (const auto& OnStripDrag = Library.OnStripDrag) {
    OnStripDrag(data);
    delete data;
  } else {
    auto* drag = new QDrag(ImageEnMView2);
    drag->setMimeData(data);
    const QImage thumb = ImageEnMView2->Thumbnail(index);
    if (!thumb.isNull()) drag->setPixmap(QPixmap::fromImage(thumb.scaled(64, 64, Qt::KeepAspectRatio)));
    drag->exec(Qt::CopyAction);
  }
  ImageEnMView2->UnlockPaint();
}

void TStyleView::ImageEnMView2DblClick() {
  // The style goes to the focused shape.
  Drag.FDropTarget = 1000;
  if (Drag.FDragIndex >= 0) Shell.PlaceLibraryItem(Library.Drops().DoubleClicked(ImageEnMView2));
}

void TStyleView::sAdvanced1Click() {
  const bool styles = StyleViewShown();
  ImageEnMView2->setVisible(!styles);
  sComboEF1->setVisible(!styles);
  UpdateFrames();
}

void TStyleView::SwitchStyleView() {
  if (sComboEF1) sAdvanced1Click();
}

// ---- the "Efekty" menu -----------------------------------------------------------------

QString TStyleView::EffectDisplayName(int index) const {
  const QString byPosition = sListBox2 && index >= 0 && index < sListBox2->count() ? sListBox2->itemText(index)
                                                                                   : QString("effekt%1").arg(index);
  const std::vector<TEffectClassHolder> classes = ListEffectClasses();
  const auto* captions = sListBox2 ? sListBox2->findChild<TEffectCaptions*>() : nullptr;
  if (!captions || index < 0 || index >= int(classes.size())) return byPosition;
  return captions->Caption(classes[static_cast<size_t>(index)].Name, byPosition);
}

void TStyleView::BuildEffectsMenu(bool build, bool recaption, bool enableBySelection, bool toToolbar) {
  if (!mniEfekty) return;
  const QString tabCaption = Caption("tsEffect").trimmed();
  if (build) {
    const std::vector<TEffectClassHolder> classes = ListEffectClasses();
    mniEfekty->setTitle(tabCaption);
    if (!toToolbar) {
      mniEfekty->clear();
      for (size_t i = 0; i < classes.size(); ++i) {
        QAction* item = mniEfekty->addAction(QString::fromStdString(classes[i].Name));
        item->setObjectName(QString::fromStdString(classes[i].Name));
        connect(item, &QAction::triggered, this, [this, item] { acSelectEffectsExecute(item); });
      }
    }
    if (toToolbar) {
      // The toolbar's list: its caption first, selected, then the effects in the menu's order.
      QComboBox* list = Toolbars.frmImageSettings().sEfektLista1;
      const QSignalBlocker quiet(list);
      list->clear();
      list->addItem(tabCaption);
      for (size_t i = 0; i < classes.size(); ++i) list->addItem(EffectPicture(classes[i].Name), EffectDisplayName(int(i)));
      list->setIconSize(QSize(EffectPictureSide, EffectPictureSide));
      list->setCurrentIndex(0);
    }
  }
  if (enableBySelection) {
    const bool one = Document.SelectedCount() == 1;
    for (QAction* item : mniEfekty->actions()) item->setEnabled(one);
  }
  if (recaption) {
    mniEfekty->setTitle(tabCaption);
    const QList<QAction*> items = mniEfekty->actions();
    for (int i = 0; i < items.size(); ++i) items[i]->setText(EffectDisplayName(i));
  }
}

QIcon TStyleView::EffectPicture(const std::string& className) {
  if (!FEffectPicturesDrawn) {
    FEffectPicturesDrawn = true;
    // The face the saved styles show too, which the user may replace.
    const std::string face =
        PrepareFacePicture(Folders.SettingsFolder.toStdString(), Folders.ProgramFolder.toStdString());
    const TEffectPictureSources sources = EffectPictureSourcesIn(Folders.ProgramFolder.toStdString(), face);
    TWaitCursor hourglass;
    for (const TEffectClassHolder& kind : ListEffectClasses())
      if (std::unique_ptr<TBitmap32> picture = RenderEffectPicture(kind.Name, sources))
        FEffectPictures[kind.Name] = QIcon(QPixmap::fromImage(PictureToQImage(*picture)));
  }
  const auto found = FEffectPictures.find(className);
  return found == FEffectPictures.end() ? QIcon() : found->second;
}

void TStyleView::GiveMenuPictures() {
  if (!mniEfekty) return;
  for (QAction* item : mniEfekty->actions())
    if (item->icon().isNull()) item->setIcon(EffectPicture(item->objectName().toStdString()));
}

void TStyleView::acSelectEffectsExecute(QObject* sender) {
  if (!sender) return;
  std::string name = sender->objectName().toStdString();
  if (auto* list = qobject_cast<QComboBox*>(sender);
      list && Toolbars.FImageSettings && list == Toolbars.frmImageSettings().sEfektLista1) {
    // Item k of the toolbar's list is the menu's item k - 1; its caption item adds nothing.
    const int k = list->currentIndex();
    const QList<QAction*> items = mniEfekty->actions();
    {
      const QSignalBlocker quiet(list);
      list->setCurrentIndex(0);
    }
    if (k < 1 || k > items.size()) return;
    name = items[k - 1]->objectName().toStdString();
  }
  auto* shape = dynamic_cast<TdtpEffectShape*>(Document.FocusedShape());
  int p = -1;
  if (shape) {
    TUndoGroup group(Document);
    TUpdateBracket update(Document);
    for (int i = 0; i < shape->EffectCount(); ++i)
      if (shape->GetEffects(i)->ClassName() == name) p = i;
    if (p < 0) {
      const TdtpEffectClass effectClass = FindEffectClass(name);
      const int count = shape->EffectCount();
      // A CMYK preview shows the whole chain as it prints: it stays the last.
      if (count > 0 && EffectClassOf<TdtpCMYKEffect>()->Includes(*shape->GetEffects(count - 1))) {
        shape->InsertEffectOfClass(count - 1, effectClass, true);
        p = count - 1;
      } else {
        shape->AddEffectOfClass(effectClass, true);
        p = shape->EffectCount() - 1;
      }
    }
    group.Close();
    update.Close();
  }
  FSelectedEffectIndex = p < 0 ? 1000 : p;
  if (!shape) {
    UpdateFrames();
    return;
  }
  // The chain with the effect chosen, on the Effect tab.
  if (sComboEF1) {
    sComboEF1->hide();
    ImageEnMView2->hide();
  }
  Shell.EditTabs().setCurrentWidget(EditTab("tsEffect"));
  UpdateFrames();
}

// ---- more objects ----------------------------------------------------------------------

void TStyleView::AddMoreObjectClick() {
  TemplateResults().ChosenObject.clear();
  Library.ShowTemplateBrowser("style");
  const QString chosen = TemplateResults().ChosenObject;
  if (!chosen.isEmpty()) LoadObjectFile(chosen);
}

}  // namespace orv
