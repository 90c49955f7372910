#include "app/shell/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/index/database_dialog.h"
#include "app/io/image_index.h"
#include "app/output/export_cmyk.h"
#include "app/shell/exception_log.h"
#include "app/shell/history_files.h"
#include "app/shell/message_dialog.h"
#include "app/shell/progress_window.h"
#include "app/shell/qt_helpers.h"
#include "app/shell/status_bar.h"
#include "effects/effect_defaults.h"
#include "engine/edit/key_nudge.h"
#include "panels/frame_base.h"
#include "panels/effects/inlay_classes.h"
#include "panels/frame_registry.h"
#include "platform/rtl/program_folder.h"
#include "platform/ui/clipboard.h"
#include "qtbridge/control_widget.h"

namespace orv {

namespace {

// The per-user data folder, as the XDG base directories name it.
QString XdgDataHome() {
  const QString set = qEnvironmentVariable("XDG_DATA_HOME");
  if (!set.isEmpty()) return set;
  return QDir::homePath() + "/.local/share";
}

// The document's area: the corner at the top left, the rulers along the document's
// client area, so that a ruler pixel is a client pixel.
class TDocumentPanel : public QWidget {
public:
  explicit TDocumentPanel(QWidget* parent) : QWidget(parent) {}
  std::function<void()> OnLayout;

protected:
  void resizeEvent(QResizeEvent*) override {
    if (OnLayout) OnLayout();
  }
};

}  // namespace

// The window as the panels see it. A class of its own, since the window's fields keep
// the names the program has always given them (ProgramFolder, Document), which the
// interface's functions would hide.
class TfrmMain::TPanelHost : public IPanelHost {
public:
  explicit TPanelHost(TfrmMain& main) : FMain(main) {}
  std::string ProgramFolder() const override { return FMain.ProgramFolder.toStdString(); }
  std::string SettingsFolder() const override { return FMain.SettingsFolder.toStdString(); }
  QString Constant(const QString& name) const override { return FMain.Constant(name); }
  void Translate(QObject* root, const QString& section, const QStringList& ignore = {}) override {
    FMain.LanguageManager.Translate(root, section, ignore);
  }
  int MessageDlgLang(const QString& msg, int type, uint16_t buttons) override {
    return orv::MessageDlgLang(msg, static_cast<TMsgDlgType>(std::clamp(type, 0, int(mtCustom))), buttons, 0,
                               FMain.WarningRow());
  }
  TdtpDocument& Document() override { return FMain.Document; }
  void DocumentChanged() override { FMain.RefreshSettingsControls(); }
  TDisplayUnit& DisplayUnit() override { return FMain.FDisplayUnit; }
  QString Caption(const QString& objectName) const override { return FMain.Caption(objectName); }
  TSidePanelWidgets SidePanelWidgets() override { return {&FMain, FMain.pnlLeft, FMain.Panel3, FMain.pnlDocument}; }
  void SkinThumbnailView(TThumbnailView& view) override { FMain.SkinThumbnailView(view); }
  bool HasTextureBrowser() const override { return true; }
  QString ChooseTexture() override { return FMain.ChooseTexture(); }
  void SwitchStyleView() override { FMain.SwitchStyleView(); }
  void DocumentProgress(int type, float progress, int total, int current) override {
    FMain.DocumentProgress(static_cast<TdtpProgressType>(type), progress, total, current);
  }
  QString LastImageFolder() const override { return FMain.LastImageFolder; }
  void SetLastImageFolder(const QString& folder) override { FMain.LastImageFolder = folder; }
  // The photo frame's hand-back steps 0 to 5; the bar shows while a step runs.
  void SetImageProgress(int position) override {
    if (!FMain.spgbimage1) return;
    FMain.spgbimage1->setRange(0, 5);
    FMain.spgbimage1->setValue(position);
    FMain.spgbimage1->setVisible(position > 0);
  }

private:
  TfrmMain& FMain;
};

IPanelHost& TfrmMain::PanelHost() { return *FPanelHost; }

TfrmMain::TfrmMain(const QString& programFolder, TProgramSettings* settings, QWidget* parent)
    : QMainWindow(parent), FPanelHost(std::make_unique<TPanelHost>(*this)) {
  setObjectName("frmMain");
  if (!settings) {
    FOwnSettings = std::make_unique<TProgramSettings>();
    settings = FOwnSettings.get();
  }
  FSettings = settings;
  ProgramFolder = WithSlash(programFolder.isEmpty() ? QString::fromStdString(FindProgramFolder()) : programFolder);
  BuildControls();
  FormCreate();
  // The start-up forms, made once and hidden between uses.
  CreateExportCMYK(*this);
}

TfrmMain::~TfrmMain() {
  FDestroying = true;
  // The tabs' change handler reads the document, which goes before the tabs do.
  if (pcEdit) pcEdit->disconnect(this);
  FShapeFrame.reset();
  FEffectFrame.reset();
  // Destruction saves again; nothing happens when the close already freed the store.
  if (FOptions) SaveSettings();
  SetAppServices(nullptr);
  // The index's connection closes with the window.
  CloseImageIndex();
  // The widgets let go of their controls while both are still there.
  delete DocumentWidget;
  delete FTopWidget;
  delete FLeftWidget;
  delete FCornerWidget;
}

// ---- the window's parts -----------------------------------------------------------------

void TfrmMain::BuildControls() {
  setWindowTitle("Orvelle");
  BuildMenus();
  auto* central = new QWidget(this);
  central->setObjectName("pnlMain");
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  BuildSidePanel(central);
  row->addWidget(pnlLeft);
  auto* right = new QWidget(central);
  right->setObjectName("pnlRight");
  BuildDocumentArea(right);
  row->addWidget(right, 1);
  setCentralWidget(central);
  BuildStatusBar();
  BuildCommands();
  BuildExportMenus();
  BuildPrintCommands();
  BuildAddCommands();
  BuildBrowserMenu();
  BuildStyleView();
  BuildPageList();
}

void TfrmMain::BuildMenus() {
  BuildFileMenu();
  acExit = new QAction("E&xit", this);
  acExit->setObjectName("acExit");
  connect(acExit, &QAction::triggered, this, &TfrmMain::acExitExecute);
  mniFile1->addAction(acExit);
  acRenderAtScreenRes = new QAction("Render at screen resolution", this);
  acRenderAtScreenRes->setObjectName("acRenderAtScreenRes");
  acRenderAtScreenRes->setCheckable(true);
  connect(acRenderAtScreenRes, &QAction::triggered, this, &TfrmMain::acRenderAtScreenResExecute);
  // Its check shows whether page thumbnails follow edits, which the Effect tab switches
  // on and off; choosing it only shows that state again.
  acAutoThumbUpdate = new QAction("Automatic Thumbnail update", this);
  acAutoThumbUpdate->setObjectName("acAutoThumbUpdate");
  acAutoThumbUpdate->setCheckable(true);
  connect(acAutoThumbUpdate, &QAction::triggered, this, &TfrmMain::UpdateActionStates);
}

void TfrmMain::BuildSidePanel(QWidget* parent) {
  pnlLeft = new QWidget(parent);
  pnlLeft->setObjectName("pnlLeft");
  pnlLeft->setFixedWidth(330);
  auto* lines = new QVBoxLayout(pnlLeft);
  lines->setContentsMargins(0, 0, 0, 0);
  pcEdit = new QTabWidget(pnlLeft);
  pcEdit->setObjectName("pcEdit");
  lines->addWidget(pcEdit);
  // The captions are the forms' own, spaces and all: the language files name them so.
  tsShape = AddEditTab("tsShape", " Shape      ");
  tsEffect = AddEditTab("tsEffect", "  Effect       ");
  tsLayer = AddEditTab("tsLayer", "Layers");
  sTabSheet7 = AddEditTab("sTabSheet7", "Page");
  tsUser = AddEditTab("tsUser", " Settings ");
  BuildSettingsTab();
  // Until the property frames fill the other tabs, the settings are what there is to see.
  pcEdit->setCurrentWidget(tsUser);
  // All five tabs in view: the panel grows to what their captions take in the font.
  pcEdit->setUsesScrollButtons(false);
  pnlLeft->setFixedWidth(std::max(330, pcEdit->tabBar()->sizeHint().width() + 4));
}

QWidget* TfrmMain::AddEditTab(const char* name, const char* caption) {
  auto* tab = new QWidget;
  tab->setObjectName(name);
  pcEdit->addTab(tab, caption);
  return tab;
}

void TfrmMain::BuildSettingsTab() {
  // The settings scroll when the window is lower than they are tall.
  auto* outer = new QVBoxLayout(tsUser);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(tsUser);
  scroll->setObjectName("sbSettings");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  inner->setObjectName("pnlSettings");
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  auto* form = new QVBoxLayout(inner);
  BuildPaperControls(form);

  auto* resampleLabel = new QLabel("Resample method:", tsUser);
  resampleLabel->setObjectName("lbResampleMethod");
  form->addWidget(resampleLabel);
  cbbResampleMethod = new QComboBox(tsUser);
  cbbResampleMethod->setObjectName("cbbResampleMethod");
  cbbResampleMethod->addItems({"Fast, low quality", "Medium", "High", "Superhigh (slow)"});
  connect(cbbResampleMethod, &QComboBox::currentIndexChanged, this, [this] { cbbResampleMethodChange(); });
  form->addWidget(cbbResampleMethod);

  auto* gridLabel = new QLabel("Default grid size (mm):", tsUser);
  gridLabel->setObjectName("lbDefaultGridSize");
  form->addWidget(gridLabel);
  edDefaultGridSize = new QDoubleSpinBox(tsUser);
  edDefaultGridSize->setObjectName("edDefaultGridSize");
  edDefaultGridSize->setRange(1.0, 50.0);
  edDefaultGridSize->setSingleStep(0.5);
  edDefaultGridSize->setDecimals(1);
  connect(edDefaultGridSize, &QDoubleSpinBox::valueChanged, this, [this] { edDefaultGridSizeChange(); });
  form->addWidget(edDefaultGridSize);

  cpbDefaultGridCol = new QPushButton(tsUser);
  cpbDefaultGridCol->setObjectName("cpbDefaultGridCol");
  cpbDefaultGridCol->hide();
  edRenderDPI = new QLineEdit(tsUser);
  edRenderDPI->setObjectName("edRenderDPI");
  edRenderDPI->setEnabled(false);
  edRenderDPI->hide();
  connect(edRenderDPI, &QLineEdit::editingFinished, this, &TfrmMain::edRenderDPIExit);

  auto radioGroup = [&](QGroupBox*& box, QButtonGroup*& group, const char* name, const char* title,
                        std::initializer_list<const char*> items) {
    box = new QGroupBox(title, tsUser);
    box->setObjectName(name);
    auto* lines = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int i = 0;
    for (const char* item : items) {
      auto* b = new QRadioButton(item, box);
      b->setObjectName(QString("%1_%2").arg(name).arg(i));
      group->addButton(b, i++);
      lines->addWidget(b);
    }
    form->addWidget(box);
  };
  radioGroup(rgMultiSelectMethod, FMultiSelectGroup, "rgMultiSelectMethod", "Multi select method",
             {"Using [CTRL] + mouse drag", "Starting mouse drag from empty area"});
  connect(FMultiSelectGroup, &QButtonGroup::idClicked, this, &TfrmMain::rgMultiSelectMethodClick);
  radioGroup(rgPerformance, FPerformanceGroup, "rgPerformance", "Performance",
             {"Favour memory over speed (safest)", "Favour speed over memory (much mem!)"});
  connect(FPerformanceGroup, &QButtonGroup::idClicked, this, &TfrmMain::rgPerformanceClick);

  auto* screenRes = new QToolButton(tsUser);
  screenRes->setObjectName("tbRenderAtScreenRes");
  screenRes->setDefaultAction(acRenderAtScreenRes);
  screenRes->setToolButtonStyle(Qt::ToolButtonTextOnly);
  form->addWidget(screenRes);
  auto* autoThumb = new QToolButton(tsUser);
  autoThumb->setObjectName("tbAutoThumbUpdate");
  autoThumb->setDefaultAction(acAutoThumbUpdate);
  autoThumb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  form->addWidget(autoThumb);

  storage1 = new QCheckBox("Storage External", tsUser);
  storage1->setObjectName("storage1");
  connect(storage1, &QCheckBox::clicked, this, &TfrmMain::storage1Click);
  form->addWidget(storage1);

  auto* skinLabel = new QLabel("Skin:", tsUser);
  skinLabel->setObjectName("lbSkin");
  form->addWidget(skinLabel);
  swgl = new QComboBox(tsUser);
  swgl->setObjectName("swgl");
  connect(swgl, &QComboBox::currentIndexChanged, this, [this] { swglChange(); });
  form->addWidget(swgl);
  sTrackBar1 = new QSlider(Qt::Horizontal, tsUser);
  sTrackBar1->setObjectName("sTrackBar1");
  sTrackBar1->setRange(0, 360);
  sTrackBar1->hide();
  connect(sTrackBar1, &QSlider::valueChanged, this, &TfrmMain::sTrackBar1Change);
  sTrackBar2 = new QSlider(Qt::Horizontal, tsUser);
  sTrackBar2->setObjectName("sTrackBar2");
  sTrackBar2->setRange(-100, 100);
  sTrackBar2->hide();
  connect(sTrackBar2, &QSlider::valueChanged, this, &TfrmMain::sTrackBar2Change);

  auto* languageLabel = new QLabel("Language:", tsUser);
  languageLabel->setObjectName("lbLanguage");
  form->addWidget(languageLabel);
  cbLanguage = new QComboBox(tsUser);
  cbLanguage->setObjectName("cbLanguage");
  form->addWidget(cbLanguage);

  best = new QPushButton("Save settings", tsUser);
  best->setObjectName("best");
  connect(best, &QPushButton::clicked, this, &TfrmMain::bestClick);
  form->addWidget(best);

  // Checked while another instance runs; the image index is then left alone.
  soldmode1 = new QCheckBox("old mode", tsUser);
  soldmode1->setObjectName("soldmode1");
  soldmode1->hide();
  form->addStretch(1);
}

void TfrmMain::BuildDocumentArea(QWidget* parent) {
  auto* lines = new QVBoxLayout(parent);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  auto* panel = new TDocumentPanel(parent);
  panel->setObjectName("pnlDocument");
  pnlDocument = panel;
  lines->addWidget(panel, 1);
  RulerLeft.SetDirection(rdLeft);
  RulerTop.SetHairLine(true);
  RulerLeft.SetHairLine(true);
  FCornerWidget = new TControlWidget(RulerCorner, panel);
  FTopWidget = new TControlWidget(RulerTop, panel);
  FLeftWidget = new TControlWidget(RulerLeft, panel);
  DocumentWidget = new TControlWidget(Document, panel);
  FCornerWidget->setObjectName("rsrCorner");
  FTopWidget->setObjectName("rsrTop");
  FLeftWidget->setObjectName("rsrLeft");
  DocumentWidget->setObjectName("Document");
  Document.SetRulerTop(&RulerTop);
  Document.SetRulerLeft(&RulerLeft);
  Document.SetRulerCorner(&RulerCorner);
  panel->OnLayout = [this] { LayoutDocument(); };

  // The page tabs right under the document (app/pages).
  BuildPageTabs(parent, lines);
  // The library panel sits below the document, as wide as it (app/library).
  BuildLibraryPanel(parent, lines);
}

void TfrmMain::BuildStatusBar() {
  sbMain = new TStatusBar({180, 420}, this);
  sbMain->setObjectName("sbMain");
  setStatusBar(sbMain);
  sProgressBar1 = new QProgressBar(sbMain);
  sProgressBar1->setObjectName("sProgressBar1");
  sProgressBar1->setRange(0, 100);
  sProgressBar1->setValue(0);
  sProgressBar1->setTextVisible(false);
  sbMain->OnDrawPanel = [this](int index, const QRect& rect) { sbMainDrawPanel(index, rect); };
}

void TfrmMain::sbMainDrawPanel(int index, const QRect& rect) {
  if (index != 2) return;
  // Beside the panel's own text (the project file), inside its right part.
  sProgressBar1->setGeometry(rect.left() + 100, rect.top(), std::max(rect.width() - 215, 0), rect.height());
}

void TfrmMain::SetStatusText(const QString& text) { sbMain->SetPanelText(1, text); }

void TfrmMain::LayoutDocument() {
  const int l = RulerLeft.Width(), t = RulerTop.Height(), b = Document.BorderWidth();
  const int w = pnlDocument->width(), h = pnlDocument->height();
  // Without the rulers the document takes the whole panel; they keep their sizes.
  const bool rulers = !acRulers || acRulers->isChecked();
  for (QWidget* ruler : {static_cast<QWidget*>(FCornerWidget), static_cast<QWidget*>(FTopWidget),
                         static_cast<QWidget*>(FLeftWidget)})
    ruler->setVisible(rulers);
  if (!rulers) {
    DocumentWidget->setGeometry(0, 0, w, h);
    return;
  }
  FCornerWidget->setGeometry(0, 0, l + b, t);
  FTopWidget->setGeometry(l + b, 0, std::max(w - l - b, 0), t);
  FLeftWidget->setGeometry(0, t + b, l, std::max(h - t - b, 0));
  DocumentWidget->setGeometry(l, t, std::max(w - l, 0), std::max(h - t, 0));
  Document.UpdateRulers();
}

bool TfrmMain::OldMode() const { return soldmode1->isChecked(); }

void TfrmMain::mxOneInstanceInstanceExists() {
  // The index is only read in this run: the commands that write it are off.
  soldmode1->setChecked(true);
  if (mniBuildIndex) mniBuildIndex->setEnabled(false);
  if (mniCompactRebuildImageIndex) mniCompactRebuildImageIndex->setEnabled(false);
}

void TfrmMain::FormCreate() {
  ResetRunState();
  SetMillimetres();
  FindFolders();
  CheckForAnotherInstance();
  InstallNoImage();
  OpenImageIndex();
  ProjectStorage = std::make_unique<TsdStorage>();
  ScanLanguages();
  ScanSkins();
  TOrvelleApplication::Title = "Orvelle";
  SetDocumentDefaults();
  LoadSettings();
  // The stored language is active from here on, so that the first page is named in it.
  LanguageManager.SetActiveIdentifier(Settings().Language2);
  ApplyGridSettings();
  RenderAtPrintResolution();
  StartWithOnePage();
  TakeDefaultPageSize();
  StartUndo();
  SetSkinColour();
  ActivateStoredLanguage();
  ActivateStoredSkin();
  TranslateCommands(true);
  BuildEffectsMenu(true, true, true, false);
  RefreshSkin();
  SetStoredDisplayUnit();
  ShowStoredSettings();
  ShowStoredThumbnailSize();
  SetDefaultValues();  // the engine's start values of new effects
  RegisterPanelFrames();
  RegisterEffectInlays();
  FServices = std::make_unique<TAppServices>(Settings());
  SetAppServices(FServices.get());
  ConnectDocumentEvents();
  // The page list and one page tab per page, captioned with the page's name.
  DocumentPageChanged(Document.CurrentPage());
  RefreshSettingsControls();
  // There is no welcome dialog to hand the window over yet: it is enabled at once.
  setEnabled(true);
}

void TfrmMain::ResetRunState() {
  // No update check until the settings say so; the window waits for the start.
  Settings().AutoUpdate = false;
  FUpdateChecked = false;
  FAskReplace = true;
  FJustAdded = false;
  Settings().printerdefault = 0;
  setEnabled(false);
  FStopFill = true;
}

void TfrmMain::SetMillimetres() {
  // Until the settings are read.
  FDisplayUnit.SetKind(duMillimetre);
}

void TfrmMain::FindFolders() {
  SkinsFolder = ProgramFolder + "skins";
  FBackgroundFolder = ProgramFolder + "backgrounds";
  LastImageFolder = ProgramFolder + "cliparts";
  DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ProjectsFolder = DocumentsFolder + "/Orvelle/";
  SettingsFolder = XdgDataHome() + "/Tarnwick/Orvelle/";
  DataFolder = SettingsFolder + "data";
  QDir().mkpath(SettingsFolder);
}

void TfrmMain::CheckForAnotherInstance() {
  // Another instance holds the lock for its life: this one runs in old mode.
  if (!FOneInstance.TryExclusive((LockFolder(SettingsFolder.toStdString()) + "Orvelle 3.0.lock")))
    mxOneInstanceInstanceExists();
}

void TfrmMain::ScanLanguages() {
  // Language 0, the forms' own, is never offered.
  LanguageManager.Scan(ProgramFolder + "lang");
  for (int i = 1; i < LanguageManager.Count(); ++i) cbLanguage->addItem(LanguageManager.Name(i));
}

void TfrmMain::ScanSkins() {
  SkinManager.SetSkinDirectory(SkinsFolder);
  SkinManager.Active = true;
  const QSignalBlocker quiet(swgl);
  swgl->addItems(SkinManager.Skins());
}

void TfrmMain::SetDocumentDefaults() {
  Document.SetPagesVisible(false);
  Document.DisableUndo();
  Document.SetShowMargins(false);
  if (TdtpPage* first = Document.GetPages(0)) first->SetName("");
  Document.SetFontEmbedding(false);
  Document.SetOptimizedPrinting(true);
}

void TfrmMain::ApplyGridSettings() {
  Document.SetHelperMethod(Settings().ShowGrid ? hmGrid : hmNone);
  Document.SetSnapToGrid(Settings().SnapGrid);
  Document.SetDefaultGridSize(Settings().GridSize);
}

void TfrmMain::RenderAtPrintResolution() {
  // Every start renders at 300 dpi, whatever was stored.
  Settings().RenderDPI = 300;
  Document.SetRenderDPI(300);
}

void TfrmMain::StartWithOnePage() {
  // The last page named in the language, then one page.
  if (Document.PageCount() > 0)
    Document.GetPages(Document.PageCount() - 1)
        ->SetName((Constant("strStrona") + " " + QString::number(Document.PageCount())).toStdString());
  Document.SetPageCount(1);
}

void TfrmMain::TakeDefaultPageSize() {
  if (TdtpPage* page = Document.CurrentPage()) {
    if (page->PageHeight() != Document.DefaultPageHeight()) Document.SetDefaultPageHeight(page->PageHeight());
    if (page->PageWidth() != Document.DefaultPageWidth()) Document.SetDefaultPageWidth(page->PageWidth());
  }
}

void TfrmMain::StartUndo() {
  Document.EnableUndo();
  Document.ClearUndo();
  Document.SetUndoEnabled(true);
}

void TfrmMain::SetSkinColour() {
  // The skin always runs at saturation -30.
  SkinManager.SetSaturation(-30);
  SkinManager.SetHueOffset(Settings().HUE);
}

void TfrmMain::ActivateStoredLanguage() {
  LanguageManager.SetActiveIdentifier(Settings().Language2);
  Settings().Language = LanguageManager.Name(LanguageManager.ActiveIndex()).toStdString();
  {
    const QSignalBlocker quiet(cbLanguage);
    cbLanguage->setCurrentIndex(LanguageManager.ActiveIndex() - 1);
  }
  {
    // The translation reloads the method's items: the choice is kept across it.
    const int resample = cbbResampleMethod->currentIndex();
    LanguageManager.Translate(this);
    const QSignalBlocker quiet(cbbResampleMethod);
    cbbResampleMethod->setCurrentIndex(resample);
  }
  connect(cbLanguage, &QComboBox::currentIndexChanged, this, [this] { cbLanguageChange(); });
}

void TfrmMain::ActivateStoredSkin() {
  const QString themes = QString::fromStdString(Settings().Themes);
  {
    const QSignalBlocker quiet(swgl);
    swgl->setCurrentIndex(swgl->findText(themes));
  }
  SkinManager.SetSkinName(themes);
  // The hidden track bars hand their positions to the skin.
  sTrackBar1->setValue(SkinManager.HueOffset());
  sTrackBar2->setValue(-30);
  sTrackBar1Change();
  sTrackBar2Change();
}

void TfrmMain::SetStoredDisplayUnit() {
  // Centimetres, or inches when stored; millimetres are not remembered.
  const bool inches = Settings().CMorINCH;
  sRadioButton3->setChecked(true);
  sRadioButton3Click();
  if (inches) {
    sRadioButton1->setChecked(true);
    sRadioButton1Click();
  }
}

void TfrmMain::ShowStoredSettings() {
  storage1->setChecked(Settings().Storage);
  // The grid size box clamps what was stored and hands it back.
  {
    const QSignalBlocker quiet(edDefaultGridSize);
    edDefaultGridSize->setValue(Settings().GridSize);
  }
  edDefaultGridSizeChange();
}

void TfrmMain::ConnectDocumentEvents() {
  Document.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {
    // Drawing nothing: with a handler the page shades the desk and lays its grid over the shapes.
  };
  Document.OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) { DocumentKeyDown(key, shift); };
  Document.OnKeyUp = [this](TControl*, uint16_t& key, TShiftState shift) { DocumentKeyUp(key, shift); };
  Document.OnSaveAdditionalInfo = [this](TdtpDocument*, TXmlNode node) { DocumentSaveAdditionalInfo(node); };
  Document.OnLoadAdditionalInfo = [this](TdtpDocument*, TXmlNode node) { DocumentLoadAdditionalInfo(node); };
  Document.OnProgress = [this](TdtpDocument*, TdtpProgressType type, int count, int total, float progress) {
    DocumentProgress(type, progress, total, count);
  };
  // The edit tab, the property frames and the commands follow the focus, the selection
  // and every change of a shape, after what was connected to them before.
  Document.OnFocusShape = [this, before = std::move(Document.OnFocusShape)](TdtpDocument* d, TdtpShape* s) {
    if (before) before(d, s);
    DocumentFocusShape(s);
  };
  Document.OnSelectionChanged = [this, before = std::move(Document.OnSelectionChanged)](TdtpDocument* d) {
    if (before) before(d);
    DocumentSelectionChanged();
  };
  Document.OnShapeChanged = [this, before = std::move(Document.OnShapeChanged)](TdtpDocument* d, TdtpShape* s) {
    if (before) before(d, s);
    DocumentShapeChanged(s);
  };
  Document.OnDocumentChanged = [this](TdtpDocument*) { DocumentChanged(); };
  // The page list, the page tabs and the Layers rows follow the page and its shapes.
  Document.OnPageChanged = [this, before = std::move(Document.OnPageChanged)](TdtpDocument* d, TdtpPage* page) {
    if (before) before(d, page);
    DocumentPageChanged(page);
    LayersFollowPage();
  };
  Document.OnShapeListChanged = [this, before = std::move(Document.OnShapeListChanged)](TdtpDocument* d) {
    if (before) before(d);
    LayersFollowPage();
  };
  Document.OnMouseDown = [this](TControl*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    DocumentMouseDown(b, s, x, y);
  };
  Document.OnMouseMove = [this](TControl*, TShiftState s, int32_t x, int32_t y) { DocumentMouseMove(s, x, y); };
  Document.OnMouseUp = [this](TControl*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    DocumentMouseUp(b, s, x, y);
  };
  ConnectDocumentDrops();
}

void TfrmMain::ShowMaximised() {
  if (const QScreen* screen = QApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  showMaximized();
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FShown) {
    FShown = true;
    FormShow();
  }
}

void TfrmMain::FormShow() {
  LayoutDocument();
  PaperFormShow();
  if (!ProjectFilesShow()) {
    // The stored paper; an empty name is the first photo format at the start.
    ApplyPaperFormat(true);
    Document.SetModified(false);
    RefreshMainWindow();
  }
  // A picture argument's folder, and the library tabs rooted on every start.
  LibraryPanelShow();
  // Without arguments the start screen comes first, over the disabled window.
  if (Arguments.isEmpty()) ShowWelcome();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfrmMain::FormResize() {
  SizeToolBar();
  PrintButtonsResize();
  LibraryPanelResize();
  LayoutAddButtons();
  if (!FShown) return;
  LayoutDocument();
  Document.ZoomToFit();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) event->accept();
  else event->ignore();
}

bool TfrmMain::FormCloseQuery() {
  if (FClosed) return true;
  // In browser mode a close only leaves it.
  if (BrowserMode()) {
    showbrowser1Click();
    return false;
  }
  if (!ProjectFilesCloseQuery()) return false;
  ClosePaperTable();
  Document.ClearSelection();
  // The reset puts the document back to 150 dpi; the file keeps what the session ran at.
  FClosingRenderDPI = Document.RenderDPI();
  Document.Reset();
  HideToolbars();
  SaveSettings();  // a failure is shown, and the close goes on
  ProjectStorage.reset();
  FOptions.reset();
  FClosed = true;
  return true;
}

// ---- settings -------------------------------------------------------------------------

void TfrmMain::LoadSettings() {
  FOptions = std::make_unique<TOptionsManager>();
  TProgramSettings& s = Settings();
  // The defaults of the keys that come from the running program.
  s.RenderDPI = Document.RenderDPI();
  s.Themes = SkinManager.SkinName().toStdString();
  s.Language = LanguageManager.Name(LanguageManager.Count() > 1 ? 1 : 0).toStdString();
  s.Language2 = LanguageManager.ActiveIdentifier();
  s.Bind(*FOptions);
  FOptions->LoadFromIniFile(SettingsFileName().toStdString());
  SetUpHistoryFiles();
  FPaperSizeName = s.PaperSizeName;
  FPaperOrientation = s.PaperOrientation;
  FPaperCustomName = s.PaperCustomName;
  s.Bound();
  ApplySettings();
}

void TfrmMain::ApplySettings() {
  const TProgramSettings& s = Settings();
  Document.SetPrintQuality(static_cast<TPrintQualityType>(s.PrintQuality));
  Document.SetRenderDPI(s.RenderDPI);
  Document.SetAutoPageUpdate(true);
  Document.SetMultiSelectMethod(static_cast<TMultiSelectMethodType>(s.MultiSelectMethod));
  Document.SetHotZoneScrolling(static_cast<TdtpHZScrollingType>(s.HotZoneScrolling));
  Document.SetRenderAtScreenRes(s.RenderAtScreenRes);
  Document.SetPerformance(static_cast<TdtpDocPerformanceType>(s.Performance));
  ApplyGridSettings();
}

void TfrmMain::CollectSettings() {
  TProgramSettings& s = Settings();
  s.PrintQuality = pqDevice;
  s.RenderDPI = FClosingRenderDPI > 0 ? FClosingRenderDPI : Document.RenderDPI();
  s.AutoPageUpdate = true;
  s.HUE = sTrackBar1->value();
  s.Saturation = sTrackBar2->value();
  s.CMorINCH = sRadioButton1->isChecked();
  s.ThumbnailSize = stbthumb1->value();
  // SnapGrid has no control yet: it goes back as read.
  Document.SetHelperMethod(s.ShowGrid ? hmGrid : hmNone);
  Document.SetDefaultGridSize(s.GridSize);
  s.PaperSizeName = FPaperSizeName;
  s.PaperOrientation = FPaperOrientation;
  s.PaperCustomName = FPaperCustomName;
}

bool TfrmMain::SaveSettings() {
  if (!FOptions) return true;
  CollectSettings();
  try {
    FOptions->SaveToIniFile(SettingsFileName().toStdString());
    return true;
  } catch (const Exception& e) {
    MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
    return false;
  }
}

void TfrmMain::RefreshSettingsControls() {
  const QSignalBlocker b1(edDefaultGridSize), b2(cbbResampleMethod), b3(edRenderDPI);
  edDefaultGridSize->setValue(Document.DefaultGridSize());
  edRenderDPI->setText(QString::number(std::lround(Document.RenderDPI())));
  cbbResampleMethod->setCurrentIndex(Settings().ResampleMethod);
  if (auto* b = FMultiSelectGroup->button(Settings().MultiSelectMethod)) b->setChecked(true);
  if (auto* b = FPerformanceGroup->button(Settings().Performance)) b->setChecked(true);
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
}

void TfrmMain::cbbResampleMethodChange() {
  if (FUpdatingFrames) return;
  // The image-load divisor follows the method.
  Settings().ResampleMethod = std::max(cbbResampleMethod->currentIndex(), 0);
}

void TfrmMain::edDefaultGridSizeChange() {
  if (FUpdatingFrames) return;
  Settings().GridSize = static_cast<float>(edDefaultGridSize->value());
  Document.SetDefaultGridSize(Settings().GridSize);
}

void TfrmMain::edRenderDPIExit() {
  if (FUpdatingFrames) return;
  bool ok = false;
  const float dpi = edRenderDPI->text().toFloat(&ok);
  if (ok && std::isfinite(dpi) && dpi > 0) Document.SetRenderDPI(dpi);
}

void TfrmMain::rgMultiSelectMethodClick(int index) {
  if (FUpdatingFrames) return;
  Document.SetMultiSelectMethod(static_cast<TMultiSelectMethodType>(index));
  Settings().MultiSelectMethod = index;
  RefreshSettingsControls();
}

void TfrmMain::rgPerformanceClick(int index) {
  if (FUpdatingFrames) return;
  Document.SetPerformance(static_cast<TdtpDocPerformanceType>(index));
  Settings().Performance = index;
  RefreshSettingsControls();
}

void TfrmMain::storage1Click() { Settings().Storage = storage1->isChecked(); }

void TfrmMain::sTrackBar1Change() {
  if (!SkinManager.ChangingSkin()) SkinManager.SetHueOffset(sTrackBar1->value());
}

void TfrmMain::sTrackBar2Change() {
  if (!SkinManager.ChangingSkin()) SkinManager.SetSaturation(sTrackBar2->value());
}

void TfrmMain::swglChange() {
  SkinManager.SetSkinName(swgl->currentText());
  Settings().Themes = swgl->currentText().toStdString();
  RefreshSkin();
  // The views and the rulers take the new skin's colours.
  SkinPaint();
}

void TfrmMain::RefreshSkin() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) SkinManager.Apply(*app);
}

void TfrmMain::acRenderAtScreenResExecute() {
  if (FUpdatingFrames) return;
  Document.SetRenderAtScreenRes(!Document.RenderAtScreenRes());
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
}

void TfrmMain::cbLanguageChange() {
  cbLanguage->setEnabled(false);
  Document.ClearSelection();
  const int resample = cbbResampleMethod->currentIndex();
  LanguageManager.SetActiveIndex(std::max(cbLanguage->currentIndex() + 1, 0));
  Settings().Language = LanguageManager.Name(LanguageManager.ActiveIndex()).toStdString();
  Settings().Language2 = LanguageManager.ActiveIdentifier();
  LanguageManager.Translate(this);
  {
    const QSignalBlocker quiet(cbbResampleMethod);
    cbbResampleMethod->setCurrentIndex(resample);
  }
  TranslateCommands(false);
  BuildEffectsMenu(false, true, true, false);
  RefreshTitle();
  RefreshSkin();
  cbLanguage->setEnabled(true);
}

int TfrmMain::WarningRow() const {
  bool ok = false;
  const int row = Constant("warning").trimmed().toInt(&ok);
  return ok && row >= 0 && row < MessageLanguageCount ? row : 0;
}

int TfrmMain::AskReplaceImage() {
  const QPoint mouse = QCursor::pos();
  TMessageForm* form = CreateMessageDialogLang(Constant("strImagePrompt"), mtConfirmation, mbYes | mbNo, WarningRow());
  auto* box = new QCheckBox(Constant("strAskPrompt"), form->Panel);
  box->setObjectName("AskAgain");
  box->adjustSize();
  box->move(8, 129);
  box->show();
  int width = form->width();
  if (width < box->width() + 16) width = box->x() + box->width() + 16;
  form->setFixedSize(width, 184);
  form->Panel->resize(width, 184);
  form->move(mouse);
  const int result = form->exec();
  form->hide();
  DocumentWidget->update();
  FAskReplace = !box->isChecked();
  delete form;
  return result;
}

// ---- editing ---------------------------------------------------------------------------

void TfrmMain::DeleteShapesConfirmed() {
  const int count = Document.SelectedCount();
  if (count < 2) {
    Document.DeleteSelection();
    return;
  }
  const QString question = FillLanguageText(Constant("deleter"), 'd', QString::number(count));
  // Shapes that do not allow deleting stay.
  if (MessageDlgLang(question, mtConfirmation, mbYes | mbNo | mbCancel, 0, WarningRow()) == mrYes)
    Document.DeleteSelection();
}

bool TfrmMain::PasteAvailable() {
  try {
    return Document.HasPasteData() || Clipboard().HasPicture();
  } catch (...) {
    // A clipboard that cannot be read has nothing to paste.
    return false;
  }
}

// ---- keys on the document -------------------------------------------------------------

void TfrmMain::DocumentKeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_DELETE) {
    if (Document.HasSelection()) DeleteShapesConfirmed();
    return;
  }
  orv::DocumentKeyDown(Document, key, shift);
}

void TfrmMain::DocumentKeyUp(uint16_t& key, TShiftState shift) {
  // The release of an arrow closes the undo group its first press opened; then the
  // settings controls follow the document again.
  orv::DocumentKeyUp(Document, key, shift, [this] { RefreshSettingsControls(); });
}

// ---- the paper keys of a project ----------------------------------------------------------

void TfrmMain::DocumentSaveAdditionalInfo(TXmlNode node) {
  // The custom paper is named only while it is the chosen format.
  FPaperCustomName = sformat7->isChecked() ? sPaperName->currentText().toStdString() : std::string();
  node.WriteString("PaperSizeName", FPaperSizeName);
  node.WriteString("PaperOrientation", FPaperOrientation);
  node.WriteString("PaperCustomName", FPaperCustomName);
}

void TfrmMain::DocumentLoadAdditionalInfo(TXmlNode node) {
  // A project from before the paper keys reads them empty; the paper handling then
  // takes its defaults.
  FPaperSizeName = node.ReadString("PaperSizeName", "");
  FPaperOrientation = node.ReadString("PaperOrientation", "");
  FPaperCustomName = node.ReadString("PaperCustomName", "");
}

}  // namespace orv
