// The libraries in the main window: the library panel under the page (six tabs over
// the folder tree and the strip, the search row, the size bar), the photo browser that
// takes the window over with its preview and keyword editor, the keyword search, the
// full-screen preview, the template browser with Help > Templates and the texture
// library, and the skin's colours on a thumbnail view.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/controller.h"

class QAction;
class QBoxLayout;
class QFileSystemModel;
class QSortFilterProxyModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QSlider;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QTreeView;
class QHBoxLayout;
class QVBoxLayout;

namespace orv {

class TBrowserView;
class TfrmSlideShow;
class TIndexController;
class TLibraryDrops;
class TThumbnailView;
class TToolbarsController;

class TLibraryController : public TController {
  Q_OBJECT
public:
  // index: the walks that fill the strip; toolbars: hidden while the browser shows.
  TLibraryController(IShellHost& shell, TIndexController& index, TToolbarsController& toolbars);
  ~TLibraryController() override;

  // The browser mode's menu, Help > Templates.
  void Build() override;

  TIndexController& Index;
  TToolbarsController& Toolbars;

  // ---- the panel, below the document (parent's lines): the six tabs of sPageControl1
  // (sTabSheet1, 3, 4, 5, 6, 8) over the folder tree and the strip, the search row, the
  // size bar; in browser mode Panel3 stands at the left of the window beside the
  // preview Browser1 and the keyword editor.
  void BuildLibraryPanel(QWidget* parent, QVBoxLayout* lines);
  QHBoxLayout* BuildLibraryTabs();
  void BuildLibraryBody();
  void BuildFolderTree(QWidget* treeAndStrip, QHBoxLayout* body);
  QVBoxLayout* BuildThumbnailStrip(QWidget* treeAndStrip);
  QHBoxLayout* BuildSearchRow();
  void BuildSearchButtons();
  void BuildSearchProgress();
  void BuildBrowserPane(QWidget* row, QHBoxLayout* across);
  void ConnectLibraryEvents();
  QWidget* Panel3 = nullptr;
  QTabWidget* sPageControl1 = nullptr;
  // Folders only, read-only; its top row is the tab's root folder, under it its
  // sub-folders, so a root without sub-folders still shows.
  QTreeView* sShellTreeView1 = nullptr;
  QFileSystemModel* FShellModel = nullptr;
  QSortFilterProxyModel* FShellTree = nullptr;  // FShellModel as the tree shows it
  // The tree's root folder; the folder of a row, and the row of a folder.
  QString TreeRoot() const { return FTreeRoot; }
  QString TreeFolder(const QModelIndex& row) const;
  QModelIndex TreeRow(const QString& folder) const;
  void SetTreeRoot(const QString& folder);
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
  // Runs the drag of the strip's data; QDrag's own loop when empty.
  std::function<void(QMimeData* data)> OnStripDrag;

  // The stored thumbnail size on the size bar and the strip, at the window's creation.
  void ShowStoredThumbnailSize();
  // At the first showing: a picture argument's folder, and the tabs rooted.
  void LibraryPanelShow(const QStringList& Arguments);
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
  // At each resize of the window: the panel's width in browser mode.
  void LibraryPanelResize();
  // Esc stops a listing or a search; true when one was stopped.
  bool LibraryKeyPress(int key);

  // ---- the template browser, Help > Templates, the skin on a thumbnail view
  // Help > Templates: the maker's template page of the active language.
  QAction* mniMoreTemplates = nullptr;
  void mniMoreTemplatesClick();
  // The skin's background, as a window of it shows at (100, 100), and its border colour.
  void SkinThumbnailView(TThumbnailView& view);
  // The template browser in a mode, modal; what it chose is in TemplateResults().
  void ShowTemplateBrowser(const QString& mode);
  // The texture library's browser; the file of the texture chosen there, or empty.
  QString ChooseTexture();

  // ---- what a thumbnail is on the page and where it goes (library_drops.cpp)
  TLibraryDrops& Drops() const { return *FDrops; }

private:
  void BuildBrowserMenu();
  void LayoutLibraryPanel();
  void SetStripState(int state);
  bool StripKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void SearchFolder(const std::string& folder, bool current, const std::vector<std::string>& words);
  QString SelectedTreeFolder() const;
  QString FTreeRoot;
  bool FLibraryHandlerInstalled = false, FTreeHandlerAttached = false, FBrowserMode = false;
  // The search mode last chosen from the Search button's menu, which Enter in the
  // search box repeats: all folders under the tree's root until one is chosen.
  bool FSearchAll = true;
  // The strip holds a search's finds rather than the tree's folder.
  bool FSearchShown = false;
  QWidget* FLibraryBody = nullptr;  // the tree, the strip and the search row
  QBoxLayout *FSearchRow = nullptr, *FBrowserRow = nullptr;  // the search row, the row under it
  QList<QAction*> FEditorMenus;     // the menu bar's menus shown before browser mode
  // The panel's event hooks, gone with the controller, before its widgets are torn
  // down, so that no event of theirs reaches a controller half destroyed.
  std::unique_ptr<QObject> FLibraryEvents;
  std::unique_ptr<TLibraryDrops> FDrops;
};

}  // namespace orv
