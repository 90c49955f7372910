#include "app/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/common/action_table.h"
#include "app/common/exception_log.h"
#include "app/common/library_item.h"
#include "app/common/message_dialog.h"
#include "app/common/qt_helpers.h"
#include "app/index/index_controller.h"
#include "app/layers/layers_controller.h"
#include "app/library/library_controller.h"
#include "app/library/library_drops.h"
#include "app/output/export_cmyk.h"
#include "app/output/export_controller.h"
#include "app/pages/pages_controller.h"
#include "app/paper/paper_controller.h"
#include "app/print/print_controller.h"
#include "app/shell/add_shapes.h"
#include "app/shell/app_services.h"
#include "app/shell/document_events.h"
#include "app/shell/edit_commands.h"
#include "app/shell/frame_hosting.h"
#include "app/shell/project_commands.h"
#include "app/shell/settings_tab.h"
#include "app/shell/status_bar.h"
#include "app/shell/style_view.h"
#include "app/toolbars/toolbars_controller.h"
#include "app/welcome/welcome_controller.h"
#include "app/wizard/wizard_controller.h"
#include "effects/effect_defaults.h"
#include "engine/edit/key_nudge.h"
#include "engine/edit/z_order.h"
#include "engine/page.h"
#include "panels/effects/inlay_classes.h"
#include "panels/frame_registry.h"
#include "panels/panel_host.h"
#include "platform/rtl/program_folder.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"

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
  void DocumentChanged() override { FMain.SettingsTab().RefreshSettingsControls(); }
  TDisplayUnit& DisplayUnit() override { return FMain.FDisplayUnit; }
  QString Caption(const QString& objectName) const override { return FMain.Caption(objectName); }
  TSidePanelWidgets SidePanelWidgets() override {
    return {&FMain, FMain.pnlLeft, FMain.Library().Panel3, FMain.pnlDocument};
  }
  void SkinThumbnailView(TThumbnailView& view) override { FMain.Library().SkinThumbnailView(view); }
  bool HasTextureBrowser() const override { return true; }
  QString ChooseTexture() override { return FMain.Library().ChooseTexture(); }
  void SwitchStyleView() override { FMain.Styles().SwitchStyleView(); }
  void DocumentProgress(int type, float progress, int total, int current) override {
    FMain.Project().DocumentProgress(static_cast<TdtpProgressType>(type), progress, total, current);
  }
  QString LastImageFolder() const override { return FMain.LastImageFolder; }
  void SetLastImageFolder(const QString& folder) override { FMain.LastImageFolder = folder; }
  void ShowHelp(int context) override { FMain.Edit().ShowHelpSection(context == hcColours ? "colours" : QString()); }
  // The photo frame's hand-back steps 0 to 5; the bar shows while a step runs.
  void SetImageProgress(int position) override {
    QProgressBar* spgbimage1 = FMain.Library().spgbimage1;
    if (!spgbimage1) return;
    spgbimage1->setRange(0, 5);
    spgbimage1->setValue(position);
    spgbimage1->setVisible(position > 0);
  }

private:
  TfrmMain& FMain;
};

// The window as its controllers see it, a class of its own for the same reason.
class TfrmMain::TShellHost : public IShellHost {
public:
  explicit TShellHost(TfrmMain& main) : FMain(main) {}
  QMainWindow& Window() override { return FMain; }
  QTabWidget& EditTabs() override { return *FMain.pcEdit; }
  QWidget* DocumentWidget() override { return FMain.DocumentWidget; }
  QAction* Action(const QString& objectName) override {
    if (QAction* command = FMain.Edit().Action(objectName.toStdString())) return command;
    return FMain.findChild<QAction*>(objectName);
  }
  bool Closed() const override { return FMain.FClosed; }
  bool Destroying() const override { return FMain.FDestroying; }
  TdtpDocument& Document() override { return FMain.Document; }
  TProgramSettings& Settings() override { return FMain.Settings(); }
  TShellFolders& Folders() override { return FMain; }
  TDisplayUnit& DisplayUnit() override { return FMain.FDisplayUnit; }
  TDragSource& Drag() override { return FMain.FDrag; }
  IPanelHost& PanelHost() override { return FMain.PanelHost(); }
  bool OldMode() const override { return FMain.OldMode(); }
  TLanguageManager& LanguageManager() override { return FMain.LanguageManager; }
  TSkinManager& SkinManager() override { return FMain.SkinManager; }
  void RefreshSkin() override { FMain.RefreshSkin(); }
  QColor SkinBackgroundColor() const override { return FMain.Welcome().FSkinBackgroundColor; }
  void ShowSkinColours(const TThumbnailColors& views, TColor background, TColor font) override {
    for (TThumbnailView* view : {FMain.Library().ImageEnMView1, FMain.Styles().ImageEnMView2})
      if (view) view->SetSkinColors(views);
    for (TdtpRsBaseRuler* ruler : {static_cast<TdtpRsBaseRuler*>(&FMain.RulerTop),
                                   static_cast<TdtpRsBaseRuler*>(&FMain.RulerLeft),
                                   static_cast<TdtpRsBaseRuler*>(&FMain.RulerCorner)}) {
      ruler->SetColor(background);
      ruler->SetScaleColor(background);
      ruler->SetTickColor(font);
      ruler->Font().SetColor(font);
    }
  }
  QString Constant(const QString& name) const override { return FMain.Constant(name); }
  QString Caption(const QString& objectName) const override { return FMain.Caption(objectName); }
  int WarningRow() const override { return FMain.WarningRow(); }
  void SetPointerText(const QString& text) override { FMain.sbMain->SetPanelText(0, text); }
  void SetStatusText(const QString& text) override { FMain.SetStatusText(text); }
  void SayInStatusBar(const QString& text) override { FMain.sbMain->Say(1, text); }
  QProgressBar* StatusProgress() override { return FMain.sProgressBar1; }
  TfrmProgress& frmProgress() override { return FMain.Project().frmProgress(); }
  void DocumentProgress(TdtpProgressType type, float progress, int total, int current) override {
    FMain.Project().DocumentProgress(type, progress, total, current);
  }
  void UpdateActionStates() override { FMain.UpdateActionStates(); }
  void RefreshMainWindow() override { FMain.RefreshMainWindow(); }
  void UpdateFrames() override { FMain.Frames().UpdateFrames(); }
  void FadeDocumentIn() override { FMain.FadeDocumentIn(); }
  bool UpdatingFrames() const override { return FMain.Frames().FUpdatingFrames; }
  QString ProjectFileName() const override { return FMain.Project().ProjectFileName(); }
  void OpenProjectFile(const QString& fileName) override { FMain.Project().OpenProjectFile(fileName); }
  QString& TemplateMode() override { return FMain.Project().TemplateMode; }
  THistoryFiles& HistoryFiles() override { return *FMain.Project().HistoryFiles; }
  void PlaceLibraryItem(const TLibraryItem& item) override { FMain.Events().PlaceLibraryItem(item); }
  int ReplaceImageAnswer() override { return FMain.ReplaceImageAnswer(); }
  TReplaceQuestion& ReplaceQuestion() override { return FMain; }
  QWidget* SidePanel() override { return FMain.pnlLeft; }
  void LayoutDocument() override { FMain.LayoutDocument(); }
  bool WindowKeyPress(int key, Qt::KeyboardModifiers modifiers) override { return FMain.FormKeyPress(key, modifiers); }
  const QStringList& Arguments() const override { return FMain.Arguments; }
  void CollectSettings() override { FMain.CollectSettings(); }
  void ApplySettings() override { FMain.ApplySettings(); }
  bool SaveSettings() override { return FMain.SaveSettings(); }
  void TranslateControllers() override { FMain.TranslateControllers(false); }
  void SetProjectText(const QString& text) override { FMain.sbMain->SetPanelText(2, text); }

private:
  TfrmMain& FMain;
};

IShellHost& TfrmMain::ShellHost() { return *FShellHost; }

IPanelHost& TfrmMain::PanelHost() { return *FPanelHost; }

TfrmMain::TfrmMain(const QString& programFolder, TProgramSettings* settings, QWidget* parent)
    : QMainWindow(parent), FShellHost(std::make_unique<TShellHost>(*this)),
      FPanelHost(std::make_unique<TPanelHost>(*this)) {
  setObjectName("frmMain");
  if (!settings) {
    FOwnSettings = std::make_unique<TProgramSettings>();
    settings = FOwnSettings.get();
  }
  FSettings = settings;
  ProgramFolder = WithSlash(programFolder.isEmpty() ? QString::fromStdString(FindProgramFolder()) : programFolder);
  // Where the data would be: beside the binary, or in the installed share folder.
  const QString binary = QString::fromStdString(ExecutableFolder());
  FLookedIn = programFolder.isEmpty() ? QStringList{binary, QDir::cleanPath(binary + "../share/orvelle") + "/"}
                                      : QStringList{ProgramFolder};
  IShellHost& shell = *FShellHost;
  FIndex = std::make_unique<TIndexController>(shell);
  FToolbars = std::make_unique<TToolbarsController>(shell);
  FLibrary = std::make_unique<TLibraryController>(shell, *FIndex, *FToolbars);
  FPaper = std::make_unique<TPaperController>(shell);
  FPages = std::make_unique<TPagesController>(shell, *FPaper);
  FLayers = std::make_unique<TLayersController>(shell);
  FExport = std::make_unique<TExportController>(shell);
  FPrint = std::make_unique<TPrintController>(shell, *FExport);
  FWizard = std::make_unique<TWizardController>(shell, *FLibrary);
  FWelcome = std::make_unique<TWelcomeController>(shell, *FIndex, *FWizard);
  // The window's own controllers, each after the peers it is handed.
  FProject = std::make_unique<TProjectCommands>(shell, *FLibrary, *FPaper, *FPages, *FWelcome);
  FSettingsTab = std::make_unique<TSettingsTab>(shell, *FPaper, *FWelcome, *FProject);
  FEdit = std::make_unique<TEditCommands>(shell, *FSettingsTab, *FPaper, *FPages, *FLayers, *FIndex, *FToolbars, *FLibrary);
  FShapes = std::make_unique<TShapeCommands>(shell, *FEdit);
  FStyles = std::make_unique<TStyleView>(shell, *FLibrary, *FToolbars, *FLayers, *FEdit, *FShapes);
  FFrames = std::make_unique<TFrameHost>(shell, *FStyles, *FSettingsTab);
  FEvents = std::make_unique<TDocumentEvents>(shell, FLibrary->Drops(), *FToolbars, *FLayers, *FEdit, *FShapes, *FStyles);
  RulerCorner.OnClick = [this](TControl*) { Edit().rsrCornerClick(); };
  // What the floating toolbars borrow of the window.
  FToolbars->BrowserMode = [this] { return Library().BrowserMode(); };
  FToolbars->FillEffectList = [this] { Styles().BuildEffectsMenu(true, true, true, true); };
  FToolbars->EffectChosen = [this](QObject* list) { Styles().acSelectEffectsExecute(list); };
  BuildControls();
  FormCreate();
  // The start-up forms, made once and hidden between uses.
  CreateExportCMYK(Export());
}

TfrmMain::~TfrmMain() {
  FDestroying = true;
  // The tabs' change handler reads the document, which goes before the tabs do.
  if (pcEdit) pcEdit->disconnect(FStyles.get());
  Frames().ReleaseFrames();
  // Destruction saves again; nothing happens when the close already freed the store.
  if (FOptions) SaveSettings();
  SetAppServices(nullptr);
  // The index's connection closes with the window.
  Index().CloseImageIndex();
  // The widgets let go of their controls while both are still there.
  delete DocumentWidget;
  delete FTopWidget;
  delete FLeftWidget;
  delete FCornerWidget;
}

std::vector<TController*> TfrmMain::Controllers() const {
  // The File menu comes first on the menu bar, the commands' menus before those that
  // add to them; the index's use counts are refreshed before the commands, the page
  // commands last.
  return {FProject.get(), FIndex.get(),   FEdit.get(),  FSettingsTab.get(), FExport.get(),  FPrint.get(),
          FShapes.get(),  FLibrary.get(), FWelcome.get(), FStyles.get(),      FPages.get(),   FLayers.get(),
          FPaper.get(),   FToolbars.get(), FWizard.get(), FEvents.get(),      FFrames.get()};
}

void TfrmMain::UpdateActionStates() {
  // Nothing to refresh while the commands are not made yet.
  if (!Edit().Action("acUndo")) return;
  for (TController* controller : Controllers()) controller->Refresh();
}

void TfrmMain::RefreshMainWindow() {
  Project().RefreshTitle();
  UpdateActionStates();
  SettingsTab().RefreshSettingsControls();
}

void TfrmMain::TranslateControllers(bool atStart) {
  for (TController* controller : Controllers()) controller->Translate(atStart);
}

// ---- the window's parts -----------------------------------------------------------------

void TfrmMain::BuildControls() {
  setWindowTitle("Orvelle");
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
  for (TController* controller : Controllers()) controller->Build();
  BindStandardKeys(*this);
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
  SettingsTab().BuildSettingsTab();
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
  Pages().BuildPageTabs(parent, lines);
  // The library panel sits below the document, as wide as it (app/library).
  Library().BuildLibraryPanel(parent, lines);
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
  sProgressBar1->hide();  // the photo browser's: shown while it is on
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
  const QAction* acRulers = Edit().Action("acRulers");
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

bool TfrmMain::OldMode() const { return SettingsTab().chkOldMode->isChecked(); }

void TfrmMain::mxOneInstanceInstanceExists() {
  // The index is only read in this run: the commands that write it are off.
  SettingsTab().chkOldMode->setChecked(true);
  if (QAction* build = Index().mniBuildIndex) build->setEnabled(false);
  if (QAction* rebuild = Index().mniCompactRebuildImageIndex) rebuild->setEnabled(false);
}

void TfrmMain::FormCreate() {
  ResetRunState();
  SetMillimetres();
  FindFolders();
  CheckForAnotherInstance();
  Index().InstallNoImage();
  Index().OpenImageIndex();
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
  Pages().TakeDefaultPageSize();
  StartUndo();
  SetSkinColour();
  ActivateStoredLanguage();
  ActivateStoredSkin();
  TranslateControllers(true);
  RefreshSkin();
  SetStoredDisplayUnit();
  ShowStoredSettings();
  Library().ShowStoredThumbnailSize();
  SetDefaultValues();  // the engine's start values of new effects
  RegisterPanelFrames();
  RegisterEffectInlays();
  FServices = std::make_unique<TAppServices>(
      Settings(), [this](const std::string& name) { return Constant(QString::fromStdString(name)).toStdString(); },
      [this] {
        const QAction* replace = findChild<QAction*>("acLoadFromFile");
        return replace ? replace->text().remove('&').toStdString() : std::string();
      });
  SetAppServices(FServices.get());
  ConnectDocumentEvents();
  // The page list and one page tab per page, captioned with the page's name.
  Pages().DocumentPageChanged(Document.CurrentPage());
  SettingsTab().RefreshSettingsControls();
  // There is no welcome dialog to hand the window over yet: it is enabled at once.
  setEnabled(true);
}

void TfrmMain::ResetRunState() {
  // No update check until the settings say so; the window waits for the start.
  Settings().AutoUpdate = false;
  Welcome().FUpdateChecked = false;
  FAskReplace = true;
  Shapes().FJustAdded = false;
  Settings().printerdefault = 0;
  setEnabled(false);
  Index().FStopFill = true;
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
  const QString folder = ProgramFolder + "lang";
  LanguageManager.Scan(folder);
  QComboBox* cbLanguage = SettingsTab().cbLanguage;
  for (int i = 1; i < LanguageManager.Count(); ++i) cbLanguage->addItem(LanguageManager.Name(i));
  // Without a language every text is the built-in one, and without the data folder the
  // skins, templates and libraries are gone as well: the user is told what and where.
  // The texts are built in, as no language file is there to give them.
  if (!QFileInfo(folder).isDir()) {
    FStartProblems << "Orvelle cannot find its data folder (its languages, skins, templates and libraries). "
                      "It looked for the folder \"lang\" in:\n" +
                          FLookedIn.join("\n");
  } else {
    for (const TLanguageManager::TRefusedFile& refused : LanguageManager.Refused())
      FStartProblems << QString("The language file \"%1\" cannot be read: %2").arg(refused.FileName, refused.Reason);
    if (LanguageManager.Count() <= 1 && LanguageManager.Refused().empty())
      FStartProblems << QString("There is no language file (*.lng) in \"%1\".").arg(folder);
  }
  if (!FStartProblems.isEmpty() && LanguageManager.Count() <= 1)
    FStartProblems << "Orvelle starts with its built-in texts.";
}

void TfrmMain::SayStartProblems() {
  if (FStartProblems.isEmpty()) return;
  const QString text = FStartProblems.join("\n\n");
  FStartProblems.clear();
  MessageDlgLang(text, mtWarning, mbOK, 0, WarningRow());
}

void TfrmMain::ScanSkins() {
  SkinManager.SetSkinDirectory(SkinsFolder);
  SkinManager.Active = true;
  QComboBox* swgl = SettingsTab().swgl;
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
  TSettingsTab& tab = SettingsTab();
  QComboBox *cbLanguage = tab.cbLanguage, *cbbResampleMethod = tab.cbbResampleMethod;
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
  connect(cbLanguage, &QComboBox::currentIndexChanged, &tab, [&tab] { tab.cbLanguageChange(); });
}

void TfrmMain::ActivateStoredSkin() {
  TSettingsTab& tab = SettingsTab();
  QComboBox* swgl = tab.swgl;
  const QString themes = QString::fromStdString(Settings().Themes);
  {
    const QSignalBlocker quiet(swgl);
    swgl->setCurrentIndex(swgl->findText(themes));
  }
  SkinManager.SetSkinName(themes);
  // The hidden track bars hand their positions to the skin.
  tab.sldSkinHue->setValue(SkinManager.HueOffset());
  tab.sldSkinSaturation->setValue(-30);
  tab.sldSkinHueChange();
  tab.sldSkinSaturationChange();
}

void TfrmMain::SetStoredDisplayUnit() {
  // Centimetres, or inches when stored; millimetres are not remembered.
  const bool inches = Settings().CMorINCH;
  TPaperController& paper = Paper();
  paper.sRadioButton3->setChecked(true);
  paper.sRadioButton3Click();
  if (inches) {
    paper.sRadioButton1->setChecked(true);
    paper.sRadioButton1Click();
  }
}

void TfrmMain::ShowStoredSettings() {
  TSettingsTab& tab = SettingsTab();
  tab.chkStorageExternal->setChecked(Settings().Storage);
  // The grid size box clamps what was stored and hands it back.
  {
    const QSignalBlocker quiet(tab.edDefaultGridSize);
    tab.edDefaultGridSize->setValue(Settings().GridSize);
  }
  tab.edDefaultGridSizeChange();
}

void TfrmMain::ConnectDocumentEvents() {
  Document.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {
    // Drawing nothing: with a handler the page shades the desk and lays its grid over the shapes.
  };
  Document.OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) { DocumentKeyDown(key, shift); };
  Document.OnKeyUp = [this](TControl*, uint16_t& key, TShiftState shift) { DocumentKeyUp(key, shift); };
  Document.OnSaveAdditionalInfo = [this](TdtpDocument*, TXmlNode node) { Paper().DocumentSaveAdditionalInfo(node); };
  Document.OnLoadAdditionalInfo = [this](TdtpDocument*, TXmlNode node) { Paper().DocumentLoadAdditionalInfo(node); };
  Document.OnProgress = [this](TdtpDocument*, TdtpProgressType type, int count, int total, float progress) {
    Project().DocumentProgress(type, progress, total, count);
  };
  TDocumentEvents& events = Events();
  // The edit tab, the property frames and the commands follow the focus, the selection
  // and every change of a shape, after what was connected to them before.
  Document.OnFocusShape = [&events, before = std::move(Document.OnFocusShape)](TdtpDocument* d, TdtpShape* s) {
    if (before) before(d, s);
    events.DocumentFocusShape(s);
  };
  Document.OnSelectionChanged = [&events, before = std::move(Document.OnSelectionChanged)](TdtpDocument* d) {
    if (before) before(d);
    events.DocumentSelectionChanged();
  };
  Document.OnShapeChanged = [&events, before = std::move(Document.OnShapeChanged)](TdtpDocument* d, TdtpShape* s) {
    if (before) before(d, s);
    events.DocumentShapeChanged(s);
  };
  Document.OnDocumentChanged = [&events](TdtpDocument*) { events.DocumentChanged(); };
  // The page list, the page tabs and the Layers rows follow the page and its shapes.
  Document.OnPageChanged = [this, before = std::move(Document.OnPageChanged)](TdtpDocument* d, TdtpPage* page) {
    if (before) before(d, page);
    Pages().DocumentPageChanged(page);
    Layers().LayersFollowPage();
  };
  Document.OnShapeListChanged = [this, before = std::move(Document.OnShapeListChanged)](TdtpDocument* d) {
    if (before) before(d);
    Layers().LayersFollowPage();
  };
  Document.OnMouseDown = [&events](TControl*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    events.DocumentMouseDown(b, s, x, y);
  };
  Document.OnMouseMove = [&events](TControl*, TShiftState s, int32_t x, int32_t y) {
    events.DocumentMouseMove(s, x, y);
  };
  Document.OnMouseUp = [&events](TControl*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    events.DocumentMouseUp(b, s, x, y);
  };
  events.ConnectDocumentDrops();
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
  Paper().PaperFormShow();
  if (!Project().ProjectFilesShow()) {
    // The stored paper; an empty name is the first photo format at the start.
    Paper().ApplyPaperFormat(true);
    Document.SetModified(false);
    RefreshMainWindow();
  }
  // A picture argument's folder, and the library tabs rooted on every start.
  Library().LibraryPanelShow(Arguments);
  SayStartProblems();
  // Without arguments the start screen comes first, over the disabled window.
  if (Arguments.isEmpty()) Welcome().ShowWelcome();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfrmMain::FormResize() {
  Edit().SizeToolBar();
  Print().PrintButtonsResize();
  Library().LibraryPanelResize();
  Shapes().LayoutAddButtons();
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
  if (Library().BrowserMode()) {
    Library().showbrowser1Click();
    return false;
  }
  if (!Project().ProjectFilesCloseQuery()) return false;
  Paper().ClosePaperTable();
  Document.ClearSelection();
  // The reset puts the document back to 150 dpi; the file keeps what the session ran at.
  FClosingRenderDPI = Document.RenderDPI();
  Document.Reset();
  Toolbars().HideToolbars();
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
  Project().SetUpHistoryFiles();
  Paper().FPaperSizeName = s.PaperSizeName;
  Paper().FPaperOrientation = s.PaperOrientation;
  Paper().FPaperCustomName = s.PaperCustomName;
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
  s.HUE = SettingsTab().sldSkinHue->value();
  s.Saturation = SettingsTab().sldSkinSaturation->value();
  s.CMorINCH = Paper().sRadioButton1->isChecked();
  s.ThumbnailSize = Library().stbthumb1->value();
  // SnapGrid has no control yet: it goes back as read.
  Document.SetHelperMethod(s.ShowGrid ? hmGrid : hmNone);
  Document.SetDefaultGridSize(s.GridSize);
  s.PaperSizeName = Paper().FPaperSizeName;
  s.PaperOrientation = Paper().FPaperOrientation;
  s.PaperCustomName = Paper().FPaperCustomName;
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

void TfrmMain::RefreshSkin() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) SkinManager.Apply(*app);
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
  if (!FAskReplace) FReplaceAnswer = result == mrNo ? mrNo : mrYes;
  delete form;
  SettingsTab().RefreshSettingsControls();
  return result;
}

QString TfrmMain::Caption(const QString& objectName) const {
  if (auto* page = findChild<QWidget*>(objectName); page && pcEdit) {
    const int index = pcEdit->indexOf(page);
    if (index >= 0) return pcEdit->tabText(index);
  }
  if (auto* action = findChild<QAction*>(objectName)) return action->text();
  return LanguageManager.Text(objectName, "Caption");
}

void TfrmMain::ApplicationEventsActivate() { Edit().Action("acPaste")->setEnabled(Edit().PasteAvailable()); }

bool TfrmMain::FormKeyPress(int key, Qt::KeyboardModifiers modifiers) {
  // Esc stops a listing or a search of the library panel.
  Library().LibraryKeyPress(key);
  // The background is neither copied nor pasted over from the keyboard.
  if ((key != Qt::Key_C && key != Qt::Key_V) || (modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return true;
  const TdtpShape* focused = Document.FocusedShape();
  return !(Document.SelectedCount() > 0 && focused && IsBackground(*focused));
}

void TfrmMain::FadeDocumentIn() {
  if (!DocumentWidget->isVisible()) return;
  // A fade under way goes on from where it stands: commands in quick succession (Ctrl+0
  // held, a drop onto a page just opened) show no flash of the empty ground.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(DocumentWidget->graphicsEffect());
  auto* fade = effect ? effect->findChild<QPropertyAnimation*>("DocumentFade") : nullptr;
  if (fade) {
    fade->stop();
  } else {
    effect = new QGraphicsOpacityEffect(DocumentWidget);
    effect->setOpacity(0);
    DocumentWidget->setGraphicsEffect(effect);
    fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setObjectName("DocumentFade");
    fade->setDuration(150);
    fade->setEndValue(1.0);
    // The effect goes when the fade ends, so that the document paints straight again; a
    // moment later, since the fade belongs to the effect. A fade started again meanwhile
    // keeps it.
    connect(fade, &QPropertyAnimation::finished, DocumentWidget, [this, faded = QPointer(effect), fade] {
      QTimer::singleShot(0, DocumentWidget, [this, faded, fade] {
        if (faded && DocumentWidget->graphicsEffect() == faded && fade->state() == QAbstractAnimation::Stopped)
          DocumentWidget->setGraphicsEffect(nullptr);
      });
    });
  }
  fade->setStartValue(effect->opacity());
  fade->start();
}


// ---- keys on the document -------------------------------------------------------------

void TfrmMain::DocumentKeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_DELETE) {
    if (Document.HasSelection()) Edit().DeleteShapesConfirmed();
    return;
  }
  orv::DocumentKeyDown(Document, key, shift);
}

void TfrmMain::DocumentKeyUp(uint16_t& key, TShiftState shift) {
  // The release of an arrow closes the undo group its first press opened; then the
  // settings controls follow the document again.
  orv::DocumentKeyUp(Document, key, shift, [this] { SettingsTab().RefreshSettingsControls(); });
}

}  // namespace orv
