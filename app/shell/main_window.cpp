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
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/shell/message_dialog.h"
#include "effects/effect_defaults.h"
#include "engine/edit/key_nudge.h"
#include "qtbridge/control_widget.h"

namespace orv {

float UnitFactor = 1.0f;
int UnitDecimals = 2;
float UnitIncrement = 1.0f;

namespace {

QString WithSlash(QString folder) {
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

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

TfrmMain::TfrmMain(const QString& programFolder, QWidget* parent) : QMainWindow(parent) {
  setObjectName("frmMain");
  ProgramFolder = WithSlash(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
  BuildControls();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  // Destruction saves again; nothing happens when the close already freed the store.
  if (FOptions) SaveSettings();
  SetAppServices(nullptr);
  // The widgets let go of their controls while both are still there.
  delete DocumentWidget;
  delete FTopWidget;
  delete FLeftWidget;
  delete FCornerWidget;
}

void TfrmMain::BuildControls() {
  setWindowTitle("Orvelle");
  auto* fileMenu = menuBar()->addMenu("&File");
  fileMenu->setObjectName("File1");
  acExit = new QAction("E&xit", this);
  acExit->setObjectName("acExit");
  connect(acExit, &QAction::triggered, this, &TfrmMain::acExitExecute);
  fileMenu->addAction(acExit);
  acRenderAtScreenRes = new QAction("Render at screen resolution", this);
  acRenderAtScreenRes->setObjectName("acRenderAtScreenRes");
  acRenderAtScreenRes->setCheckable(true);
  connect(acRenderAtScreenRes, &QAction::triggered, this, &TfrmMain::acRenderAtScreenResExecute);

  auto* central = new QWidget(this);
  central->setObjectName("pnlMain");
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  sPageControl1 = new QTabWidget(central);
  sPageControl1->setObjectName("sPageControl1");
  sPageControl1->setFixedWidth(330);
  tsUser = new QWidget;
  tsUser->setObjectName("tsUser");
  sPageControl1->addTab(tsUser, " Settings ");
  auto* form = new QVBoxLayout(tsUser);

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
  row->addWidget(sPageControl1);

  auto* panel = new TDocumentPanel(central);
  panel->setObjectName("pnlDocument");
  pnlDocument = panel;
  row->addWidget(panel, 1);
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
  setCentralWidget(central);
}

void TfrmMain::LayoutDocument() {
  const int l = RulerLeft.Width(), t = RulerTop.Height(), b = Document.BorderWidth();
  const int w = pnlDocument->width(), h = pnlDocument->height();
  FCornerWidget->setGeometry(0, 0, l + b, t);
  FTopWidget->setGeometry(l + b, 0, std::max(w - l - b, 0), t);
  FLeftWidget->setGeometry(0, t + b, l, std::max(h - t - b, 0));
  DocumentWidget->setGeometry(l, t, std::max(w - l, 0), std::max(h - t, 0));
  Document.UpdateRulers();
}

bool TfrmMain::OldMode() const { return soldmode1->isChecked(); }

void TfrmMain::mxOneInstanceInstanceExists() {
  // The commands that build the image index come with it; until then old mode is only
  // recorded.
  soldmode1->setChecked(true);
}

void TfrmMain::FormCreate() {
  // 1. No update check until the settings say so; the window waits for the start.
  AutoUpdate = false;
  FUpdateChecked = false;
  FAskReplace = true;
  FJustAdded = false;
  printerdefault = 0;
  setEnabled(false);
  FStopFill = true;
  // 4. Display units: millimetres until the settings are read.
  UnitFactor = 1.0f;
  UnitDecimals = 2;
  UnitIncrement = 1.0f;
  // 5. Folders.
  SkinsFolder = ProgramFolder + "skins";
  FBackgroundFolder = ProgramFolder + "backgrounds";
  LastImageFolder = ProgramFolder + "cliparts";
  DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ProjectsFolder = DocumentsFolder + "/Orvelle/";
  SettingsFolder = XdgDataHome() + "/Tarnwick/Orvelle/";
  DataFolder = SettingsFolder + "data";
  QDir().mkpath(SettingsFolder);
  // Another instance holds the lock for its life: this one runs in old mode.
  if (!FOneInstance.TryExclusive((LockFolder(SettingsFolder.toStdString()) + "Orvelle 3.0.lock")))
    mxOneInstanceInstanceExists();
  // 7. The container of project files.
  ProjectStorage = std::make_unique<TsdStorage>();
  // 8. Languages; language 0, the forms' own, is never offered.
  LanguageManager.Scan(ProgramFolder + "lang");
  for (int i = 1; i < LanguageManager.Count(); ++i) cbLanguage->addItem(LanguageManager.Name(i));
  // 9. Skins.
  SkinManager.SetSkinDirectory(SkinsFolder);
  SkinManager.Active = true;
  {
    const QSignalBlocker quiet(swgl);
    swgl->addItems(SkinManager.Skins());
  }
  // 10.
  QApplication::setApplicationDisplayName("Orvelle");
  // 11. Document defaults.
  Document.SetPagesVisible(false);
  Document.DisableUndo();
  Document.SetShowMargins(false);
  if (TdtpPage* first = Document.GetPages(0)) first->SetName("");
  Document.SetFontEmbedding(false);
  Document.SetOptimizedPrinting(true);
  // 12.
  LoadSettings();
  // The stored language is active from here on, so that the first page is named in it.
  LanguageManager.SetActiveIdentifier(Language2);
  // 13.
  Document.SetHelperMethod(ShowGrid ? hmGrid : hmNone);
  Document.SetSnapToGrid(SnapGrid);
  Document.SetDefaultGridSize(GridSize);
  // 14. Every start renders at 300 dpi, whatever was stored.
  RenderDPI = 300;
  Document.SetRenderDPI(300);
  // 15. The last page named in the language, then one page.
  if (Document.PageCount() > 0)
    Document.GetPages(Document.PageCount() - 1)
        ->SetName((Constant("strStrona") + " " + QString::number(Document.PageCount())).toStdString());
  Document.SetPageCount(1);
  // 16.
  if (TdtpPage* page = Document.CurrentPage()) {
    if (page->PageHeight() != Document.DefaultPageHeight()) Document.SetDefaultPageHeight(page->PageHeight());
    if (page->PageWidth() != Document.DefaultPageWidth()) Document.SetDefaultPageWidth(page->PageWidth());
  }
  // 17.
  Document.EnableUndo();
  Document.ClearUndo();
  Document.SetUndoEnabled(true);
  // 18. The skin always runs at saturation -30.
  SkinManager.SetSaturation(-30);
  SkinManager.SetHueOffset(HUE);
  // 19. Language.
  LanguageManager.SetActiveIdentifier(Language2);
  Language = LanguageManager.Name(LanguageManager.ActiveIndex()).toStdString();
  {
    const QSignalBlocker quiet(cbLanguage);
    cbLanguage->setCurrentIndex(LanguageManager.ActiveIndex() - 1);
  }
  {
    const int resample = cbbResampleMethod->currentIndex();
    LanguageManager.Translate(this);
    const QSignalBlocker quiet(cbbResampleMethod);
    cbbResampleMethod->setCurrentIndex(resample);
  }
  connect(cbLanguage, &QComboBox::currentIndexChanged, this, [this] { cbLanguageChange(); });
  // 20. Skin.
  {
    const QSignalBlocker quiet(swgl);
    swgl->setCurrentIndex(swgl->findText(QString::fromStdString(Themes)));
  }
  SkinManager.SetSkinName(QString::fromStdString(Themes));
  // 21. The hidden track bars hand their positions to the skin.
  sTrackBar1->setValue(SkinManager.HueOffset());
  sTrackBar2->setValue(-30);
  sTrackBar1Change();
  sTrackBar2Change();
  // 26.
  RefreshSkin();
  // 27. Centimetres, or inches when stored; millimetres are not remembered.
  if (CMorINCH) {
    UnitFactor = 25.4f;
    UnitDecimals = 3;
    UnitIncrement = 0.025f;
    Document.SetRulerUnits(ruInch);
  } else {
    UnitFactor = 10.0f;
    UnitDecimals = 2;
    UnitIncrement = 0.1f;
    Document.SetRulerUnits(ruCenti);
  }
  // 28. The grid size box clamps what was stored and hands it back.
  storage1->setChecked(Storage);
  {
    const QSignalBlocker quiet(edDefaultGridSize);
    edDefaultGridSize->setValue(GridSize);
  }
  edDefaultGridSizeChange();
  // 32.
  SetDefaultValues();

  FServices = std::make_unique<TAppServices>(*this);
  SetAppServices(FServices.get());
  // The document's events that the application answers.
  Document.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {
    // Drawing nothing: with a handler the page shades the desk and lays its grid over the shapes.
  };
  Document.OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) { DocumentKeyDown(key, shift); };
  Document.OnKeyUp = [this](TControl*, uint16_t& key, TShiftState shift) { DocumentKeyUp(key, shift); };
  RefreshSettingsControls();
  // There is no welcome dialog to hand the window over yet: it is enabled at once.
  setEnabled(true);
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
  // As applying the paper format ends: the pages shown and fitted.
  Document.SetPagesVisible(true);
  LayoutDocument();
  Document.ZoomToFit();
  Document.SetModified(false);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfrmMain::FormResize() {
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
  QFile::remove(SettingsFolder + "tocmyk.bat");
  // Projects are neither saved nor asked about yet: a modified document closes unasked.
  Document.ClearSelection();
  // The reset puts the document back to 150 dpi; the file keeps what the session ran at.
  FClosingRenderDPI = Document.RenderDPI();
  Document.Reset();
  SaveSettings();  // a failure is shown, and the close goes on
  ProjectStorage.reset();
  FOptions.reset();
  FClosed = true;
  return true;
}

// ---- settings -------------------------------------------------------------------------

void TfrmMain::LoadSettings() {
  FOptions = std::make_unique<TOptionsManager>();
  TOptionsManager& o = *FOptions;
  // Defaults of the keys that come from the running program.
  RenderDPI = Document.RenderDPI();
  Themes = SkinManager.SkinName().toStdString();
  Language = LanguageManager.Name(LanguageManager.Count() > 1 ? 1 : 0).toStdString();
  Language2 = LanguageManager.ActiveIdentifier();

  o.RegisterInteger(&PrintQuality, "Render", "PrintQuality");
  o.RegisterSingle(&RenderDPI, "Render", "RenderDPI");
  o.RegisterInteger(&ResampleMethod, "Render", "ResampleMethod");
  o.RegisterBoolean(&AutoPageUpdate, "Render", "AutoPageUpdate");
  o.RegisterInteger(&MultiSelectMethod, "Selection", "MultiSelectMethod");
  o.RegisterInteger(&HotZoneScrolling, "View", "HotZoneScrolling");
  o.RegisterBoolean(&RenderAtScreenRes, "Render", "RenderAtScreenRes");
  o.RegisterInteger(&Performance, "Render", "Performance");
  o.RegisterString(&Themes, "View", "Themes");
  o.RegisterString(&Language, "View", "Language");
  o.RegisterInteger(&Language2, "View", "Language2");
  o.RegisterBoolean(&AutoUpdate, "View", "AutoUpdate");
  o.RegisterInteger(&HUE, "View", "HUE");
  o.RegisterInteger(&Saturation, "View", "Saturation");
  o.RegisterBoolean(&ConnectDB, "View", "ConnectDB");
  o.RegisterBoolean(&CMorINCH, "View", "CMorINCH");
  o.RegisterBoolean(&ShowBleeds, "View", "ShowBleeds");
  o.RegisterBoolean(&ShowGrid, "View", "ShowGrid");
  o.RegisterSingle(&GridSize, "View", "GridSize");
  o.RegisterBoolean(&SnapGrid, "View", "SnapGrid");
  o.RegisterInteger(&printerdefault, "View", "printerdefault");
  o.RegisterSingle(&marginx, "View", "marginx");
  o.RegisterSingle(&marginy, "View", "marginy");
  o.RegisterBoolean(&AdjustPrinter, "View", "AdjustPrinter");
  o.RegisterString(&srphoto, "File", "srphoto");
  o.RegisterString(&spphoto, "File", "spphoto");
  o.RegisterString(&srframe, "File", "srframe");
  o.RegisterString(&spframe, "File", "spframe");
  o.RegisterString(&srback, "File", "srback");
  o.RegisterString(&spback, "File", "spback");
  o.RegisterString(&srmask, "File", "srmask");
  o.RegisterString(&spmask, "File", "spmask");
  o.RegisterString(&srclip, "File", "srclip");
  o.RegisterString(&spclip, "File", "spclip");
  o.RegisterInteger(&ThumbnailSize, "View", "ThumbnailSize");
  o.RegisterInteger(&ResizeWidth, "View", "ResizeWidth");
  o.RegisterInteger(&ResizeHeight, "View", "ResizeHeight");
  o.RegisterInteger(&ResizeQuality, "View", "ResizeQuality");
  o.RegisterBoolean(&Storage, "View", "Storage");
  o.RegisterString(&PaperSizeName, "Paper", "PaperSizeName");
  o.RegisterString(&PaperOrientation, "Paper", "PaperOrientation");
  o.RegisterString(&PaperCustomName, "Paper", "PaperCustomName");
  o.RegisterString(&SourceRGBProfile, "CMYK", "SourceRGBProfile");
  o.RegisterString(&DestCMYKProfile, "CMYK", "DestCMYKProfile");
  o.RegisterString(&DestPrintProfile, "CMYK", "DestPrintProfile");
  o.RegisterBoolean(&BlackCompensation, "CMYK", "BlackCompensation");
  o.RegisterInteger(&IntentCMYK, "CMYK", "IntentCMYK");
  o.RegisterInteger(&IntentPrint, "CMYK", "IntentPrint");
  o.RegisterBoolean(&EnableColorMgmt, "CMYK", "EnableColorMgmt");
  o.RegisterBoolean(&IncludeProfil, "CMYK", "IncludeProfil");

  o.LoadFromIniFile(SettingsFileName().toStdString());
  FPaperSizeName = PaperSizeName;
  FPaperOrientation = PaperOrientation;
  FPaperCustomName = PaperCustomName;
  RenderDPI = std::isfinite(RenderDPI) ? std::clamp(RenderDPI, 70.0f, 600.0f) : 300.0f;
  ApplySettings();
}

void TfrmMain::ApplySettings() {
  // A hand-edited file may hold any number: each enumeration keeps to its values.
  Document.SetPrintQuality(static_cast<TPrintQualityType>(std::clamp<int32_t>(PrintQuality, pqLow, pqDevice)));
  Document.SetRenderDPI(RenderDPI);
  Document.SetAutoPageUpdate(true);
  Document.SetMultiSelectMethod(static_cast<TMultiSelectMethodType>(std::clamp<int32_t>(MultiSelectMethod, msmCtrl, msmSimple)));
  Document.SetHotZoneScrolling(static_cast<TdtpHZScrollingType>(std::clamp<int32_t>(HotZoneScrolling, hzsNoScroll, hzsWhenMouseDown)));
  Document.SetRenderAtScreenRes(RenderAtScreenRes);
  Document.SetPerformance(static_cast<TdtpDocPerformanceType>(std::clamp<int32_t>(Performance, dpMemoryOverSpeed, dpSpeedOverMemory)));
  Document.SetHelperMethod(ShowGrid ? hmGrid : hmNone);
  Document.SetSnapToGrid(SnapGrid);
  Document.SetDefaultGridSize(GridSize);
  ResampleMethod = std::clamp<int32_t>(ResampleMethod, 0, 3);
  ResampleDivisor = 4 - ResampleMethod;
}

void TfrmMain::CollectSettings() {
  PrintQuality = pqDevice;
  RenderDPI = FClosingRenderDPI > 0 ? FClosingRenderDPI : Document.RenderDPI();
  AutoPageUpdate = true;
  HUE = sTrackBar1->value();
  Saturation = sTrackBar2->value();
  // CMorINCH, ThumbnailSize and SnapGrid have no controls yet: they go back as read.
  Document.SetHelperMethod(ShowGrid ? hmGrid : hmNone);
  Document.SetDefaultGridSize(GridSize);
  PaperSizeName = FPaperSizeName;
  PaperOrientation = FPaperOrientation;
  PaperCustomName = FPaperCustomName;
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
  cbbResampleMethod->setCurrentIndex(ResampleMethod);
  ResampleDivisor = 4 - ResampleMethod;
  if (auto* b = FMultiSelectGroup->button(MultiSelectMethod)) b->setChecked(true);
  if (auto* b = FPerformanceGroup->button(Performance)) b->setChecked(true);
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
}

void TfrmMain::cbbResampleMethodChange() {
  if (FUpdatingFrames) return;
  const int index = std::max(cbbResampleMethod->currentIndex(), 0);
  ResampleDivisor = 4 - index;
  ResampleMethod = index;
}

void TfrmMain::edDefaultGridSizeChange() {
  if (FUpdatingFrames) return;
  GridSize = static_cast<float>(edDefaultGridSize->value());
  Document.SetDefaultGridSize(GridSize);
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
  MultiSelectMethod = index;
  RefreshSettingsControls();
}

void TfrmMain::rgPerformanceClick(int index) {
  if (FUpdatingFrames) return;
  Document.SetPerformance(static_cast<TdtpDocPerformanceType>(index));
  Performance = index;
  RefreshSettingsControls();
}

void TfrmMain::storage1Click() { Storage = storage1->isChecked(); }

void TfrmMain::sTrackBar1Change() {
  if (!SkinManager.ChangingSkin()) SkinManager.SetHueOffset(sTrackBar1->value());
}

void TfrmMain::sTrackBar2Change() {
  if (!SkinManager.ChangingSkin()) SkinManager.SetSaturation(sTrackBar2->value());
}

void TfrmMain::swglChange() {
  SkinManager.SetSkinName(swgl->currentText());
  Themes = swgl->currentText().toStdString();
  RefreshSkin();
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
  Language = LanguageManager.Name(LanguageManager.ActiveIndex()).toStdString();
  Language2 = LanguageManager.ActiveIdentifier();
  LanguageManager.Translate(this);
  {
    const QSignalBlocker quiet(cbbResampleMethod);
    cbbResampleMethod->setCurrentIndex(resample);
  }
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

// ---- keys on the document -------------------------------------------------------------

void TfrmMain::DocumentKeyDown(uint16_t& key, TShiftState shift) { orv::DocumentKeyDown(Document, key, shift); }

void TfrmMain::DocumentKeyUp(uint16_t& key, TShiftState shift) {
  // The release of an arrow closes the undo group its first press opened; then the
  // settings controls follow the document again.
  orv::DocumentKeyUp(Document, key, shift, [this] { RefreshSettingsControls(); });
}

}  // namespace orv
