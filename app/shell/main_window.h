// The main window: the document with its rulers on a new untitled document, the side
// panel with its edit tabs, the menu bar, the status bar, the folders, the settings
// store over the program's settings, the languages and skins, old mode when another
// instance runs, the keys on the document and the orderly close. What the window does
// lives in its controllers: the feature folders' own, which reach it through the shell
// host, and the window's own in app/shell.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <vector>

#include "app/common/language_manager.h"
#include "app/common/shell_host.h"
#include "app/common/skin_manager.h"
#include "app/io/options_manager.h"
#include "app/io/program_settings.h"
#include "app/shell/instance_lock.h"
#include "engine/control/rulers.h"
#include "engine/document.h"
#include "engine/io/storage.h"
#include "panels/io/display_unit.h"

class QProgressBar;
class QTabWidget;

namespace orv {

class IPanelHost;
class TAppServices;
class TController;
class TControlWidget;
class TDocumentEvents;
class TEditCommands;
class TExportController;
class TFrameHost;
class TIndexController;
class TLayersController;
class TLibraryController;
class TPagesController;
class TPaperController;
class TPrintController;
class TProjectCommands;
class TSettingsTab;
class TShapeCommands;
class TStatusBar;
class TStyleView;
class TToolbarsController;
class TWelcomeController;
class TWizardController;

class TfrmMain : public QMainWindow, public TShellFolders, public TReplaceQuestion {
  Q_OBJECT

public:
  // programFolder: where "lang" and "skins" are (the executable's folder when empty).
  // settings: the program's, which outlive the window; without them the window keeps
  // settings of its own.
  explicit TfrmMain(const QString& programFolder = {}, TProgramSettings* settings = nullptr, QWidget* parent = nullptr);
  ~TfrmMain() override;

  QString SettingsFileName() const { return SettingsFolder + "Orvelle.ini"; }

  // ---- the document and its rulers (declared before the document, which lets go first)
  TdtpRsRuler RulerTop, RulerLeft;
  TdtpRsRulerCorner RulerCorner;
  TdtpDocument Document;
  std::unique_ptr<TsdStorage> ProjectStorage;
  TLanguageManager LanguageManager;
  TSkinManager SkinManager;
  // The command line after the program's name, read when the window is first shown.
  QStringList Arguments;

  // ---- settings -----------------------------------------------------------------------
  TProgramSettings& Settings() const { return *FSettings; }
  TOptionsManager* Options() const { return FOptions.get(); }
  // The unit every length is shown in, for the run.
  TDisplayUnit& DisplayUnit() { return FDisplayUnit; }
  void LoadSettings();
  void ApplySettings();
  void CollectSettings();
  // Writes the settings file; a failure is shown as an error and false returned.
  bool SaveSettings();
  bool OldMode() const;

  // ---- what the controllers and the panels see of the window
  IShellHost& ShellHost();
  IPanelHost& PanelHost();

  // ---- the controllers: the feature folders', then the window's own
  TIndexController& Index() const { return *FIndex; }
  TLibraryController& Library() const { return *FLibrary; }
  TPaperController& Paper() const { return *FPaper; }
  TPagesController& Pages() const { return *FPages; }
  TLayersController& Layers() const { return *FLayers; }
  TExportController& Export() const { return *FExport; }
  TPrintController& Print() const { return *FPrint; }
  TWizardController& Wizard() const { return *FWizard; }
  TWelcomeController& Welcome() const { return *FWelcome; }
  TToolbarsController& Toolbars() const { return *FToolbars; }
  TProjectCommands& Project() const { return *FProject; }
  TEditCommands& Edit() const { return *FEdit; }
  TShapeCommands& Shapes() const { return *FShapes; }
  TDocumentEvents& Events() const { return *FEvents; }
  TStyleView& Styles() const { return *FStyles; }
  TFrameHost& Frames() const { return *FFrames; }
  TSettingsTab& SettingsTab() const { return *FSettingsTab; }

  // ---- texts and questions ----------------------------------------------------------
  // A text built in code, from the active language.
  QString Constant(const QString& name) const { return LanguageManager.Constant(name); }
  // The caption of a tab or a command by objectName, as shown; for a command not built
  // yet, the one the active language gives it.
  QString Caption(const QString& objectName) const;
  // The message-dialog row the active language names in "warning"; row 0 where it
  // names none or no number.
  int WarningRow() const;
  // The replace question with its check box against asking again; 6 or 7. A ticked box
  // keeps the answer for the drops that follow.
  int AskReplaceImage();
  // What a picture dropped on a loaded one does: the question while it is on, else the
  // answer kept; 6 replaces, 7 adds a new shape.
  int ReplaceImageAnswer() { return FAskReplace ? AskReplaceImage() : FReplaceAnswer; }
  // Panel 1 of the status bar: what the running operation is doing.
  void SetStatusText(const QString& text);

  // ---- the refresh after a change
  // Every controller's commands and controls from the selection and the settings.
  void UpdateActionStates();
  // The title, the commands and the settings controls after a change.
  void RefreshMainWindow();
  // After a language change (atStart false) and once at the start: every controller's
  // texts built in code.
  void TranslateControllers(bool atStart);
  // The skin with the current hue and saturation, shown on the application.
  void RefreshSkin();
  // The document view shown again over 150 ms up to full opacity, from nothing or from
  // where a fade under way stands, after the commands that change all it shows: open,
  // New, the paper, a page tab, the zooms to the page and its width, Fit To Page, Swap
  // Image and the drops from the library.
  void FadeDocumentIn();

  // ---- the window's own events
  // Shown maximised; without a window manager to maximise it, over the whole screen.
  void ShowMaximised();
  // The program became the active application: Paste follows the clipboard.
  void ApplicationEventsActivate();
  // The keys the window takes before its controls: false when the key is swallowed.
  bool FormKeyPress(int key, Qt::KeyboardModifiers modifiers);
  void acExitExecute() { close(); }
  // The document and its rulers laid out in their panel, the rulers shown or not.
  void LayoutDocument();
  // Delete asks before it deletes several shapes; the arrow keys are held as one undo
  // group per press-and-hold.
  void DocumentKeyDown(uint16_t& key, TShiftState shift);
  void DocumentKeyUp(uint16_t& key, TShiftState shift);

  // ---- controls (by the names the language files use) ------------------------------
  QWidget* pnlLeft = nullptr;
  QTabWidget* pcEdit = nullptr;
  QWidget *tsShape = nullptr, *tsEffect = nullptr, *tsLayer = nullptr, *sTabSheet7 = nullptr, *tsUser = nullptr;
  QWidget* pnlDocument = nullptr;
  TControlWidget* DocumentWidget = nullptr;
  // Panel 0 the pointer on the page, 1 the running operation, 2 the project file with
  // the progress bar laid over it.
  TStatusBar* sbMain = nullptr;
  QProgressBar* sProgressBar1 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  class TPanelHost;
  class TShellHost;

  // The controllers in the order they are built, translated and refreshed.
  std::vector<TController*> Controllers() const;

  // The window's parts, one builder each.
  void BuildControls();
  void BuildSidePanel(QWidget* parent);
  QWidget* AddEditTab(const char* name, const char* caption);
  void BuildDocumentArea(QWidget* parent);
  void BuildStatusBar();
  // The progress bar over panel 2, wherever the panel is now.
  void sbMainDrawPanel(int index, const QRect& rect);

  // The steps of the window's creation, in their order.
  void FormCreate();
  void ResetRunState();
  void SetMillimetres();
  void FindFolders();
  void CheckForAnotherInstance();
  void mxOneInstanceInstanceExists();
  void ScanLanguages();
  // Once the window shows: what the start found missing or damaged, where it looked.
  void SayStartProblems();
  void ScanSkins();
  void SetDocumentDefaults();
  void ApplyGridSettings();
  void RenderAtPrintResolution();
  void StartWithOnePage();
  void StartUndo();
  void SetSkinColour();
  void ActivateStoredLanguage();
  void ActivateStoredSkin();
  void SetStoredDisplayUnit();
  void ShowStoredSettings();
  void ConnectDocumentEvents();
  void FormShow();
  void FormResize();
  bool FormCloseQuery();

  std::unique_ptr<TProgramSettings> FOwnSettings;  // only when the program gave none
  TProgramSettings* FSettings = nullptr;
  std::unique_ptr<TOptionsManager> FOptions;
  std::unique_ptr<TAppServices> FServices;
  TDisplayUnit FDisplayUnit;
  TDragSource FDrag;
  std::unique_ptr<TShellHost> FShellHost;
  std::unique_ptr<TPanelHost> FPanelHost;
  // After the hosts, the unit and the document, which they use until they are gone.
  std::unique_ptr<TIndexController> FIndex;
  std::unique_ptr<TToolbarsController> FToolbars;
  std::unique_ptr<TLibraryController> FLibrary;
  std::unique_ptr<TPaperController> FPaper;
  std::unique_ptr<TPagesController> FPages;
  std::unique_ptr<TLayersController> FLayers;
  std::unique_ptr<TExportController> FExport;
  std::unique_ptr<TPrintController> FPrint;
  std::unique_ptr<TWizardController> FWizard;
  std::unique_ptr<TWelcomeController> FWelcome;
  std::unique_ptr<TProjectCommands> FProject;
  std::unique_ptr<TFrameHost> FFrames;
  std::unique_ptr<TSettingsTab> FSettingsTab;
  std::unique_ptr<TEditCommands> FEdit;
  std::unique_ptr<TShapeCommands> FShapes;
  std::unique_ptr<TStyleView> FStyles;
  std::unique_ptr<TDocumentEvents> FEvents;
  bool FDestroying = false;  // no frame is made while the window is torn down
  TInstanceLock FOneInstance;
  bool FShown = false, FClosed = false;
  QStringList FLookedIn;       // where the program's folder was looked for
  QStringList FStartProblems;  // what the start found missing, said once the window shows
  float FClosingRenderDPI = 0;  // the resolution the session ran at, read before the close resets it
  TControlWidget* FTopWidget = nullptr;
  TControlWidget* FLeftWidget = nullptr;
  TControlWidget* FCornerWidget = nullptr;
};

}  // namespace orv
