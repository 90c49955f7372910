// The main window: the document with its rulers and corner on a new untitled document,
// the settings tab, the folders, the settings store with every program setting, the
// languages and skins, old mode when another instance runs, and the orderly close.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

#include "app/shell/app_services.h"
#include "app/shell/instance_lock.h"
#include "app/shell/language_manager.h"
#include "app/shell/options_manager.h"
#include "app/shell/skin_manager.h"
#include "engine/control/rulers.h"
#include "engine/document.h"
#include "engine/io/storage.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace orv {

class TControlWidget;

// The display unit, in millimetres per unit, read by everything that shows a length.
extern float UnitFactor;
extern int UnitDecimals;
extern float UnitIncrement;

class TfrmMain : public QMainWindow {
  Q_OBJECT

public:
  // programFolder: where "lang" and "skins" are (the executable's folder when empty).
  explicit TfrmMain(const QString& programFolder = {}, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // ---- folders ----------------------------------------------------------------------
  QString ProgramFolder, SkinsFolder, FBackgroundFolder, LastImageFolder, DocumentsFolder, ProjectsFolder,
      SettingsFolder, DataFolder;
  QString SettingsFileName() const { return SettingsFolder + "Orvelle.ini"; }

  // ---- the document and its rulers (declared before the document, which lets go first)
  TdtpRsRuler RulerTop, RulerLeft;
  TdtpRsRulerCorner RulerCorner;
  TdtpDocument Document;
  std::unique_ptr<TsdStorage> ProjectStorage;
  TLanguageManager LanguageManager;
  TSkinManager SkinManager;

  // ---- settings variables, by their keys --------------------------------------------
  int32_t PrintQuality = pqDevice;
  float RenderDPI = 0;
  int32_t ResampleMethod = 0;
  bool AutoPageUpdate = true;
  int32_t MultiSelectMethod = msmSimple;
  int32_t HotZoneScrolling = hzsNoScroll;
  bool RenderAtScreenRes = false;
  int32_t Performance = dpMemoryOverSpeed;
  std::string Themes, Language;
  int32_t Language2 = BuiltInLanguageId;
  bool AutoUpdate = false;
  int32_t HUE = 0, Saturation = 0;
  bool ConnectDB = false, CMorINCH = false, ShowBleeds = false, ShowGrid = false;
  float GridSize = 0;
  bool SnapGrid = false;
  int32_t printerdefault = 0;
  float marginx = 0, marginy = 0;
  bool AdjustPrinter = false;
  std::string srphoto, spphoto, srframe, spframe, srback, spback, srmask, spmask, srclip, spclip;
  int32_t ThumbnailSize = 0, ResizeWidth = 600, ResizeHeight = 400, ResizeQuality = 95;
  bool Storage = false;
  std::string PaperSizeName, PaperOrientation, PaperCustomName;
  std::string SourceRGBProfile, DestCMYKProfile, DestPrintProfile;
  bool BlackCompensation = false;
  int32_t IntentCMYK = 0, IntentPrint = 0;
  bool EnableColorMgmt = false, IncludeProfil = false;
  // The paper handling works on these; loading and saving mirror the three Paper keys.
  std::string FPaperSizeName, FPaperOrientation, FPaperCustomName;
  int ResampleDivisor = 4;
  std::string LastCropPhotoFolder;
  bool FAskReplace = true, FJustAdded = false, FStopFill = true, FUpdatingFrames = false, FUpdateChecked = false;

  TOptionsManager* Options() const { return FOptions.get(); }
  bool OldMode() const;

  // Shown maximised; without a window manager to maximise it, over the whole screen.
  void ShowMaximised();

  // ---- settings ---------------------------------------------------------------------
  void LoadSettings();
  void ApplySettings();
  void CollectSettings();
  // Writes the settings file; a failure is shown as an error and false returned.
  bool SaveSettings();

  // ---- texts and questions ----------------------------------------------------------
  // A text built in code, from the active language.
  QString Constant(const QString& name) const { return LanguageManager.Constant(name); }
  // The message-dialog row the active language names in "warning"; row 0 where it
  // names none or no number.
  int WarningRow() const;
  // The replace question with its check box against asking again; 6 or 7.
  int AskReplaceImage();
  // Whether a loaded picture is to be replaced: the question while it is on, else Yes.
  bool ConfirmReplaceImage() { return !FAskReplace || AskReplaceImage() == 6; }

  // ---- controls (by the names the language files use) ------------------------------
  QCheckBox* soldmode1 = nullptr;
  QTabWidget* sPageControl1 = nullptr;
  QWidget* tsUser = nullptr;
  QComboBox* cbbResampleMethod = nullptr;
  QPushButton* cpbDefaultGridCol = nullptr;
  QDoubleSpinBox* edDefaultGridSize = nullptr;
  QLineEdit* edRenderDPI = nullptr;
  QGroupBox* rgMultiSelectMethod = nullptr;
  QGroupBox* rgPerformance = nullptr;
  QCheckBox* storage1 = nullptr;
  QSlider* sTrackBar1 = nullptr;
  QSlider* sTrackBar2 = nullptr;
  QComboBox* swgl = nullptr;
  QComboBox* cbLanguage = nullptr;
  QPushButton* best = nullptr;
  QAction* acExit = nullptr;
  QAction* acRenderAtScreenRes = nullptr;
  QWidget* pnlDocument = nullptr;
  TControlWidget* DocumentWidget = nullptr;

  // ---- handlers ---------------------------------------------------------------------
  void cbbResampleMethodChange();
  void edDefaultGridSizeChange();
  void edRenderDPIExit();
  void rgMultiSelectMethodClick(int index);
  void rgPerformanceClick(int index);
  void storage1Click();
  void sTrackBar1Change();
  void sTrackBar2Change();
  void swglChange();
  void cbLanguageChange();
  void bestClick() { SaveSettings(); }
  void acRenderAtScreenResExecute();
  void acExitExecute() { close(); }
  // The settings controls from the document.
  void RefreshSettingsControls();
  // The skin with the current hue and saturation, shown on the application.
  void RefreshSkin();
  // Arrow keys held on the document: one undo group per press-and-hold.
  void DocumentKeyDown(uint16_t& key, TShiftState shift);
  void DocumentKeyUp(uint16_t& key, TShiftState shift);

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildControls();
  void FormCreate();
  void FormShow();
  void FormResize();
  bool FormCloseQuery();
  void mxOneInstanceInstanceExists();
  void LayoutDocument();

  std::unique_ptr<TOptionsManager> FOptions;
  std::unique_ptr<TAppServices> FServices;
  TInstanceLock FOneInstance;
  bool FShown = false, FClosed = false;
  float FClosingRenderDPI = 0;  // the resolution the session ran at, read before the close resets it
  QButtonGroup* FMultiSelectGroup = nullptr;
  QButtonGroup* FPerformanceGroup = nullptr;
  TControlWidget* FTopWidget = nullptr;
  TControlWidget* FLeftWidget = nullptr;
  TControlWidget* FCornerWidget = nullptr;
};

}  // namespace orv
