/*
 * Walks the user through four tabs that choose a template, photos and a background, shows the
 * result in a scratch document, and at the end builds the real project from those choices. A
 * template must load first: FTemplateFile stays empty until one has, and while it is empty neither
 * Next nor Finish does its work. The photos and the background are then put into dtpDocument1 at
 * preview quality. Finish opens the template again in the main document, places the same
 * background and loads the photos afresh, pairing the "Photo" shapes of the two pages by their
 * order. The preview must therefore live until that pairing is done.
 */
#include "app/wizard/creator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <random>
#include <utility>

#include "app/common/message_dialog.h"
#include "app/common/progress_window.h"
#include "app/common/qt_helpers.h"
#include "app/io/image_index.h"
#include "app/io/project_file.h"
#include "app/library/library_controller.h"
#include "app/library/template_browser.h"
#include "app/wizard/wizard.h"
#include "app/wizard/wizard_controller.h"
#include "effects/gradient_effect.h"
#include "engine/edit/z_order.h"
#include "engine/page.h"
#include "engine/resources/resource.h"
#include "engine/shape_roles.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/picture_dialogs.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

// The resource's request for its preview quality, which it takes as 150 dpi.
constexpr float PreviewQualityDpi = 90321;

// The format with its "%d"s replaced by the numbers in turn.
QString FormatNumbers(QString format, std::initializer_list<int> numbers) {
  // The search restarts at the front for each number, which works because digits never form a new
  // "%d". "Step %d of %d" with 2 and 4 becomes "Step 2 of 4". A format with fewer places ignores
  // the surplus numbers.
  for (int n : numbers) {
    const qsizetype at = format.indexOf("%d");
    if (at < 0) break;
    format.replace(at, 2, QString::number(n));
  }
  return format;
}

// A file that cannot be opened or is shorter than four bytes gives false, the same answer as a
// wrong signature.
bool StartsWithStor(const QString& fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) && f.read(4) == "STOR";
}

// The colour soft edges of a shape's picture blend towards: its outline or its fill,
// else the page's.
TColor MatteColor(TdtpShape& shape, TColor pageColor) {
  // The gradient test has to come first: a text or polygon with a gradient would otherwise return
  // one of its plain colours in the branches below.
  if (auto* effects = dynamic_cast<TdtpEffectShape*>(&shape))
    for (int i = 0; i < effects->EffectCount(); ++i)
      if (dynamic_cast<TdtpGradientEffect*>(effects->GetEffects(i))) return pageColor;
  if (auto* text = dynamic_cast<TdtpTextBaseShape*>(&shape))
    return text->FontUseOutline() ? text->FontOutlineColor() : text->GetFontColor();
  if (auto* polygon = dynamic_cast<TdtpPolygonShape*>(&shape))
    return polygon->UseOutline() ? polygon->OutlineColor() : polygon->FillColor();
  return pageColor;
}

bool FileExists(const std::string& file) { return !file.empty() && QFileInfo(QString::fromStdString(file)).isFile(); }

// Loads file into an image shape, its proportions left to the placeholder's.
bool LoadIntoShape(IImageShape& image, const std::string& file, float width, float height, float dpi) {
  // The flag is the template's own setting, so it is put back after the load, also when the load
  // reports failure.
  const bool adapt = image.AdaptAspectToImage();
  image.SetAdaptAspectToImage(false);
  const bool loaded = image.LoadImageFile(file, width, height, dpi);
  image.SetAdaptAspectToImage(adapt);
  return loaded;
}

// A button of the wizard, its objectName its first caption, placed at a fixed spot.
QPushButton* PlacedButton(QWidget* parent, const char* name, const QRect& at) {
  auto* b = new QPushButton(name, parent);
  b->setObjectName(name);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // whichever one has the focus, such as Remove all.
  b->setAutoDefault(false);
  b->setGeometry(at);
  return b;
}

QLabel* PlacedLabel(QWidget* parent, const char* name, const QRect& at) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setGeometry(at);
  return l;
}

}  // namespace

// The same seed gives the same order. A negative or zero count gives an empty list, and a count of
// 1 gives just 0.
std::vector<int> ShuffledPhotoOrder(int count, uint32_t seed) {
  std::vector<int> order(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) order[size_t(i)] = i;
  std::mt19937 random(seed);
  // Place k swaps with a place strictly below it, so from two photos on none keeps its original
  // position. With two photos the sole step is k = 1, j = 0, and the result is always 1, 0.
  for (int k = count - 1; k >= 0; --k) {
    // At k = 0 the range would run from 0 to -1, which the distribution does not allow, so the
    // last step swaps the first place with itself.
    const int j = k == 0 ? 0 : std::uniform_int_distribution<int>(0, k - 1)(random);
    std::swap(order[size_t(k)], order[size_t(j)]);
  }
  return order;
}

// The result follows the page's shape order, which the dealing of photos and the pairing at Finish
// both depend on. The pointers still belong to the page and are good until their shapes are
// removed.
std::vector<TdtpShape*> ShapesNamed(const TdtpPage& page, const std::string& name) {
  std::vector<TdtpShape*> shapes;
  for (int i = 0; i < page.GetShapeCount(); ++i)
    if (TdtpShape* s = page.GetShapes(i); s && s->Name() == name) shapes.push_back(s);
  return shapes;
}

TfrmCreator::TfrmCreator(TWizardController& main, QWidget* parent) : QDialog(parent), FMain(main) {
  setObjectName("frmCreator");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(FormWidth, FormHeight);
  dtpDocument1.DisableUndo();
  dtpDocument1.SetShowMargins(false);
  BuildControls();
  FTemplateFile.clear();
  setWindowTitle(FMain.Constant("strDesignWizard"));
}

// Deleting a child widget also takes it off its parent's list, so sPanel1 does not delete it a
// second time.
TfrmCreator::~TfrmCreator() {
  // The widget shows the document, which goes before the dialog's children do.
  delete PreviewWidget;
  PreviewWidget = nullptr;
}

// The order matters: the four step builders place their controls on the sheets BuildPages makes,
// and BuildWizard takes over buttons and the tab control that must exist by then.
void TfrmCreator::BuildControls() {
  BuildHeading();
  BuildPages();
  BuildTemplateStep();
  BuildPhotosStep();
  BuildBackgroundStep();
  BuildFinishStep();
  BuildPreview();
  BuildWizard();
  // The background list is read anew whenever its tab comes forward, so pictures added to the
  // folder meanwhile appear. The sheet is compared, not its index, so this does not depend on the
  // tab order.
  connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (sPageControl1->widget(index) == sTabSheet2) sTabSheet2Show();
  });
}

// The step's caption and what it asks for.
void TfrmCreator::BuildHeading() {
  lblCaption = PlacedLabel(this, "lblCaption", QRect(12, 10, 360, 26));
  QFont heading = lblCaption->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  lblCaption->setFont(heading);
  lblDescription = PlacedLabel(this, "lblDescription", QRect(12, 40, 360, 36));
  lblDescription->setWordWrap(true);
}

// One tab a step, in the order the wizard walks them.
void TfrmCreator::BuildPages() {
  sPageControl1 = new QTabWidget(this);
  sPageControl1->setObjectName("sPageControl1");
  sPageControl1->setGeometry(8, 80, 370, 410);
  auto page = [this](QWidget*& sheet, const char* name) {
    sheet = new QWidget;
    sheet->setObjectName(name);
    sPageControl1->addTab(sheet, name);
  };
  // The numbers in the names do not follow the steps: index 0 is sTabSheet1, 1 is sTabSheet4, 2 is
  // sTabSheet2 and 3 is sTabSheet3. The wizard, the step descriptions and Wizard1AfterNext count
  // by index.
  page(sTabSheet1, "sTabSheet1");
  page(sTabSheet4, "sTabSheet4");
  page(sTabSheet2, "sTabSheet2");
  page(sTabSheet3, "sTabSheet3");
}

// Step 1: the template.
void TfrmCreator::BuildTemplateStep() {
  sBitBtn4 = PlacedButton(sTabSheet1, "sBitBtn4", QRect(40, 60, 280, 40));
  sBitBtn5 = PlacedButton(sTabSheet1, "sBitBtn5", QRect(40, 120, 280, 40));
  sBitBtn5->setEnabled(false);  // never enabled: there is nothing behind it

  connect(sBitBtn4, &QPushButton::clicked, this, &TfrmCreator::sBitBtn4Click);
}

// Step 2: the photos, their buttons and the preview of the one clicked.
void TfrmCreator::BuildPhotosStep() {
  sListBox1 = new QListWidget(sTabSheet4);
  sListBox1->setObjectName("sListBox1");
  // Several entries can be marked for one press of Remove, while the picture shown follows the
  // entry clicked last.
  sListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  sListBox1->setGeometry(6, 6, 226, 200);
  sAddFiles1 = PlacedButton(sTabSheet4, "sAddFiles1", QRect(238, 6, 120, 28));
  sAddFolder1 = PlacedButton(sTabSheet4, "sAddFolder1", QRect(238, 38, 120, 28));
  sRemoveFiles1 = PlacedButton(sTabSheet4, "sRemoveFiles1", QRect(238, 70, 120, 28));
  sRemoveAll1 = PlacedButton(sTabSheet4, "sRemoveAll1", QRect(238, 102, 120, 28));
  sRefresh1 = PlacedButton(sTabSheet4, "sRefresh1", QRect(238, 134, 120, 28));
  // A label, not an input: SetCaptions makes it the heading of the picture under it.
  edDefaultPageWidth = PlacedLabel(sTabSheet4, "edDefaultPageWidth", QRect(6, 212, 226, 20));
  ImageEnView1 = PlacedLabel(sTabSheet4, "ImageEnView1", QRect(6, 234, 226, 140));
  ImageEnView1->setAlignment(Qt::AlignCenter);
  ImageEnView1->setFrameShape(QFrame::StyledPanel);

  connect(sAddFiles1, &QPushButton::clicked, this, &TfrmCreator::sAddFiles1Click);
  connect(sAddFolder1, &QPushButton::clicked, this, &TfrmCreator::sAddFolder1Click);
  connect(sRemoveFiles1, &QPushButton::clicked, this, &TfrmCreator::sRemoveFiles1Click);
  connect(sRemoveAll1, &QPushButton::clicked, this, &TfrmCreator::sRemoveAll1Click);
  connect(sRefresh1, &QPushButton::clicked, this, &TfrmCreator::sRefresh1Click);
  connect(sListBox1, &QListWidget::itemClicked, this, &TfrmCreator::sListBox1Click);
}

// Step 3: the background.
void TfrmCreator::BuildBackgroundStep() {
  sLabel1 = PlacedLabel(sTabSheet2, "sLabel1", QRect(6, 6, 350, 20));
  ImageEnMView1 = new TThumbnailView(sTabSheet2);
  ImageEnMView1->setObjectName("ImageEnMView1");
  ImageEnMView1->setGeometry(6, 28, 350, 300);
  ImageEnMView1->SetThumbnailSize(100);
  datafromtable = PlacedButton(sTabSheet2, "datafromtable", QRect(6, 334, 160, 28));
  datafromtable->setText("Data from table");

  // A current index below zero means nothing is selected, and the background already placed then
  // stays.
  connect(ImageEnMView1, &TThumbnailView::SelectionChanged, this, [this](int current) {
    if (current >= 0) ImageEnMView1ImageSelect(current);
  });
}

// Step 4: finish.
void TfrmCreator::BuildFinishStep() {
  sBitBtn8 = PlacedButton(sTabSheet3, "sBitBtn8", QRect(40, 60, 280, 40));
}

// Always shown: the page's preview and the Prior, Next and Cancel buttons.
void TfrmCreator::BuildPreview() {
  sPanel1 = new QWidget(this);
  sPanel1->setObjectName("sPanel1");
  sPanel1->setGeometry(388, 80, PreviewWidth, PreviewHeight);
  PreviewWidget = new TControlWidget(dtpDocument1, sPanel1);
  PreviewWidget->setObjectName("dtpDocument1");
  PreviewWidget->setGeometry(0, 0, PreviewWidth, PreviewHeight);
  // Prior and Next get no connection here, because BuildWizard hands them to Wizard1, which reacts
  // to their clicks. Cancel is connected directly.
  sBitBtn1 = PlacedButton(this, "sBitBtn1", QRect(458, 506, 100, 32));
  sBitBtn2 = PlacedButton(this, "sBitBtn2", QRect(568, 506, 100, 32));
  sBitBtn3 = PlacedButton(this, "sBitBtn3", QRect(682, 506, 100, 32));
  connect(sBitBtn3, &QPushButton::clicked, this, &TfrmCreator::sBitBtn3Click);
}

// The wizard that walks the tabs with Prior, Next and Finish.
void TfrmCreator::BuildWizard() {
  Wizard1 = new TWizard(this);
  Wizard1->setObjectName("Wizard1");
  Wizard1->SetPrior(sBitBtn1);
  Wizard1->SetNext(sBitBtn2);
  Wizard1->SetFinish(sBitBtn8);
  // Indices 0 to 3 cover the four tabs. A further tab needs a higher last index, which also feeds
  // the "of 4" in the heading, and another entry among the descriptions in UpdateStepHeading.
  Wizard1->SetFirstIndex(0);
  Wizard1->SetLastIndex(3);
  Wizard1->SetDefImages(false);
  Wizard1->SetDesigner(false);
  Wizard1->SetPageCtrl(sPageControl1);
  // The Finish button runs through the wizard's event only: a second connection of its
  // own would open the template twice.
  Wizard1->OnFinishClick = [this](QObject*) { sBitBtn7Click(); };
  // canJump is passed by reference, so the handler's answer decides whether the wizard moves on.
  Wizard1->BeforeNext = [this](QObject*, int pageIndex, bool& canJump) { Wizard1BeforeNext(pageIndex, canJump); };
  Wizard1->AfterNext = [this](QObject*, int pageIndex) { Wizard1AfterNext(pageIndex); };
  Wizard1->AfterPrior = [this](QObject*, int pageIndex) { Wizard1AfterPrior(pageIndex); };
}

// ---- showing and closing ------------------------------------------------------------------

void TfrmCreator::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show event comes from the window system, for instance when a minimized window is
  // restored. Running FormShow then would throw the user back to the first step and forget the
  // chosen background.
  if (!event->spontaneous()) FormShow();
}

// Disables the main window for as long as the wizard is up. FormCloseQuery enables it again on a
// cancel, and sBitBtn7Click on a finish, so a new way of closing must do so too.
void TfrmCreator::FormShow() {
  FMain.Window().setEnabled(false);
  dtpDocument1.ZoomToFit();
  sPageControl1->setCurrentIndex(0);
  // The wizard is stepped back through its own Prior until its index is 0. The limit of 16 ends
  // the loop should a step back not lower the index.
  for (int guard = 0; Wizard1->CurrIndex() > 0 && guard < 16; ++guard) Wizard1->PriorClick();
  Wizard1->UpdateButtons();
  sPanel1->show();
  PreviewWidget->show();
  SetCaptions();
  UpdateStepHeading();
  FMain.Library.SkinThumbnailView(*ImageEnMView1);
  // A choice left from an earlier showing would otherwise be put into the next project by Finish.
  FChosenBackground = NoBackground;
}

// Runs at every FormShow, so a language changed between two showings is picked up. A missing
// command or an empty text falls back to the built-in English caption.
void TfrmCreator::SetCaptions() {
  auto hint = [](QAction* action, const char* fallback) {
    const QString text = action ? action->toolTip() : QString();
    return text.isEmpty() ? QString(fallback) : text;
  };
  auto constant = [this](const char* name, const char* fallback) {
    const QString text = FMain.Constant(name);
    return text.isEmpty() ? QString(fallback) : text;
  };
  setWindowTitle(constant("strDesignWizard", "Design wizard"));
  sBitBtn4->setText(hint(FMain.Shell.Action("acFileOpen"), "Open a document"));
  sBitBtn5->setText(hint(FMain.Shell.Action("acFileNew"), "Create new document"));
  sAddFiles1->setText(constant("strAddFiles", "Add files..."));
  sAddFolder1->setText(constant("strAddFolder", "Add folder..."));
  sRemoveFiles1->setText(constant("strRemoveFile", "Remove"));
  sRemoveAll1->setText(constant("strRemoveAll", "Remove all"));
  sRefresh1->setText(constant("strRefresh", "Mix again"));
  edDefaultPageWidth->setText(constant("strPhoto", "Photo"));
  sLabel1->setText(constant("strBackground", "Background"));
  sBitBtn8->setText(constant("strExecute", "Create the project"));
  sBitBtn1->setText(constant("strBtnBack", "< Back"));
  sBitBtn2->setText(constant("strBtnNext", "Next >"));
  sBitBtn3->setText(constant("strBtnCancel", "Cancel"));
}

void TfrmCreator::UpdateStepHeading() {
  QString format = FMain.Constant("strStepDisplay");
  if (format.isEmpty()) format = "Step %d of %d";
  // The wizard counts from 0 and people from 1: index 1 with a last index of 3 reads "Step 2 of
  // 4".
  lblCaption->setText(FormatNumbers(format + "  ", {Wizard1->CurrIndex() + 1, Wizard1->LastIndex() + 1}));
  static const char* descriptions[] = {"strStepTemplate", "strStepPhotos", "strStepBackground", "strStepFinish"};
  // The clamp keeps an index outside 0 to 3 from reading past the four descriptions.
  const int step = std::clamp(Wizard1->CurrIndex(), 0, 3);
  lblDescription->setText(FMain.Constant(descriptions[step]));
}

// The file name and the document are emptied together, so that Next is never allowed with an empty
// preview. The selection goes before the shapes it refers to.
void TfrmCreator::ResetPreview() {
  FTemplateFile.clear();
  dtpDocument1.ClearSelection();
  dtpDocument1.Clear();
}

// One close can run this twice, since Qt's closeEvent calls reject on a visible dialog. Both steps
// can be repeated without further effect.
void TfrmCreator::FormCloseQuery() {
  ResetPreview();
  FMain.Window().setEnabled(true);
}

void TfrmCreator::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so the cleanup has to be called here as well as in
// closeEvent.
void TfrmCreator::reject() {
  FormCloseQuery();
  QDialog::reject();
}

// ---- the steps --------------------------------------------------------------------------------

void TfrmCreator::Wizard1BeforeNext(int, bool& canJump) {
  // Assigned both ways: a refusal must not outlast the template that lifts it.
  canJump = !FTemplateFile.isEmpty();
  if (canJump) return;
  // The refusal is explained with the open command's tip, the same words the template button
  // carries, so the message names the button to press.
  const QAction* acFileOpen = FMain.Shell.Action("acFileOpen");
  const QString text =
      acFileOpen && !acFileOpen->toolTip().isEmpty() ? acFileOpen->toolTip() : QString("Open a document");
  MessageDlgLang(text, mtInformation, mbOK, 0, FMain.WarningRow());
}

void TfrmCreator::ShowPreviewDocument() {
  if (!sPanel1->isVisible()) return;
  PreviewWidget->show();
  PreviewWidget->setGeometry(0, 0, PreviewWidth, PreviewHeight);
  dtpDocument1.ZoomToFit();
}

void TfrmCreator::Wizard1AfterNext(int pageIndex) {
  ShowPreviewDocument();
  if (pageIndex == 2) ImageEnMView1->setFocus();
  UpdateStepHeading();
}

void TfrmCreator::Wizard1AfterPrior(int) {
  ShowPreviewDocument();
  UpdateStepHeading();
}

// The last choice is cleared before the browser opens, so leaving it without choosing cannot load
// the previous template again. The result is read as soon as the call returns.
void TfrmCreator::sBitBtn4Click() {
  FMain.Shell.TemplateMode() = "creator";
  TemplateResults().ChosenTemplate.clear();
  FMain.Library.ShowTemplateBrowser(FMain.Shell.TemplateMode());
  TemplateChosen(TemplateResults().ChosenTemplate);
}

void TfrmCreator::TemplateChosen(const QString& fileName) {
  if (!fileName.isEmpty()) {
    // The resolution is set before the load so that reading already works at preview size, and
    // again after it in case the file brought its own.
    dtpDocument1.SetRenderDPI(PreviewDpi);
    try {
      LoadTemplate(fileName);
    } catch (...) {
      // Nothing of it is kept: Next stays refused until a template reads.
      ResetPreview();
      // Passing the exception on also skips the click on Next below, so the wizard stays on the
      // template step.
      throw;
    }
    dtpDocument1.SetRenderDPI(PreviewDpi);
    dtpDocument1.ZoomToFit();
    // StretchTemplate deletes whatever is selected when it ends, so a selection left by the load
    // has to go first or those shapes would be lost.
    dtpDocument1.ClearSelection();
    StretchTemplate();
  }
  // This also runs when no file was chosen. With no template loaded, Wizard1BeforeNext refuses and
  // shows its message; with an earlier one still loaded, the wizard moves on with that.
  sBitBtn2->click();
}

// Fits the current page's background to the page, removes the shapes named "obwd" and "obwdnow"
// and sets the edge colours. The shapes to remove are just selected inside the loop and deleted
// after it, so the indices do not shift while it runs.
void TfrmCreator::StretchTemplate() {
  TdtpPage* page = dtpDocument1.CurrentPage();
  if (!page) return;
  const float width = page->PageWidth(), height = page->PageHeight();
  for (int i = 0; i < page->GetShapeCount(); ++i) {
    TdtpShape* shape = page->GetShapes(i);
    if (!shape) continue;
    // On a page of 210 by 297 a bitmap becomes 210.2 by 297.2, while a shape of another kind gets
    // exactly 210 by 297.
    if (shape->Name() == "tlo") {
      // A picture a hair larger than the page, so no line of paper shows at its edges.
      if (dynamic_cast<TdtpBitmapShape*>(shape)) shape->SetDocBounds(0, 0, width + 0.2f, height + 0.2f);
      else shape->SetDocBounds(0, 0, width, height);
    }
    if (shape->Name() == "obwdnow" || shape->Name() == "obwd") {
      // Selecting is allowed first, so that a shape the template made unselectable can still be
      // marked for deletion.
      shape->SetAllowSelect(true);
      shape->SetSelected(true);
    }
    shape->SetBHandleEdgeColor(MatteColor(*shape, page->PageColor()));
  }
  if (dtpDocument1.HasSelection()) dtpDocument1.DeleteSelection();
}

void TfrmCreator::LoadTemplate(const QString& fileName) {
  // The signature is tested before the reader touches the document, and the empty file name keeps
  // Next refused.
  if (!StartsWithStor(fileName)) {
    FTemplateFile.clear();
    throw ETemplateLoadError("load file error !!!");
  }
  // The project reader takes the three container forms ("pageor", "pageornew", a bare
  // document container); the whole-file zlib form never gets here, as it is no
  // container. Its inflation cap guards the preview as it guards a project.
  LoadProjectFile(dtpDocument1, fileName.toStdString());
  // Set after the reader has returned, so a template that fails halfway never counts as chosen.
  FTemplateFile = fileName;
  dtpDocument1.SetViewStyle(vsPrintLayout);
  dtpDocument1.ZoomToFit();
  dtpDocument1.SetUndoEnabled(false);
}

// ---- step 2: the photos ----------------------------------------------------------------------

QString TfrmCreator::PhotoFolder() const { return QString::fromStdString(FMain.Settings().spphoto); }

// The files come in list order, and the numbers in FPhotoOrder are positions in this list.
QStringList TfrmCreator::PhotoFiles() const {
  QStringList files;
  for (int i = 0; i < sListBox1->count(); ++i) files << sListBox1->item(i)->data(Qt::UserRole).toString();
  return files;
}

void TfrmCreator::AddPhotoFiles(const QStringList& files) {
  // The name is shown, the whole path is kept and shown as the entry's tip.
  for (const QString& f : files) {
    // Created with the list as its parent, the entry adds itself and belongs to the list. A file
    // added twice is listed twice and can fill two placeholders.
    auto* item = new QListWidgetItem(QFileInfo(f).fileName(), sListBox1);
    item->setData(Qt::UserRole, f);
    item->setToolTip(f);
  }
}

void TfrmCreator::ShowPhoto(const QString& file) {
  // Cleared first, so that each early return below leaves the label blank instead of showing the
  // previous photo.
  ImageEnView1->clear();
  if (file.isEmpty()) return;
  TBitmap32 picture;
  TDecodeOptions options;
  options.TargetWidth = ImageEnView1->width();
  options.TargetHeight = ImageEnView1->height();
  try {
    DecodeImageFile(file.toStdString(), picture, options);
  } catch (const std::exception&) {
    return;  // a picture that does not open shows nothing; the list keeps it
  }
  if (picture.Empty()) return;
  // The 4 pixels leave room for the label's frame. The 226 by 140 label gives 222 by 136, in which
  // a 3000 by 2000 photo becomes 204 by 136.
  const QImage shown = PictureToQImage(picture).scaled(ImageEnView1->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation);
  ImageEnView1->setPixmap(QPixmap::fromImage(shown));
}

void TfrmCreator::sAddFiles1Click() {
  const std::unique_ptr<IPictureOpenDialog> dialog = PictureDialogs().CreatePictureOpenDialog();
  if (!dialog) return;
  const std::vector<std::string> chosen = dialog->ExecuteMultiple(PhotoFolder().toStdString());
  for (const std::string& file : chosen) AddPhotoFiles({QString::fromStdString(file)});
  // The first photo of the whole list is shown, which need not be one of those just added.
  if (sListBox1->count() > 0) ShowPhoto(PhotoFiles().first());
  WaitProcessing(250);
  // The photos are dealt again even when nothing new was chosen, so the preview can change after
  // an empty choice.
  sRefresh1Click();
}

void TfrmCreator::sAddFolder1Click() {
  const std::unique_ptr<IFolderDialog> dialog = PictureDialogs().CreateFolderDialog();
  if (!dialog) return;
  TFolderDialogOptions options;
  // In a button's text the ampersand marks the shortcut key; a dialog caption would show it as a
  // character.
  options.Caption = sAddFolder1->text().remove('&').toStdString();
  options.OkCaption = FMain.Constant("dlgok").toStdString();
  options.CancelCaption = FMain.Constant("dlgcancel").toStdString();
  if (QFileInfo(PhotoFolder()).isDir()) options.Folder = PhotoFolder().toStdString();
  if (const std::optional<std::string> folder = dialog->Execute(options)) {
    // The closing slash is needed because entry names are appended directly to this string.
    const std::string dir = QDir(QString::fromStdString(*folder)).absolutePath().toStdString() + "/";
    // Subfolders are skipped, not searched, and files that are not indexable pictures are left
    // out.
    for (const TFolderEntry& entry : ListFolderEntries(dir))
      if (!entry.Folder && IsIndexablePicture(entry.Name)) AddPhotoFiles({QString::fromStdString(dir + entry.Name)});
  }
  activateWindow();
  WaitProcessing(250);
  sRefresh1Click();
}

void TfrmCreator::sRemoveFiles1Click() {
  // selectedItems returns a list of its own, so deleting while walking it is fine, and a deleted
  // entry leaves the list box by itself. The placeholders keep their pictures, and Finish reads
  // those, not this list.
  for (QListWidgetItem* item : sListBox1->selectedItems()) delete item;
  ShowPhoto({});
}

void TfrmCreator::sRemoveAll1Click() {
  sListBox1->clear();
  ShowPhoto({});
}

void TfrmCreator::sListBox1Click() {
  if (QListWidgetItem* item = sListBox1->currentItem()) ShowPhoto(item->data(Qt::UserRole).toString());
}

void TfrmCreator::sRefresh1Click() {
  const int n = sListBox1->count();
  // A set FShuffleSeed makes the order repeatable. Otherwise the clock's milliseconds, cut to 32
  // bits, give a new mix at each press.
  const uint32_t seed = FShuffleSeed ? *FShuffleSeed : uint32_t(QDateTime::currentMSecsSinceEpoch());
  FPhotoOrder = ShuffledPhotoOrder(n, seed);
  TdtpPage* page = dtpDocument1.CurrentPage();
  if (!page) return;
  const std::vector<TdtpShape*> photos = ShapesNamed(*page, "Photo");
  const QStringList files = PhotoFiles();
  // Placeholder i takes the file at FPhotoOrder[i]. With three photos in the order 2, 0, 1 and two
  // placeholders, the third and the first photo are placed and the second is left over. With too
  // few photos the remaining placeholders keep what they had.
  for (size_t i = 0; i < photos.size() && int(i) < n; ++i) {
    IImageShape* image = AsImageShape(photos[i]);
    if (!image) continue;
    // Kept with the preview: Finish takes these pixels for a photo whose file is gone.
    photos[i]->SetResourceStorage(int(TdtpResourceStorage::rsEmbedded));
    const QString& file = files[FPhotoOrder[i]];
    LoadIntoShape(*image, file.toStdString(), page->PageWidth(), page->PageHeight(), PreviewQualityDpi);
    PreviewWidget->update();
  }
}

// ---- step 3: the background -------------------------------------------------------------------

void TfrmCreator::sTabSheet2Show() {
  auto pictures = [](const QString& folder) {
    QStringList files;
    // An empty path would make QDir stand for the current directory, and its pictures would be
    // offered as backgrounds.
    if (folder.isEmpty()) return files;
    const std::string dir = QDir(folder).absolutePath().toStdString() + "/";
    for (const TFolderEntry& entry : ListFolderEntries(dir))
      if (!entry.Folder && IsIndexablePicture(entry.Name)) files << QString::fromStdString(dir + entry.Name);
    return files;
  };
  FBackgroundFiles = pictures(QString::fromStdString(FMain.Settings().spback));
  // The program's own backgrounds are offered when the user's folder is unset or holds no usable
  // picture.
  if (FBackgroundFiles.isEmpty()) FBackgroundFiles = pictures(FMain.Folders.ProgramFolder + "backgrounds");
  // Clearing and filling the view can change its selection, and without the block that could place
  // a background nobody picked.
  const QSignalBlocker quiet(ImageEnMView1);
  ImageEnMView1->Clear();
  // Thumbnails are appended in the order of FBackgroundFiles, so a thumbnail's index is also the
  // index of its file.
  for (const QString& file : FBackgroundFiles) ImageEnMView1->AppendFile(file, {}, QFileInfo(file).fileName(), file);
}

// Serves both the preview and the finished project, which differ just in the document and the dpi
// handed in.
void TfrmCreator::PutBackground(TdtpDocument& doc, const QString& file, float dpi) {
  TdtpPage* page = doc.CurrentPage();
  if (!page) return;
  auto shape = std::make_unique<TdtpCropBitmap>();
  // The picture is loaded before the old background is removed, so one that cannot be read leaves
  // the page as it was.
  if (!shape->LoadImageFile(file.toStdString(), page->PageWidth(), page->PageHeight(), dpi)) return;
  shape->SetDocBounds(0, 0, page->PageWidth(), page->PageHeight());
  // The crop has to follow the bounds, since it is fitted to the frame they set.
  shape->SetCropRect(shape->FitCropRect());
  shape->SetName(kBackgroundName);
  shape->SetAllowSelect(true);
  shape->AllowMove = false;
  shape->AllowResize = false;
  shape->AllowRotate = false;
  // An existing background at index 0 is replaced, so trying several pictures does not stack them.
  // The new one goes to the same index, under the other shapes, and the document takes ownership
  // of it.
  if (page->GetShapeCount() > 0 && IsBackground(*page->GetShapes(0))) doc.ShapeRemove(page->GetShapes(0));
  doc.ShapeInsert(0, std::move(shape));
}

void TfrmCreator::ImageEnMView1ImageSelect(int index) {
  if (index < 0 || index >= FBackgroundFiles.size()) return;
  const QString file = FBackgroundFiles[index];
  if (!QFileInfo(file).isFile()) return;
  // Remembered once the file is known to exist, because Finish places the background again from
  // this index.
  FChosenBackground = index;
  // The divisor lowers the resolution the picture is loaded at: 300 dpi with a divisor of 2 loads
  // at 150. Finish applies the same rule to the main document's own dpi.
  PutBackground(dtpDocument1, file, dtpDocument1.RenderDPI() / float(FMain.Settings().ResampleDivisor()));
  PreviewWidget->update();
}

// ---- finish ---------------------------------------------------------------------------------

void TfrmCreator::sBitBtn7Click() {
  // A second press during a running Finish returns here, as does a Finish without a template,
  // before anything is hidden or opened.
  if (FFinishing || FTemplateFile.isEmpty()) return;
  FFinishing = true;
  hide();
  // accept, which ends this path, does not go through FormCloseQuery, so the main window is
  // enabled here.
  FMain.Window().setEnabled(true);
  // The mode leaves the project untitled; the one before comes back afterwards, so that
  // the next project opened from the recent list is named after its file again.
  const QString mode = std::exchange(FMain.Shell.TemplateMode(), "nowy");
  // The template is read again from its file, so the project starts from the original and not from
  // the preview, whose shapes StretchTemplate has changed.
  FMain.Shell.OpenProjectFile(FTemplateFile);
  FMain.Shell.TemplateMode() = mode;

  TdtpDocument& doc = FMain.Document;
  const float divisor = float(FMain.Settings().ResampleDivisor());
  // The file is tested again because it may have gone since it was picked. In that case the
  // template's own background stays.
  if (FChosenBackground >= 0 && FChosenBackground < FBackgroundFiles.size() &&
      QFileInfo(FBackgroundFiles[FChosenBackground]).isFile())
    PutBackground(doc, FBackgroundFiles[FChosenBackground], doc.RenderDPI() / divisor);

  TdtpPage* page = doc.CurrentPage();
  TdtpPage* previewPage = dtpDocument1.CurrentPage();
  // One shape is enough: a template of a single placeholder still gets its photo.
  if (page && page->GetShapeCount() >= 1) {
    TfrmProgress& progress = FMain.frmProgress();
    progress.sLabel1->setText(FMain.Constant("Creating"));
    progress.sg12->setMinimum(0);
    // A Qt progress bar whose minimum and maximum are both 0 shows a busy animation, so a page
    // with one shape gets a maximum of 1.
    progress.sg12->setMaximum(std::max(page->GetShapeCount() - 1, 1));
    progress.sg12->setValue(0);
    if (!progress.isVisible()) progress.ShowNow();
    // These pointers lead into dtpDocument1, which must not be cleared until the loop is over.
    const std::vector<TdtpShape*> previewPhotos =
        previewPage ? ShapesNamed(*previewPage, "Photo") : std::vector<TdtpShape*>{};
    const bool external = FMain.Settings().Storage;
    size_t photoIndex = 0;
    for (int i = 0; i < page->GetShapeCount(); ++i) {
      TdtpShape* shape = page->GetShapes(i);
      const std::string& name = shape->Name();
      const bool picture = name == "Photo" || name == "Frame" || name == "Clipart" || IsBackground(*shape);
      if (picture) {
        // Linked only to a file that is there; any other picture travels inside.
        bool linked = external;
        // A shape that is not a bitmap has no file name to test here and follows the storage
        // setting alone.
        if (auto* bitmap = dynamic_cast<TdtpBitmapShape*>(shape)) linked = linked && FileExists(bitmap->Resource().Filename());
        shape->SetResourceStorage(int(linked ? TdtpResourceStorage::rsExternal : TdtpResourceStorage::rsEmbedded));
      }
      if (name == "Photo") {
        // The i-th placeholder of the page takes the i-th of the preview; one the
        // preview left empty stays empty.
        IImageShape* image = AsImageShape(shape);
        IImageShape* from = photoIndex < previewPhotos.size() ? AsImageShape(previewPhotos[photoIndex]) : nullptr;
        // Counted before any test, so a placeholder that is skipped still uses up its partner. If
        // the preview's second is empty, the third still pairs with the third.
        ++photoIndex;
        if (image && from && !from->HasNoImage()) {
          const std::string file = from->ImageResource().Filename();
          // The storage decides how the scratch load keeps the bytes: linked only when
          // the file is there to link to.
          shape->SetResourceStorage(
              int(external && FileExists(file) ? TdtpResourceStorage::rsExternal : TdtpResourceStorage::rsEmbedded));
          // The photo is loaded from its file at the main document's resolution, because the
          // preview's pixels were made for a smaller purpose. A missing file ends the test before
          // any load is tried.
          const bool loaded =
              FileExists(file) && LoadIntoShape(*image, file, page->PageWidth(), page->PageHeight(), doc.RenderDPI() / divisor);
          if (!loaded || image->HasNoImage()) {
            // The file is gone: the preview's own pixels stand in for it, kept inside
            // the project in the engine's raster format.
            shape->SetResourceStorage(int(TdtpResourceStorage::rsEmbedded));
            // The handle is kept in a variable so that the preview's bitmap stays accessible until
            // LoadFromBitmap has read it.
            const TdtpBitmapAccess pixels = from->ImageResource().Bitmap();
            if (pixels && !pixels->Empty()) {
              // The same precaution as in LoadIntoShape, as this path bypasses it: the placeholder
              // keeps its proportions.
              const bool adapt = image->AdaptAspectToImage();
              image->SetAdaptAspectToImage(false);
              image->ImageResource().LoadFromBitmap(pixels.get(), ".hck");
              image->SetAdaptAspectToImage(adapt);
            }
          }
        }
        FMain.DocumentWidget()->update();
        progress.update();
      }
      // With five shapes the bar runs from 0 to 4. With a single one it stays at 0 here and
      // reaches its end after the loop.
      progress.sg12->setValue(std::min(i, progress.sg12->maximum()));
    }
    progress.sg12->setValue(progress.sg12->maximum());
    progress.hide();
    // The project differs from the template it was opened from, so it has to count as unsaved.
    doc.SetModified(true);
  }

  // Not before this point: the loop above reads pictures and file names out of the preview's
  // shapes.
  ResetPreview();
  hide();
  WaitProcessing(250);
  accept();
  // Covers a progress window still open when the block above, which hides its own, was skipped.
  if (FMain.frmProgress().isVisible()) FMain.frmProgress().hide();
  FMain.RefreshMainWindow();
  FFinishing = false;
}

}  // namespace orv
