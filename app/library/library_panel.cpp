// The library panel under the page: the six library tabs with their roots, the folder
// tree that lists a folder 100 ms after it is chosen, the strip of thumbnails with its
// drag, double-click and full-screen preview, the search row and the size bar.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/index/index_controller.h"
#include "app/library/library_controller.h"
#include "app/library/library_drops.h"
#include "app/library/path_dialog.h"
#include "app/library/photo_browser.h"
#include "app/library/slide_show.h"
#include "engine/shape.h"
#include "platform/ui/drag_record.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

namespace {

constexpr int kPanelHeight = 182, kCollapsedHeight = 28, kBrowserPanelWidth = 430, kTreeWidth = 211;

// The five folder tabs with their remembered root and folder, and the folder beside the
// program that is their root when none is remembered (empty: the pictures folder).
struct TLibraryTab {
  const char* Sheet;
  const char* Caption;
  std::string TProgramSettings::*Root;
  std::string TProgramSettings::*Path;
  const char* ProgramSub;
};
constexpr TLibraryTab kFolderTabs[] = {
    {"sTabSheet1", "Photos", &TProgramSettings::srphoto, &TProgramSettings::spphoto, ""},
    {"sTabSheet3", "Frames", &TProgramSettings::srframe, &TProgramSettings::spframe, "frames"},
    {"sTabSheet4", "Backgrounds", &TProgramSettings::srback, &TProgramSettings::spback, "backgrounds"},
    {"sTabSheet5", "Masks", &TProgramSettings::srmask, &TProgramSettings::spmask, "masks"},
    {"sTabSheet6", "Cliparts", &TProgramSettings::srclip, &TProgramSettings::spclip, "cliparts"}};
constexpr const char* kTextFxSheet = "sTabSheet8";

// The file system under the tree's root folder, with the root itself as the one top row:
// of the root's parent folder only the root is shown.
class TRootedFolders : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetRoot(const QString& root, const QString& parent) {
    FRoot = root;
    FParent = parent;
    invalidateFilter();
  }

protected:
  bool filterAcceptsRow(int row, const QModelIndex& sourceParent) const override {
    const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
    if (files->filePath(sourceParent) != FParent) return true;
    return files->filePath(files->index(row, 0, sourceParent)) == FRoot;
  }

private:
  QString FRoot, FParent;
};

const TLibraryTab* FolderTab(const QString& sheet) {
  for (const TLibraryTab& tab : kFolderTabs)
    if (sheet == tab.Sheet) return &tab;
  return nullptr;
}

bool FolderExists(const std::string& folder) { return !folder.empty() && QDir(QString::fromStdString(folder)).exists(); }

QString Clean(const QString& folder) {
  QString path = QDir::cleanPath(folder);
  return path;
}

// The window's hooks on the panel's controls: the tab bar's clicks, the strip's
// entering and keys, the grid's keys.
class TLibraryEvents : public QObject {
public:
  explicit TLibraryEvents(TLibraryController& main) : FMain(main) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == FMain.sPageControl1->tabBar() && event->type() == QEvent::MouseButtonRelease) {
      FMain.sPageControl1MouseUp();
    } else if (watched == FMain.ImageEnMView1 && event->type() == QEvent::Enter) {
      // The strip takes the keys the moment the pointer is over it (the full-screen
      // preview is asked for from the keyboard).
      FMain.ImageEnMView1->setFocus(Qt::MouseFocusReason);
    } else if (watched == FMain.ImageEnMView1 && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (StripKey(key->key(), key->modifiers())) return true;
    } else if (watched == FMain.skeywordsBox1 && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (FMain.skeywordsBox1KeyDown(key->key(), key->modifiers())) return true;
    }
    return false;
  }
  std::function<bool(int, Qt::KeyboardModifiers)> StripKey;

private:
  TLibraryController& FMain;
};

}  // namespace

// ---- building ------------------------------------------------------------------------------

void TLibraryController::BuildLibraryPanel(QWidget* parent, QVBoxLayout* lines) {
  auto* row = new QWidget(parent);
  row->setObjectName("pnlLibrary");
  auto* across = new QHBoxLayout(row);
  across->setContentsMargins(0, 0, 0, 0);
  across->setSpacing(0);
  Panel3 = new QWidget(row);
  Panel3->setObjectName("Panel3");
  Panel3->setFixedHeight(kPanelHeight);
  // The window's width is the page's to decide: the panel's rows shrink with it.
  Panel3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  across->addWidget(Panel3, 1);
  lines->addWidget(row);

  auto* panel = new QVBoxLayout(Panel3);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(0);
  panel->addLayout(BuildLibraryTabs());
  BuildLibraryBody();
  panel->addWidget(FLibraryBody, 1);
  BuildBrowserPane(row, across);
  ConnectLibraryEvents();
}

// The library's tabs, one per folder and the text effects, and the button beside them.
QHBoxLayout* TLibraryController::BuildLibraryTabs() {
  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(2);
  sPageControl1 = new QTabWidget(Panel3);
  sPageControl1->setObjectName("sPageControl1");
  sPageControl1->setDocumentMode(true);
  for (const TLibraryTab& tab : kFolderTabs) {
    auto* sheet = new QWidget;
    sheet->setObjectName(tab.Sheet);
    sPageControl1->addTab(sheet, tab.Caption);
  }
  auto* textFx = new QWidget;
  textFx->setObjectName(kTextFxSheet);
  sPageControl1->addTab(textFx, "Text FX");
  sPageControl1->setFixedHeight(std::min(kCollapsedHeight, sPageControl1->tabBar()->sizeHint().height()));
  tabs->addWidget(sPageControl1, 1);
  sSpeedButton2 = new QToolButton(Panel3);
  sSpeedButton2->setObjectName("sSpeedButton2");
  sSpeedButton2->setAutoRaise(true);
  connect(sSpeedButton2, &QToolButton::clicked, this, &TLibraryController::sSpeedButton2Click);
  tabs->addWidget(sSpeedButton2);
  return tabs;
}

// The tree beside the strip, and the search row under them both, so that its buttons
// keep their captions in a narrow window.
void TLibraryController::BuildLibraryBody() {
  FLibraryBody = new QWidget(Panel3);
  auto* bodyLines = new QVBoxLayout(FLibraryBody);
  bodyLines->setContentsMargins(0, 0, 0, 2);
  bodyLines->setSpacing(2);
  auto* treeAndStrip = new QWidget(FLibraryBody);
  bodyLines->addWidget(treeAndStrip, 1);
  auto* body = new QHBoxLayout(treeAndStrip);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  BuildFolderTree(treeAndStrip, body);
  QVBoxLayout* column = BuildThumbnailStrip(treeAndStrip);
  QHBoxLayout* search = BuildSearchRow();
  body->addLayout(column, 1);
  bodyLines->addLayout(search);
  FSearchRow = search;
  // The browser's narrow column holds the buttons and the search in one row with their
  // captions whole, the folder label and the size bar in a row of their own under it.
  FBrowserRow = new QHBoxLayout;
  FBrowserRow->setSpacing(4);
  bodyLines->addLayout(FBrowserRow);
}

// The folder tree at the left of the strip.
void TLibraryController::BuildFolderTree(QWidget* treeAndStrip, QHBoxLayout* body) {
  FShellModel = new QFileSystemModel(&Window());
  FShellModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FShellModel->setReadOnly(true);
  FShellTree = new TRootedFolders(&Window());
  FShellTree->setSourceModel(FShellModel);
  sShellTreeView1 = new QTreeView(treeAndStrip);
  sShellTreeView1->setObjectName("sShellTreeView1");
  sShellTreeView1->setModel(FShellTree);
  for (int c = 1; c < FShellModel->columnCount(); ++c) sShellTreeView1->hideColumn(c);
  sShellTreeView1->setHeaderHidden(true);
  sShellTreeView1->setRootIsDecorated(false);
  sShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sShellTreeView1->setFixedWidth(kTreeWidth);
  body->addWidget(sShellTreeView1);
  // The tree tells its new folder once the choice has rested 100 ms, so that keys run
  // through folders without listing each one; a tab change chooses while it is detached.
  auto* treeDelay = new QTimer(&Window());
  treeDelay->setObjectName("ShellTreeDelay");
  treeDelay->setSingleShot(true);
  treeDelay->setInterval(100);
  connect(treeDelay, &QTimer::timeout, this, [this] {
    if (FTreeHandlerAttached) ShellTreeChange();
  });
  connect(sShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, treeDelay,
          qOverload<>(&QTimer::start));
  // A click on the folder the strip belongs to, while it shows a search's finds, lists
  // the folder again (a click on another folder lists that one after the delay).
  connect(sShellTreeView1, &QTreeView::clicked, this, [this, treeDelay] {
    sShellTreeView1Click();
    if (FSearchShown && !treeDelay->isActive()) ShellTreeChange();
  });
}

// The strip of thumbnails, in a column of its own.
QVBoxLayout* TLibraryController::BuildThumbnailStrip(QWidget* treeAndStrip) {
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  ImageEnMView1 = new TThumbnailView(treeAndStrip);
  ImageEnMView1->setObjectName("ImageEnMView1");
  ImageEnMView1->SetSelectionWidth(3);
  ImageEnMView1->SetCacheLimit(50);
  connect(ImageEnMView1, &TThumbnailView::SelectionChanged, this, &TLibraryController::ImageEnMView1ImageSelect);
  connect(ImageEnMView1, &TThumbnailView::ItemActivated, this, [this] { ImageEnMView1DblClick(); });
  connect(ImageEnMView1, &TThumbnailView::DragStarted, this, &TLibraryController::ImageEnMView1StartDrag);
  column->addWidget(ImageEnMView1, 1);
  return column;
}

QHBoxLayout* TLibraryController::BuildSearchRow() {
  auto* search = new QHBoxLayout;
  search->setSpacing(4);
  BuildSearchButtons();
  BuildSearchProgress();
  for (QWidget* w : std::initializer_list<QWidget*>{sselfolder1, showbrowser1, CloseBrowser1, sEdit1, sBitBtn1,
                                                     sSpdel1, spgbimage1})
    search->addWidget(w);
  // Buttons are never squeezed below their captions; the edit gives way first.
  for (QWidget* button : std::initializer_list<QWidget*>{sselfolder1, showbrowser1, CloseBrowser1, sBitBtn1, sSpdel1})
    button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
  search->addWidget(LabelDir, 1);
  search->addWidget(stbthumb1);
  return search;
}

// The folder and browser buttons, the search box and its button with the search's
// choice of where.
void TLibraryController::BuildSearchButtons() {
  sselfolder1 = new QPushButton("Change folder", FLibraryBody);
  sselfolder1->setObjectName("sselfolder1");
  connect(sselfolder1, &QPushButton::clicked, this, &TLibraryController::sselfolder1Click);
  showbrowser1 = new QPushButton("Browser", FLibraryBody);
  showbrowser1->setObjectName("showbrowser1");
  connect(showbrowser1, &QPushButton::clicked, this, &TLibraryController::showbrowser1Click);
  CloseBrowser1 = new QPushButton("Close", FLibraryBody);
  CloseBrowser1->setObjectName("CloseBrowser1");
  CloseBrowser1->hide();
  connect(CloseBrowser1, &QPushButton::clicked, this, &TLibraryController::CloseBrowser1Click);
  sEdit1 = new QLineEdit(FLibraryBody);
  sEdit1->setObjectName("sEdit1");
  sEdit1->setMinimumWidth(80);
  sEdit1->setMaximumWidth(160);
  // Emptied, by its clear button or by keys, the search box gives the folder back.
  sEdit1->setClearButtonEnabled(true);
  connect(sEdit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (FSearchShown && text.isEmpty()) ShellTreeChange();
  });
  sBitBtn1 = new QToolButton(FLibraryBody);
  sBitBtn1->setObjectName("sBitBtn1");
  sBitBtn1->setText("Search");
  sBitBtn1->setPopupMode(QToolButton::InstantPopup);
  auto* searchMenu = new QMenu(sBitBtn1);
  mniSearchAll = searchMenu->addAction("All");
  mniSearchAll->setObjectName("mniSearchAll");
  mniSearchCurrent = searchMenu->addAction("Current Folder");
  mniSearchCurrent->setObjectName("mniSearchCurrent");
  connect(mniSearchAll, &QAction::triggered, this, [this] { sBitBtn1Click(FSearchAll = true); });
  connect(mniSearchCurrent, &QAction::triggered, this, [this] { sBitBtn1Click(FSearchAll = false); });
  connect(sEdit1, &QLineEdit::returnPressed, this, [this] { sBitBtn1Click(FSearchAll); });
  sBitBtn1->setMenu(searchMenu);
}

// The search's stop button and progress, the folder's name and the thumbnail size.
void TLibraryController::BuildSearchProgress() {
  sSpdel1 = new QToolButton(FLibraryBody);
  sSpdel1->setObjectName("sSpdel1");
  sSpdel1->setText("Stop");
  connect(sSpdel1, &QToolButton::clicked, this, &TLibraryController::sSpdel1Click);
  spgbimage1 = new QProgressBar(FLibraryBody);
  spgbimage1->setObjectName("spgbimage1");
  spgbimage1->setTextVisible(false);
  spgbimage1->setMaximumWidth(120);
  spgbimage1->setMinimumWidth(40);  // while it shows, the buttons beside keep their captions
  spgbimage1->hide();
  LabelDir = new QLabel(FLibraryBody);
  LabelDir->setObjectName("LabelDir");
  LabelDir->setMinimumWidth(1);
  LabelDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  stbthumb1 = new QSlider(Qt::Horizontal, FLibraryBody);
  stbthumb1->setObjectName("stbthumb1");
  stbthumb1->setRange(0, 80);
  stbthumb1->setSingleStep(10);
  stbthumb1->setPageStep(10);
  stbthumb1->setTickInterval(10);
  stbthumb1->setMinimumWidth(50);
  stbthumb1->setMaximumWidth(100);
  connect(stbthumb1, &QSlider::valueChanged, this, &TLibraryController::stbthumb1Change);
}

// Beside the panel in browser mode: the preview and the keyword editor.
void TLibraryController::BuildBrowserPane(QWidget* row, QHBoxLayout* across) {
  pnlBrowser = new QWidget(row);
  pnlBrowser->setObjectName("pnlBrowser");
  auto* browser = new QHBoxLayout(pnlBrowser);
  browser->setContentsMargins(4, 4, 4, 4);
  Browser1 = new TBrowserView(pnlBrowser);
  connect(Browser1, &TBrowserView::DoubleClicked, this, [this] { ImageEnMView1DblClick(); });
  browser->addWidget(Browser1, 1);
  sKeywords1 = new QGroupBox("Edit Keywords", pnlBrowser);
  sKeywords1->setObjectName("sKeywords1");
  sKeywords1->setFixedWidth(200);
  auto* keywords = new QVBoxLayout(sKeywords1);
  skeywordsBox1 = new QTableWidget(1, 1, sKeywords1);
  skeywordsBox1->setObjectName("skeywordsBox1");
  skeywordsBox1->horizontalHeader()->hide();
  skeywordsBox1->horizontalHeader()->setStretchLastSection(true);
  skeywordsBox1->verticalHeader()->hide();
  skeywordsBox1->verticalHeader()->setDefaultSectionSize(18);
  skeywordsBox1->setTabKeyNavigation(false);
  keywords->addWidget(skeywordsBox1, 1);
  skeywordsbtn1 = new QPushButton("Save Changes", sKeywords1);
  skeywordsbtn1->setObjectName("skeywordsbtn1");
  connect(skeywordsbtn1, &QPushButton::clicked, this, &TLibraryController::skeywordsbtn1Click);
  keywords->addWidget(skeywordsbtn1);
  sKeywords1->hide();
  browser->addWidget(sKeywords1);
  across->addWidget(pnlBrowser, 1);
  pnlBrowser->hide();
}

void TLibraryController::ConnectLibraryEvents() {
  auto* events = new TLibraryEvents(*this);
  FLibraryEvents.reset(events);
  events->StripKey = [this](int key, Qt::KeyboardModifiers modifiers) { return StripKeyDown(key, modifiers); };
  sPageControl1->tabBar()->installEventFilter(events);
  ImageEnMView1->installEventFilter(events);
  skeywordsBox1->installEventFilter(events);
  frmSlideShow = new TfrmSlideShow(&Window());
  SetStripState(47);
  // The walks fill this strip and count on these tabs.
  Index.ImageEnMView1 = ImageEnMView1;
  Index.sPageControl1 = sPageControl1;
}

// ---- the start -------------------------------------------------------------------------------

void TLibraryController::ShowStoredThumbnailSize() {
  const QSignalBlocker quiet(stbthumb1);
  stbthumb1->setValue(std::clamp(Settings().ThumbnailSize, 0, 80));
  ImageEnMView1->SetThumbnailSize(stbthumb1->value() + 60);
}

void TLibraryController::LibraryPanelShow(const QStringList& Arguments) {
  // A picture named on the command line: its folder is the photos' root and folder.
  if (!Arguments.isEmpty() && QFileInfo(Arguments.first()).suffix().toLower() != "ort" &&
      Index.ActiveLibrarySheet() == "sTabSheet1") {
    const QString folder = QFileInfo(Arguments.first()).absolutePath();
    Settings().srphoto = folder.toStdString();
    Settings().spphoto = (folder.endsWith('/') ? folder : folder + "/").toStdString();
  }
  // On every start, whatever the command line held: without it no tab would ever be
  // rooted, and a tab change would do nothing for the whole run.
  if (!FLibraryHandlerInstalled) {
    FLibraryHandlerInstalled = true;
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this] { sPageControl1Change(); });
  }
  sPageControl1Change();
}

// ---- the tabs and the tree -----------------------------------------------------------------

void TLibraryController::sPageControl1Change() {
  FTreeHandlerAttached = false;
  TProgramSettings& s = Settings();
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  for (const TLibraryTab& tab : kFolderTabs) {
    std::string& root = s.*tab.Root;
    if (FolderExists(root)) continue;
    root = (*tab.ProgramSub ? Folders.ProgramFolder + tab.ProgramSub : pictures).toStdString();
  }
  sselfolder1->show();
  ImageEnMView1->SetShowCaptions(true);
  showbrowser1->setVisible(!BrowserMode());
  const QString sheet = Index.ActiveLibrarySheet();
  auto rootTree = [this](const QString& root, const QString& select) {
    const QString path = Clean(root);
    // A root that is not there (a library folder not installed) shows no tree at all,
    // rather than the tree of the whole disk an unknown root would give.
    sShellTreeView1->viewport()->setVisible(QDir(path).exists());
    SetTreeRoot(path);
    if (select.isEmpty()) sShellTreeView1->selectionModel()->clearCurrentIndex();
    else sShellTreeView1->setCurrentIndex(TreeRow(Clean(select)));
  };
  if (const TLibraryTab* tab = FolderTab(sheet)) {
    const std::string& folder = s.*tab->Path;
    const QString root = QString::fromStdString(s.*tab->Root);
    // A folder never chosen lists the root; one that was chosen and is gone lists
    // nothing, so the strip keeps what it shows.
    QString select;
    if (folder.empty()) select = root;
    else if (FolderExists(folder)) select = QString::fromStdString(folder);
    rootTree(root, select);
  } else if (sheet == kTextFxSheet) {
    ImageEnMView1->SetShowCaptions(false);
    sselfolder1->hide();
    showbrowser1->hide();
    const QString textFx = Folders.ProgramFolder + "textfx";
    rootTree(textFx, textFx);
  }
  if (StripState == 48) sSpeedButton2Click();
  FTreeHandlerAttached = true;
}

void TLibraryController::sPageControl1MouseUp() {
  if (StripState == 48) sSpeedButton2Click();
}

QString TLibraryController::SelectedTreeFolder() const { return TreeFolder(sShellTreeView1->currentIndex()); }

QString TLibraryController::TreeFolder(const QModelIndex& row) const {
  return row.isValid() ? FShellModel->filePath(FShellTree->mapToSource(row)) : QString();
}

QModelIndex TLibraryController::TreeRow(const QString& folder) const {
  return FShellTree->mapFromSource(FShellModel->index(folder));
}

void TLibraryController::SetTreeRoot(const QString& folder) {
  FTreeRoot = folder;
  const QString parent = QFileInfo(folder).isRoot() ? QString() : QFileInfo(folder).absolutePath();
  FShellModel->setRootPath(parent.isEmpty() ? folder : parent);
  static_cast<TRootedFolders*>(FShellTree)->SetRoot(folder, parent);
  sShellTreeView1->setRootIndex(parent.isEmpty() ? QModelIndex() : TreeRow(parent));
  sShellTreeView1->expand(TreeRow(folder));
}

void TLibraryController::ShellTreeChange() {
  Index.FStopFill = true;  // a running listing stops at its next check
  const QString folder = SelectedTreeFolder();
  if (folder.isEmpty() || !QDir(folder).exists()) return;
  Index.FStopFill = false;
  FSearchShown = false;
  ImageEnMView1->Clear();
  ImageEnMView1->LockPaint();
  Index.FillImage(ImageEnMView1, folder, "viewdir");
  ImageEnMView1->UnlockPaint();
  if (ImageEnMView1->Count() > 0 && ImageEnMView1->SelectedIndex() < 0) ImageEnMView1->SetSelectedIndex(0);
  if (BrowserMode()) LoadBrowserPicture();
}

void TLibraryController::sShellTreeView1Click() {
  if (const TLibraryTab* tab = FolderTab(Index.ActiveLibrarySheet())) {
    Settings().*tab->Root = FTreeRoot.toStdString();
    const QString folder = SelectedTreeFolder();
    Settings().*tab->Path = (folder.isEmpty() || folder.endsWith('/') ? folder : folder + "/").toStdString();
  }
}

void TLibraryController::sselfolder1Click() {
  const TLibraryTab* tab = FolderTab(Index.ActiveLibrarySheet());
  if (tab) {
    const QString root = FTreeRoot;
    TFolderChoice choice{sselfolder1->text(),
                         sPageControl1->tabText(sPageControl1->currentIndex()),
                         Constant("dlgok"),
                         Constant("dlgcancel"),
                         QString::fromStdString(TRecentFolders::FileFor(Folders.DataFolder.toStdString(), tab->Sheet)),
                         root};
    QDir().mkpath(Folders.DataFolder);
    if (const std::optional<QString> chosen = ChooseLibraryFolder(choice, &Window())) {
      if (Clean(*chosen) != Clean(root)) {
        // The new root is listed as its own folder, as a first visit of a tab lists its root.
        SetTreeRoot(Clean(*chosen));
        sShellTreeView1->setCurrentIndex(TreeRow(Clean(*chosen)));
      }
    }
    Window().activateWindow();
  }
  sShellTreeView1Click();
}

// ---- the strip -------------------------------------------------------------------------------

void TLibraryController::SetStripState(int state) {
  StripState = state;
  sSpeedButton2->setProperty("ImageIndex", state);
  sSpeedButton2->setArrowType(state == 48 ? Qt::UpArrow : state == 47 ? Qt::DownArrow
                                          : state == 81                ? Qt::LeftArrow
                                                                       : Qt::RightArrow);
}

void TLibraryController::LayoutLibraryPanel() {
  auto* lines = qobject_cast<QVBoxLayout*>(Panel3->parentWidget()->parentWidget()->layout());
  QWidget* row = Panel3->parentWidget();
  // The label and the size bar end the search row in the editor, under it in the browser.
  QBoxLayout* labelRow = BrowserMode() ? FBrowserRow : FSearchRow;
  if (labelRow->indexOf(LabelDir) < 0) {
    (BrowserMode() ? FSearchRow : FBrowserRow)->removeWidget(LabelDir);
    (BrowserMode() ? FSearchRow : FBrowserRow)->removeWidget(stbthumb1);
    labelRow->addWidget(LabelDir, 1);
    labelRow->addWidget(stbthumb1);
  }
  if (BrowserMode()) {
    Panel3->setMinimumHeight(0);
    Panel3->setMaximumHeight(QWIDGETSIZE_MAX);
    Panel3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    if (lines) lines->setStretchFactor(row, 1);
    FLibraryBody->show();
  } else {
    Panel3->setMinimumWidth(0);
    Panel3->setMaximumWidth(QWIDGETSIZE_MAX);
    Panel3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    if (lines) lines->setStretchFactor(row, 0);
    Panel3->setFixedHeight(StripState == 48 ? kCollapsedHeight : kPanelHeight);
    FLibraryBody->setVisible(StripState != 48);
  }
  LibraryPanelResize();
  // The page takes its new area at once, so that it is fitted to it: the row first,
  // which hands its new size to the column.
  if (Panel3->layout()) Panel3->layout()->activate();
  if (row->layout()) row->layout()->activate();
  row->updateGeometry();
  if (lines) {
    lines->invalidate();
    lines->activate();
  }
}

void TLibraryController::LibraryPanelResize() {
  if (!Panel3 || !BrowserMode()) return;
  const int width = StripState == 82 ? kBrowserPanelWidth : std::max(Window().width() - 16, 1);
  Panel3->setFixedWidth(width);
  // The preview is covered in state 81: its column gives way to the thumbnails.
  pnlBrowser->setVisible(StripState == 82);
}

void TLibraryController::Panel3Resize() { LibraryPanelResize(); }

void TLibraryController::stbthumb1Change() { ImageEnMView1->SetThumbnailSize(stbthumb1->value() + 60); }

QString TLibraryController::StripItemFile(int index) const {
  if (index < 0 || index >= ImageEnMView1->Count()) return {};
  const QString file = ImageEnMView1->FileName(index);
  return file.isEmpty() ? ImageEnMView1->InfoText(index) : file;
}

void TLibraryController::ImageEnMView1ImageSelect(int index) {
  Drag.FDragIndex = index;
  if (index < 0) return;
  LabelDir->setText(StripItemFile(index));
  if (BrowserMode()) LoadBrowserPicture();
}

QMimeData* TLibraryController::StripDragData(int index) const {
  TDragRecord record;
  record.Source = ImageEnMView1->objectName().toStdString();
  record.Kind = dikThumbnail;
  record.Index = index;
  record.File = StripItemFile(index).toStdString();
  // The record alone: a library item is no file for another program, and the page list
  // must not take it for a file manager's drop.
  auto* data = new QMimeData;
  data->setData(TControlWidget::DragSourceMimeType, QByteArray::fromStdString(SerializeDragRecord(record)));
  return data;
}

void TLibraryController::ImageEnMView1StartDrag(int index) {
  Drag.FDragIndex = index;
  if (index < 0 || BrowserMode()) return;
  ImageEnMView1->LockPaint();
  Shell.EditTabs().setCurrentWidget(EditTab("tsShape"));
  QMimeData* data = StripDragData(index);
  if (OnStripDrag) {
    OnStripDrag(data);
    delete data;
  } else {
    auto* drag = new QDrag(ImageEnMView1);
    drag->setMimeData(data);
    const QImage thumb = ImageEnMView1->Thumbnail(index);
    if (!thumb.isNull()) drag->setPixmap(QPixmap::fromImage(thumb.scaled(64, 64, Qt::KeepAspectRatio)));
    drag->exec(Qt::CopyAction);
  }
  // The end of the drag, wherever it was dropped.
  ImageEnMView1->UnlockPaint();
}

void TLibraryController::ImageEnMView1DblClick() {
  Drag.FDropTarget = 1000;
  if (Index.ActiveLibrarySheet() == "sTabSheet3" && Document.SelectedCount() == 1) {
    // A frame double-clicked over one photo or clipart becomes a shape of its own
    // rather than the frame of that one.
    const TdtpShape* focused = Document.FocusedShape();
    if (focused && (focused->Name() == "Photo" || focused->Name() == "Clipart")) Document.ClearSelection();
  }
  if (Drag.FDragIndex >= 0) Shell.PlaceLibraryItem(Drops().DoubleClicked(ImageEnMView1));
}

bool TLibraryController::StripKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  QStringList files;
  for (int i = 0; i < ImageEnMView1->Count(); ++i) files << StripItemFile(i);
  return frmSlideShow->StripKeyDown(key, modifiers, files, ImageEnMView1->SelectedIndex());
}

bool TLibraryController::LibraryKeyPress(int key) {
  if (key != Qt::Key_Escape || Index.FStopFill) return false;
  Index.FStopFill = true;
  ImageEnMView1->UnlockPaint();
  return true;
}

void TLibraryController::sSpdel1Click() {
  if (Index.FStopFill) ShellTreeChange();
  Index.FStopFill = true;
  ImageEnMView1->SetPaintLockCount(0);
  spgbimage1->hide();
}

}  // namespace orv
