// The main window: the side panel with its edit tabs (the settings tab among them), the
// document with its rulers and corner on a new untitled document, the library tabs
// below it, the status bar, the folders, the settings store over the program's
// settings, the languages and skins, old mode when another instance runs, the keys on
// the document, the paper keys of every project and the orderly close.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/io/options_manager.h"
#include "app/io/paper_table.h"
#include "app/io/program_settings.h"
#include "app/shell/app_services.h"
#include "app/shell/instance_lock.h"
#include "app/shell/language_manager.h"
#include "app/shell/skin_manager.h"
#include "engine/control/rulers.h"
#include "engine/document.h"
#include "engine/io/storage.h"
#include "panels/io/display_unit.h"
#include "panels/panel_host.h"
#include "platform/rtl/folders.h"
#include "platform/ui/drag_record.h"

class QAction;
class QButtonGroup;
class QMenu;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolBar;
class QToolButton;
class QFileSystemModel;
class QLabel;
class QMimeData;
class QTableWidget;
class QTabBar;
class QTreeView;
class QVBoxLayout;

namespace orv {

class TControlWidget;
class TdtpEffectShape;
class TfrBase;
class TImageIndex;
class TThumbnailView;
class TBrowserView;
class TfrmSlideShow;
class TfrmDatabase;
class TStatusBar;
class TfrmProgress;
class TfrmWelcome;
class THistoryFiles;
class TThumbnailView;
class TsPageView;
class TPageModel;

class TfrmMain : public QMainWindow {
  Q_OBJECT

public:
  // programFolder: where "lang" and "skins" are (the executable's folder when empty).
  // settings: the program's, which outlive the window; without them the window keeps
  // settings of its own.
  explicit TfrmMain(const QString& programFolder = {}, TProgramSettings* settings = nullptr, QWidget* parent = nullptr);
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

  // ---- settings -----------------------------------------------------------------------
  TProgramSettings& Settings() const { return *FSettings; }
  // The paper handling works on these; loading and saving mirror the three Paper keys,
  // and every project keeps them in its index.
  std::string FPaperSizeName, FPaperOrientation, FPaperCustomName;
  bool FAskReplace = true, FJustAdded = false, FStopFill = true, FUpdatingFrames = false, FUpdateChecked = false;

  // The unit every length is shown in, for the run.
  TDisplayUnit& DisplayUnit() { return FDisplayUnit; }
  // What the property panels see of this window.
  IPanelHost& PanelHost();

  TOptionsManager* Options() const { return FOptions.get(); }
  bool OldMode() const;

  // Shown maximised; without a window manager to maximise it, over the whole screen.
  void ShowMaximised();

  void LoadSettings();
  void ApplySettings();
  void CollectSettings();
  // Writes the settings file; a failure is shown as an error and false returned.
  bool SaveSettings();

  // ---- texts and questions ----------------------------------------------------------
  // A text built in code, from the active language.
  QString Constant(const QString& name) const { return LanguageManager.Constant(name); }
  // The caption of a tab or a command by objectName, as shown; for a command not built
  // yet, the one the active language gives it.
  QString Caption(const QString& objectName) const;
  // The message-dialog row the active language names in "warning"; row 0 where it
  // names none or no number.
  int WarningRow() const;
  // The replace question with its check box against asking again; 6 or 7.
  int AskReplaceImage();
  // Whether a loaded picture is to be replaced: the question while it is on, else Yes.
  bool ConfirmReplaceImage() { return !FAskReplace || AskReplaceImage() == 6; }
  // Panel 1 of the status bar: what the running operation is doing.
  void SetStatusText(const QString& text);

  // ---- editing --------------------------------------------------------------------------
  // Deletes the selection, asking first when it holds two shapes or more.
  void DeleteShapesConfirmed();
  // Whether Paste has something to take: the document's own shapes or a picture on the
  // clipboard. A clipboard that fails to answer offers nothing.
  bool PasteAvailable();

  // ---- commands ----------------------------------------------------------------------
  // The editing, view, tool and help commands of the menus, the tool bar and the popup
  // menu (main_actions.cpp builds and refreshes them, edit_commands.cpp runs them).
  QAction *acUndo = nullptr, *acRedo = nullptr, *acCut = nullptr, *acCopy = nullptr, *acPaste = nullptr;
  QAction *acDelete = nullptr, *acShapeDelete = nullptr, *acSelectAllShape = nullptr, *acGroup = nullptr,
          *acUngroup = nullptr;
  QAction *acMoveBack = nullptr, *acMoveFwd = nullptr, *acMoveToBg = nullptr, *acMoveToFg = nullptr;
  QAction *acAlignLft = nullptr, *acAlignRgt = nullptr, *acAlignTop = nullptr, *acAlignBtm = nullptr,
          *acAlignCtr = nullptr, *acAlignMid = nullptr, *acAlign = nullptr, *acFitToPage = nullptr;
  QAction *acZoomPlus = nullptr, *acZoomMinus = nullptr, *acZoomPage = nullptr, *acZoomWidth = nullptr;
  QAction *acStyleLayout = nullptr, *acStyleNormal = nullptr, *acRulers = nullptr, *acMargin = nullptr;
  QAction *acHelpersNone = nullptr, *acHelpersDots = nullptr, *acHelpersPattern = nullptr, *acHelpersGrid = nullptr,
          *acSnapToGrid = nullptr, *acStepRotation = nullptr;
  QAction *acHotZoneNever = nullptr, *acHotZoneAlways = nullptr, *acHotZoneMouseDown = nullptr, *acHandlesWK = nullptr;
  QAction *acViewEditpane = nullptr, *acViewToolBar = nullptr, *acToolAutoLevels = nullptr;
  QAction* acToolHistogram = nullptr;
  QAction *acHelpContents = nullptr, *acAbout = nullptr;
  QAction *mniLockShape1 = nullptr, *mniUnlockShape1 = nullptr;
  QMenu *mniHelp1 = nullptr, *mniAlign2 = nullptr, *mniAlign3 = nullptr, *pmPopupEdit = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton *ToolButton9 = nullptr, *ToolButton5 = nullptr, *ToolButton6 = nullptr, *ToolButton20 = nullptr,
              *ToolButton13 = nullptr, *ToolButton14 = nullptr;
  // The align command the Align button repeats; nullptr until one ran.
  QAction* FLastAlignAction = nullptr;
  // Where the popup menu opened, in the document's client pixels.
  TPoint FMousePoint{-1, -1};

  // Enables, checks and shows every command from the selection and the settings.
  void UpdateActionStates();
  // The title, the commands and the panels after a change.
  void RefreshMainWindow();
  // The page list's chosen pages (in its order) while it has the focus; without them the
  // current page. Asks first; a document always keeps one page.
  void DeletePagesConfirmed(std::optional<std::vector<int>> chosenPages = std::nullopt);
  // The program became the active application: Paste follows the clipboard.
  void ApplicationEventsActivate();
  // The keys the window takes before its controls: false when the key is swallowed.
  bool FormKeyPress(int key, Qt::KeyboardModifiers modifiers);
  void acPasteExecute();
  void acMoveToBgExecute();
  void acMoveToFgExecute();
  void AlignExecute(QAction* action);
  void acAlignCtrExecute();
  void acAlignMidExecute();
  void acFitToPageExecute();
  void acZoomWidthExecute();
  void acHelpContentsExecute();
  void acAboutExecute();
  void mniLockShape1Click();
  void mniUnlockShape1Click();
  void pmPopupEditPopup();
  void rsrCornerClick();
  // Step by step at start and after a language change: the captions and hints copied
  // from translated controls, and the help command for the language.
  void TranslateCommands(bool atStart);
  // The tool bar's picture and button sizes for the window's size.
  void SizeToolBar();

  // ---- project files --------------------------------------------------------------------
  // The project's file; empty while it is untitled.
  QString ProjectFileName() const { return FProjectFileName; }
  // The mode the template browser was last opened in: "nowy" loads a project untitled
  // and unlisted, "loadnew" is File > Open's.
  QString TemplateMode;
  // The command line after the program's name, read when the window is first shown.
  QStringList Arguments;
  QMenu* mniFile1 = nullptr;
  QAction* acFileNew = nullptr;
  QAction* acFileOpen = nullptr;
  QAction* acFileSave = nullptr;
  QAction* acFileSaveAs = nullptr;
  QAction* mniNone = nullptr;  // the recent projects follow it
  std::unique_ptr<THistoryFiles> HistoryFiles;
  // The window long document operations report in, made when first needed.
  TfrmProgress& frmProgress();

  void acFileNewExecute();
  void acFileOpenExecute();
  // Both true once the project is in its file; false when cancelled or failed.
  bool acFileSaveExecute();
  bool acFileSaveAsExecute();
  void HistoryFilesClickHistoryItem(const QString& fileName);
  // Yes, No or Cancel (6, 7, 2) to saving the modified project first.
  int AskSaveChanges();
  // The question, where the project is modified: true when the caller may go on (No,
  // or Yes and the project saved).
  bool SaveChangesFirst();
  // Reads a project into the document, named and listed after its file. A file that
  // cannot be read is reported and leaves one empty, untitled, unlisted page; false then.
  bool LoadProjectFile(const QString& fileName);
  // Loading as the commands and the command line do it: the pages hidden meanwhile,
  // the progress put away and the window refreshed after.
  void OpenProjectFile(const QString& fileName);
  // Writes the project; a failure is reported, and the project's name, its place in
  // the recent list and its modified state stay as they were. False then.
  bool SaveProjectFile(const QString& fileName);
  // The document's progress: in the progress window, in the status bar, or not at all.
  void DocumentProgress(TdtpProgressType type, float progress, int total, int current);
  // The project's file name in the caption and in panel 2 of the status bar.
  void RefreshTitle();

  // ---- property frames (frame_hosting.cpp) ------------------------------------------
  // The class of the frame that edits a shape on the Shape tab (the plain shape frame
  // while a kind's own frame does not exist); empty for no shape.
  static std::string ShapeFrameClass(const TdtpShape* shape);
  // The Shape and Effect tabs' frames for the focused shape, when it is selected: a new
  // frame when the class changes, else the same one bound again; none without such a shape.
  void UpdateFrames();
  // The steps of UpdateFrames: the Shape tab's frame, then the settings controls.
  void BindShapeFrame();
  void RefreshFrameSettings();
  TfrBase* ShapeFrame() const { return FShapeFrame.get(); }
  TdtpShape* FFocusedEffectShape = nullptr;
  // The class of the Effect tab's frame: the chain editor for a shape with an effect
  // chain, the mirror and flip frame for any other shape; empty for no shape.
  static std::string EffectFrameClass(const TdtpShape* shape);
  TfrBase* EffectFrame() const { return FEffectFrame.get(); }
  // ---- the image index and the folder indexer (app/index) ----------------------------
  // "images.adb" in SettingsFolder, open from the window's creation to its end.
  std::unique_ptr<TImageIndex> dbDatabase;
  std::unique_ptr<TfrmDatabase> frmDatabase;
  QAction *mniBuildIndex = nullptr, *mniCompactRebuildImageIndex = nullptr;
  // Why the index went unwritten or a file unindexed, beside the exception log.
  QStringList ImageIndexLog;
  void OpenImageIndex();
  // Fills view from folder in mode "viewdir", "check" (no view: the index is built) or
  // "templates"; the caller clears the view first.
  void FillImage(TThumbnailView* view, const QString& folder, const QString& mode);
  // The use counts on the library strip's thumbnails, where the strip exists.
  void UpdateUseCounters();
  void mniBuildIndexClick();
  void mniCompactRebuildImageIndexClick();
  // The placeholder picture of a template that does not open, in SettingsFolder.
  QString NoImageFileName() const { return SettingsFolder + "noimage.jpg"; }
  // The library tab shown, by its sheet's name; empty without one.
  QString ActiveLibrarySheet() const;
  // ---- export (app/output) ----------------------------------------------------------
  // "Export as Image..." under File and Tools, "Export as PNG (transparent)" under
  // Tools, and the drop-down menu of the Save button.
  QMenu *mniExportAsImage1 = nullptr, *mniExportAsImage2 = nullptr, *mniExportAsPng1 = nullptr, *pmSaveAs = nullptr;
  // The current page on white at dpi, or with transparency outside the shapes; a
  // failure is reported, and undo, painting, the resolution and the cursor come back.
  void ExportImageAtDpi(int dpi);
  void ExportTransparentPng(int dpi);
  // The web export's dialog over the window's bounds.
  void savebutton1Click();
  void BuildExportMenus();
  // ---- printing (app/print) ----------------------------------------------------------
  QAction *acPrintPreview = nullptr, *acPrintPage = nullptr;
  QToolButton* ToolButton21 = nullptr;
  QAction* ToolButton21Place = nullptr;  // the tool bar shows and hides the button through it
  QPushButton* ssprint1 = nullptr;
  void BuildPrintCommands();
  // Enabled while the printer list is not empty; the tool button only on narrow windows.
  void UpdatePrintCommands();
  // At each resize: only the tool button's rule, without asking the print system for its
  // printers.
  void PrintButtonsResize();
  void TranslatePrintCommands();
  // ---- the libraries (app/library) ------------------------------------------------------
  // Help > Templates: the maker's template page of the active language.
  QAction* mniMoreTemplates = nullptr;
  void mniMoreTemplatesClick();
  // The skin's background, as a window of it shows at (100, 100), and its border colour.
  void SkinThumbnailView(TThumbnailView& view);
  // The template browser in a mode, modal; what it chose is in TemplateResults().
  void ShowTemplateBrowser(const QString& mode);
  // The texture library's browser; the file of the texture chosen there, or empty.
  QString ChooseTexture();
  // The Effect tab between the style view and the effect chain (style_view.cpp).
  void SwitchStyleView();

  // ---- paper sizes and the display unit (app/paper) ----------------------------------
  // The custom paper's size in millimetres.
  float FCustomPaperWidth = 0, FCustomPaperHeight = 0;
  // "paper.adb" in DataFolder, connected from the first showing to the close.
  std::unique_ptr<TPaperTable> PaperTable;
  // The first page of tcpaper: the six photo formats, the custom one with its paper
  // combo and the paper dialog's button, the orientations, the size labels; beside them
  // the unit buttons inch, mm and cm.
  QTabWidget* tcpaper = nullptr;
  QToolButton *sformat1 = nullptr, *sformat2 = nullptr, *sformat3 = nullptr, *sformat4 = nullptr,
              *sformat5 = nullptr, *sformat6 = nullptr, *sformat7 = nullptr, *sori1 = nullptr, *sori2 = nullptr;
  QComboBox* sPaperName = nullptr;
  QPushButton* sBitBtn2 = nullptr;
  QLabel *sLPaperName = nullptr, *sLabHeight1 = nullptr;
  QRadioButton *sRadioButton1 = nullptr, *sRadioButton2 = nullptr, *sRadioButton3 = nullptr;
  // The table rows behind sPaperName's entries, in the same order.
  std::vector<int64_t> FPaperIds;
  // Applies the chosen format and orientation to every page; loading false also scales
  // every shape to the new size. Nothing of it is recorded for undo.
  void ApplyPaperFormat(bool loading);
  // The format buttons' captions and the custom size in the display unit.
  void UpdatePaperCaptions();
  // The handlers of the seven format buttons and of the two orientations: a button
  // other than the chosen one is chosen and applied; anything else changes nothing.
  void sformat1Click(QObject* sender);
  void sori1Click(QObject* sender);
  void sPaperNameChange();
  // The paper dialog, then the list again.
  void sBitBtn2Click();
  void ShowPaperEditor();
  // The display unit with the rulers and the captions: inch, mm, cm.
  void sRadioButton1Click();
  void sRadioButton2Click();
  void sRadioButton3Click();
  // The table seeded when empty, its incomplete papers deleted and sPaperName filled
  // with the rest, the first chosen.
  void RefreshPaperList();

  // ---- the library panel under the page (app/library) ---------------------------------
  // The six tabs of sPageControl1 (sTabSheet1, 3, 4, 5, 6, 8) over the folder tree and the
  // strip, the search row, the size bar; in browser mode Panel3 stands at the left of the
  // window beside the preview Browser1 and the keyword editor.
  QTreeView* sShellTreeView1 = nullptr;  // folders only, read-only
  QFileSystemModel* FShellModel = nullptr;
  TThumbnailView* ImageEnMView1 = nullptr;
  QPushButton *sselfolder1 = nullptr, *showbrowser1 = nullptr, *CloseBrowser1 = nullptr;
  QLineEdit* sEdit1 = nullptr;
  QToolButton* sBitBtn1 = nullptr;  // Search, with the menu of the two below
  QAction *mniSearchAll = nullptr, *mniSearchCurrent = nullptr;
  QToolButton *sSpdel1 = nullptr, *sSpeedButton2 = nullptr;
  QLabel* LabelDir = nullptr;
  QProgressBar* spgbimage1 = nullptr;
  QSlider* stbthumb1 = nullptr;  // 0 .. 80: thumbnails of position + 60 pixels
  QWidget* pnlBrowser = nullptr;  // the preview and the keyword editor beside Panel3
  TBrowserView* Browser1 = nullptr;
  QGroupBox* sKeywords1 = nullptr;
  QTableWidget* skeywordsBox1 = nullptr;
  QPushButton* skeywordsbtn1 = nullptr;
  QMenu* mmBrowser = nullptr;  // the menu bar's only menu in browser mode
  QAction* Exit1 = nullptr;
  TfrmSlideShow* frmSlideShow = nullptr;
  // The picture index of sSpeedButton2, which is the strip's state: 47 open, 48 collapsed
  // (editor mode), 81 thumbnails only, 82 with the preview (browser mode).
  int StripState = 47;
  // The thumbnail dragged or double-clicked last, or -1; the shape a dropped item goes
  // to: its index, 1000 for the focused one, -1 for none (index 0 is a shape).
  int FDragIndex = -1, FDropTarget = -1;
  // Runs the drag of the strip's data; QDrag's own loop when empty.
  std::function<void(QMimeData* data)> OnStripDrag;
  // Told at the start of every FillImage.
  std::function<void(const QString& folder, const QString& mode)> OnFillImage;

  bool BrowserMode() const;
  void sPageControl1Change();
  void sPageControl1MouseUp();
  void ShellTreeChange();
  void sShellTreeView1Click();
  void sselfolder1Click();
  void showbrowser1Click();
  void CloseBrowser1Click() { showbrowser1Click(); }
  void Exit1Click() { showbrowser1Click(); }
  void sSpeedButton2Click();
  void sSpdel1Click();
  // The keyword search over every folder below the tree's root ("All") or below its
  // selected folder ("Current Folder").
  void sBitBtn1Click(bool all);
  void stbthumb1Change();
  void ImageEnMView1ImageSelect(int index);
  void ImageEnMView1DblClick();
  // The drag of the strip's selected item: its record, no file list.
  QMimeData* StripDragData(int index) const;
  void ImageEnMView1StartDrag(int index);
  // The picture of a strip item: its file, or its info text when it has none.
  QString StripItemFile(int index) const;
  // The selected strip item in the preview (state 82) or only its facts (81), the
  // keyword editor shown for JPEG and TIFF, the grid filled.
  void LoadBrowserPicture();
  void FillKeywordGrid();
  bool skeywordsBox1KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void skeywordsbtn1Click();
  void Panel3Resize();

  // ---- adding shapes (add_shapes.cpp) ---------------------------------------------
  // One command per kind of shape, the two backgrounds and the swap of two photos'
  // pictures; under Insert, the Add button's menu and the side panel's Add buttons.
  QAction *acShapeAddPolygonText = nullptr, *acShapeAddCurvedText = nullptr, *acShapeAddWavyText = nullptr,
          *acShapeAddProjectiveText = nullptr, *acShapeAddText = nullptr, *acShapeAddMemo = nullptr,
          *acShapeAddPolyline = nullptr, *acShapeAddFreehand = nullptr, *acShapeAddLine = nullptr,
          *acShapeAddEllipse = nullptr, *acShapeAddRectangle = nullptr, *acShapeAddTriangle = nullptr,
          *acShapeAddRoundRect = nullptr, *acShapeAddStar = nullptr, *acShapeAddBitmap = nullptr,
          *acShapeAddMeta = nullptr, *acShapeAddCropBitmap = nullptr, *acshapeaddbackground = nullptr,
          *acAddColorBackground = nullptr, *acSwapImage = nullptr, *acShape = nullptr;
  QMenu *mniInsert1 = nullptr, *pmShapeAdd = nullptr, *pmInsertText = nullptr, *pmInsertImage = nullptr,
        *pmInsertShape = nullptr, *pmInsertBackground = nullptr;
  QToolButton* tbAdd = nullptr;
  QWidget* Panel5 = nullptr;  // the side panel's Add buttons
  QToolButton *slmen1 = nullptr, *slmen2 = nullptr, *slmen3 = nullptr, *slmen4 = nullptr, *slmen5 = nullptr,
              *slmen6 = nullptr;
  // The geometric command the shape button repeats; nullptr until one ran.
  QAction* FLastShapeAction = nullptr;
  QString FDefaultText = "Text tekst Testo", FDefaultMemoText = "memo text Text tekst Testo";
  void BuildAddCommands();
  void acShapeAddBitmapExecute();
  void acshapeaddbackgroundExecute();
  void acAddColorBackgroundExecute();
  void acSwapImageExecute();
  // Whether the swap has two pictures to exchange: two selected crop bitmaps of one
  // Name, both holding a picture, the focused one among them.
  bool CanSwapImages();
  // Exchanges the pictures of two crop bitmaps in one undo step, each cut to its own
  // proportion; the file names and quarter turns go with them.
  void SwapImages(TdtpShape* a, TdtpShape* b);
  void DocumentShapeInsertClosed(TdtpShape* shape);
  void DocumentShapeEditClosed(TdtpShape* shape);
  // The side buttons' height from the panel's; they stack with 2 px between them.
  void LayoutAddButtons();

  // ---- document events and the right button (document_events.cpp) -----------------
  bool FReplaceMode = false, FDropAsClipart = false, FPanning = false, FToolbarShown = false;
  TPoint FPanStart, FPanLast;
  TRect FPanCropRect;
  // What a drag of a shape from the page carries, for the page list.
  int FDragSourceIndex = -1;
  // The document's popup menu, which a right-button pan takes away until its release.
  TPopupMenu* FEditPopupMenu = nullptr;
  void DocumentFocusShape(TdtpShape* shape);
  void DocumentSelectionChanged();
  void DocumentShapeChanged(TdtpShape* shape);
  void DocumentChanged();
  void DocumentMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void DocumentMouseMove(TShiftState shift, int x, int y);
  void DocumentMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void DocumentStartDrag();
  // Panel 0: the pointer on the page in the display unit; empty without a page.
  void ShowPointerPosition(int x, int y);
  // Each selected shape on the grid, as a shape change with SnapToGrid on does it.
  void SnapSelectionToGrid();

  // ---- the Layers tab (app/layers/) ----------------------------------------------------
  // The rows of the current page's shapes, made again; nothing unless the tab shows.
  void FillLayers();
  // Each row's selection and marks from shape i of the current page.
  void RefreshLayerRows();
  bool LayersShown() const;
  // The page shown changed, or its list of shapes: the rows follow while the tab shows.
  void LayersFollowPage();
  class TLayers* Layers = nullptr;
  QToolBar* sToolBar1 = nullptr;  // under the panel: the z-order commands and the two menus
  QMenu *pmLockAllMenu = nullptr, *pmMoveAllMenu = nullptr;
  QAction *MenuItem1 = nullptr, *MenuItem3 = nullptr, *mniCheckAll1 = nullptr, *mniUncheckAll1 = nullptr;
  // The panel's rows chosen: the shapes follow (a shape that refuses selection stays out).
  void LayersSelectionChanged();
  // A row dragged: a drag of kind layer carrying the panel's selected index.
  void LayersStartDrag();
  // A test takes the layer drag's data here in place of a drag; the data is freed after.
  std::function<void(QMimeData*)> OnLayersDrag;
  // A mark flipped on a row: every shape of the page takes that column's marks.
  void ApplyVisibleMarks(class TLayerComponent* row);
  void ApplyLockMarks(TLayerComponent* row);
  void ApplyPositionMarks(TLayerComponent* row);
  // The tool bar's menus: the selection lock (MenuItem1, MenuItem3) and the position
  // lock (mniCheckAll1, mniUncheckAll1) of every shape on the page, on and off.
  void MenuItem1Click();
  void MenuItem3Click();
  void mniCheckAll1Click();
  void mniUncheckAll1Click();
  // After a command that changes the page's list of shapes: the rows made again.
  void LayersAfterCommand();
  // Shape index of the page when it is still the shape row index was made for.
  TdtpShape* LayerShape(int index) const;
  void BuildLayersTab();
  bool LayerRowsMatchPage() const;
  TdtpPage* FLayersPage = nullptr;              // the page the rows were made for
  std::vector<std::pair<const TdtpShape*, int32_t>> FLayerShapes;  // its shapes then, by index
  bool FLayersApplying = false;                 // the rows' choice is being given to the shapes

  // ---- the page list and the page tabs (app/pages/) -----------------------------------
  void DocumentPageChanged(TdtpPage* page);
  // A picture from the file manager over the page list (a global point): onto the page
  // of the item there, or onto a new page; false when the point is not over the list.
  bool DropFileOnPageList(const QString& file, const QPoint& global);
  // What the drag that started last in the document or in the layers carries.
  TDragItemKind FDragSourceKind = dikShape;
  QObject* FDragSourceControl = nullptr;
  // The Page tab's list of thumbnails over the document's pages, the tabs under the
  // document and the page commands (the Insert key in the list is Insert's only way).
  TsPageView* lvThumbs = nullptr;
  TPageModel* FPageModel = nullptr;
  QTabBar* sTabPages1 = nullptr;
  QToolBar* tbPages = nullptr;
  QMenu* mniPage1 = nullptr;
  QAction *acPageAdd = nullptr, *acPageInsert = nullptr, *acPageDelete = nullptr, *acPagePrev = nullptr,
          *acPageNext = nullptr, *acViewThumbs = nullptr;
  void acPageAddExecute();
  void acPageInsertExecute();
  void acPagePrevExecute();
  void acPageNextExecute();
  // Front and Back: the list, the tabs and the document on that page, the selection cleared.
  void ShowPageFromCommand(int target);
  // The focused item's page becomes the current one, its thumbnail rebuilt when out of date.
  void lvThumbsChange();
  void lvThumbsEdited(int index, const QString& text);
  void sTabPages1Change(int index);
  // Whether the list has the focus with items selected, and those items in list order.
  bool PageListHasFocus() const;
  std::vector<int> ChosenPages() const;
  // The page commands' enabling, the tabs' and the list's captions and current item.
  void UpdatePageActionStates();
  void SyncPageTabs(bool rebuild = false);
  // What a page drag out of the list carries; the caller owns it.
  QMimeData* PageDragData(int index) const;
  void lvThumbsStartDrag(int index);
  bool lvThumbsDragOver(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at);
  void lvThumbsDragDrop(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at);
  // The selected shapes onto another page, moved or copied, never through a clipboard.
  void MoveSelectionToPage(int target, bool copy);
  void BuildPageList();
  void BuildPageTabs(QWidget* parent, QVBoxLayout* lines);
  bool FPagesFollowing = false;  // the list and the tabs are being set from the document

  // ---- the floating text and image toolbars (app/toolbars/) ---------------------------
  void HideToolbars();
  // After a pointer move over the page (client point): shown, dimmed or left as they are.
  void ToolbarsFollowPointer(int x, int y);
  // Made at their first use and kept until the window goes (before the document does);
  // hidden until first shown.
  class TfrmTextSettings& frmTextSettings();
  class TfrmImageSettings& frmImageSettings();
  std::unique_ptr<QWidget> FTextSettings, FImageSettings;

  // ---- the welcome dialog and the update check (app/welcome/) -------------------------
  // Modal over the disabled main window; the window is enabled again when it closes.
  void ShowWelcome();
  // At most once per run, and only with AutoUpdate on: the server's newest version, and
  // the question whether to open the download page when it is newer.
  void CheckForUpdate();
  // Whether the start without arguments and New show the welcome dialog: the program's
  // start turns it on; a window a test makes for itself goes straight to the editor.
  bool WelcomeEnabled = false;
  // Made at its first showing, kept until the window goes (shared: the type is the
  // dialog's own header's).
  std::shared_ptr<TfrmWelcome> frmWelcome;
  QAction* mniCheckUpdate = nullptr;
  // The skin's window and font colours as last sampled; the web export's and the print
  // preview's pictures lie on the first. Invalid until the first sample.
  QColor FSkinBackgroundColor, FSkinFontColor;
  // Samples the skin and hands its colours to the welcome's and the window's views and
  // to the rulers.
  void SkinPaint();
  // The download page of the active language with the version, the skin and the language.
  QString UpdateDownloadAddress() const;
  // Help > "Check for updates": the download page, without asking the server.
  void mniCheckUpdateClick();
  // How long one update check may wait for the server in all, in milliseconds.
  int UpdateTimeoutMs = 10000;

  // ---- the design wizard (app/wizard/) -------------------------------------------------
  // A new, untitled project from a template; false when the wizard was left.
  bool RunDesignWizard();
  // Made at the first run and kept for the rest of the window's life (the photo list
  // stays between runs); no parent, so that it stays enabled over the disabled window.
  std::shared_ptr<class TfrmCreator> frmCreator;
  TfrmCreator& Creator();

  // ---- drops on the page (document_drops.cpp) -------------------------------------
  // A library item over the page: whether it is taken there; shows its target.
  bool DocumentDragOver(const QString& sourceName, const QString& file, TPoint at);
  // A library item placed or applied: from a drop at a client point, or from a
  // double-click with (0, 0).
  void DocumentDragDrop(QObject* source, const QPoint& at);
  void DropLibraryItem(const QString& sourceName, const QString& file, TPoint at, bool doubleClick);
  // Files from the file manager: the first one, a picture or a ".txt".
  void WMDropFiles(const std::vector<std::string>& files, TPoint at);
  // The document's drag and drop events to the handlers above.
  void ConnectDocumentDrops();
  // The picture of item index of the view named sourceName, or its info text.
  QString ThumbnailFile(const QString& sourceName, int index) const;

  // ---- saved objects, styles and picture replacement (style_files.cpp) -------------
  // Each reader takes the name of a file beside the one it reads (usually its preview),
  // puts its own extension in place of the last four characters and does nothing when
  // that file is missing. Styles go to the shape FDropTarget names.
  void acSaveShapeToFileExecute();
  void LoadObjectFile(const QString& fileName);
  // Whether the style or text effect went onto the drop's target.
  bool ApplyStyleFile(const QString& fileName);
  bool ApplyTextEffectFile(const QString& fileName);
  void acLoadFromFileExecute();
  // One effect per "Effect" child of node appended to shape, each recorded for undo.
  void AddEffectsFromXml(TXmlNode node, TdtpEffectShape& shape);
  // The shape FDropTarget names: the focused one for 1000, else the one at that index on
  // the current page; nullptr for -1, an index past the page or a shape without effects.
  TdtpEffectShape* DropTargetShape() const;
  // Set while an object, style or text-effect file is applied.
  bool FLoadingStyle = false;

  // ---- the Effect tab's style view, the edit tabs, the Efekty menu (style_view.cpp) -----
  // The kinds of styles (the folders under ProgramFolder + "styles"), their previews and
  // the switch to the effect chain; while sComboEF1 is shown the chain's frame is not.
  QComboBox* sComboEF1 = nullptr;
  TThumbnailView* ImageEnMView2 = nullptr;
  QPushButton* sAdvanced1 = nullptr;
  // Hidden: its items caption the effect entries by position.
  QComboBox* sListBox2 = nullptr;
  QMenu* mniEfekty = nullptr;
  QAction *acSelectEffects = nullptr, *AddMoreObject = nullptr;
  QAction *acSaveShapeToFile = nullptr, *acLoadFromFile = nullptr;
  // The effect the chain's frame is to select on the Effect tab; 1000 for none.
  int FSelectedEffectIndex = 1000;
  bool StyleViewShown() const;
  void pcEditChange();
  // After a focus change: the Shape tab, unless the Layers or Effect tab shows (and no
  // shape was just added) or a style is being applied; FJustAdded is cleared.
  void EditTabsFollowFocus();
  void sComboEF1Change();
  void ImageEnMView2ImageSelect(int index);
  void ImageEnMView2StartDrag(int index);
  void ImageEnMView2DblClick();
  void sAdvanced1Click();
  // The caption of visible effect index: sListBox2's item, "effekt<index>" past its end.
  QString EffectDisplayName(int index) const;
  void BuildEffectsMenu(bool build, bool recaption, bool enableBySelection, bool toToolbar);
  // sender: the menu item named after the effect's class.
  void acSelectEffectsExecute(QObject* sender);
  // The template browser over the saved objects; the chosen one is placed at the next click.
  void AddMoreObjectClick();

  // ---- controls (by the names the language files use) ------------------------------
  QWidget* pnlLeft = nullptr;
  QTabWidget* pcEdit = nullptr;
  QWidget* tsShape = nullptr;
  QWidget* tsEffect = nullptr;
  QWidget* tsLayer = nullptr;
  QWidget* sTabSheet7 = nullptr;
  QWidget* tsUser = nullptr;
  QCheckBox* soldmode1 = nullptr;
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
  QAction* acAutoThumbUpdate = nullptr;
  QWidget* pnlDocument = nullptr;
  TControlWidget* DocumentWidget = nullptr;
  // Below the document: the library tabs, which the libraries fill.
  QWidget* Panel3 = nullptr;
  QTabWidget* sPageControl1 = nullptr;
  // Panel 0 the pointer on the page, 1 the running operation, 2 the project file with
  // the progress bar laid over it.
  TStatusBar* sbMain = nullptr;
  QProgressBar* sProgressBar1 = nullptr;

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
  // The progress bar over panel 2, wherever the panel is now.
  void sbMainDrawPanel(int index, const QRect& rect);
  // The settings controls from the document.
  void RefreshSettingsControls();
  // The skin with the current hue and saturation, shown on the application.
  void RefreshSkin();
  // Delete asks before it deletes several shapes; the arrow keys are held as one undo
  // group per press-and-hold.
  void DocumentKeyDown(uint16_t& key, TShiftState shift);
  void DocumentKeyUp(uint16_t& key, TShiftState shift);
  // The paper keys of the project's index.
  void DocumentSaveAdditionalInfo(TXmlNode node);
  void DocumentLoadAdditionalInfo(TXmlNode node);

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // The window's parts, one builder each.
  void BuildControls();
  void BuildMenus();
  void BuildFileMenu();
  void BuildSidePanel(QWidget* parent);
  QWidget* AddEditTab(const char* name, const char* caption);
  void BuildSettingsTab();
  void BuildDocumentArea(QWidget* parent);
  void BuildStatusBar();
  void BuildCommands();

  // The steps of the window's creation, in their order.
  void FormCreate();
  void ResetRunState();
  void SetMillimetres();
  void FindFolders();
  void CheckForAnotherInstance();
  void ScanLanguages();
  void ScanSkins();
  void SetDocumentDefaults();
  void ApplyGridSettings();
  void RenderAtPrintResolution();
  void StartWithOnePage();
  void TakeDefaultPageSize();
  void StartUndo();
  void SetSkinColour();
  void ActivateStoredLanguage();
  void ActivateStoredSkin();
  void SetStoredDisplayUnit();
  void ShowStoredSettings();
  void ConnectDocumentEvents();

  void FormShow();
  void FormResize();
  // ---- the library panel: its building, the start, the search's walk
  void BuildLibraryPanel(QWidget* parent, QVBoxLayout* lines);
  void BuildBrowserMenu();
  void BuildStyleView();
  QWidget* FStyleView = nullptr;
  void LibraryPanelShow();
  void LibraryPanelResize();
  void LayoutLibraryPanel();
  void SetStripState(int state);
  bool LibraryKeyPress(int key);
  bool StripKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void SearchFolder(const std::string& folder, bool current, const std::vector<std::string>& words);
  void ShowStoredThumbnailSize();
  QString SelectedTreeFolder() const;
  bool FLibraryHandlerInstalled = false, FTreeHandlerAttached = false, FBrowserMode = false;
  QWidget* FLibraryBody = nullptr;  // the tree, the strip and the search row
  QList<QAction*> FEditorMenus;     // the menu bar's menus shown before browser mode
  // The panel's event hooks, gone with the window's fields, before its widgets are torn
  // down, so that no event of theirs reaches a window half destroyed.
  std::unique_ptr<QObject> FLibraryEvents;
  // ---- the image index: the window's creation and end, the walks
  void BuildIndexCommands(QMenu* tools);
  void InstallNoImage();
  void CloseImageIndex();
  void LogImageIndex(const QString& message);
  void WalkViewDir(TThumbnailView* view, const std::string& folder);
  bool WalkCheck(const std::string& folder, TVisitedFolders& visited);
  void WalkTemplates(TThumbnailView* view, const std::string& folder);
  // The walk hands the window its events; false when it is to stop.
  bool PumpFill();
  bool FormCloseQuery();
  void mxOneInstanceInstanceExists();
  void LayoutDocument();
  // ---- paper: the settings tab's controls, the first showing, a loaded project
  void BuildPaperControls(QBoxLayout* form);
  void PaperFormShow();
  void ApplyProjectPaperFormat();
  void ClosePaperTable();
  void SetPaperButtonShown(QToolButton* button, bool chosen);
  bool FProjectPaper = false;  // the apply runs for a loaded project's keys
  // ---- project files: the window's creation, first showing and close
  void SetUpHistoryFiles();
  bool ProjectFilesShow();
  bool ProjectFilesCloseQuery();
  // The document view shown again over 150 ms up to full opacity, from nothing or from
  // where a fade under way stands, after the commands that change all it shows: open, New, the paper, a page tab, the zooms to
  // the page and its width, Fit To Page, Swap Image and the drops from the library.
  void FadeDocumentIn();
  QString FProjectFileName;
  std::unique_ptr<TfrmProgress> FProgress;

  class TPanelHost;
  std::unique_ptr<TProgramSettings> FOwnSettings;  // only when the program gave none
  TProgramSettings* FSettings = nullptr;
  std::unique_ptr<TOptionsManager> FOptions;
  std::unique_ptr<TAppServices> FServices;
  TDisplayUnit FDisplayUnit;
  std::unique_ptr<TPanelHost> FPanelHost;
  // After the unit and the host, which the frame uses until it is gone.
  std::unique_ptr<TfrBase> FShapeFrame;
  std::unique_ptr<TfrBase> FEffectFrame;
  // The Effect tab's frame for the focused shape, made, bound and shown as the Shape
  // tab's is; none without a focused selected shape.
  void UpdateEffectFrame();
  bool FDestroying = false;  // no frame is made while the window is torn down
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
