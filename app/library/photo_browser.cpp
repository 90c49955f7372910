// The photo browser: the large preview, browser mode on and off with its menu, the
// strip's states, and the keyword editor over the previewed picture's IPTC list.
#include "app/library/photo_browser.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "app/common/message_dialog.h"
#include "app/io/browser_preview.h"
#include "app/library/library_controller.h"
#include "app/toolbars/toolbars_controller.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/soft_shadow.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

// ---- the preview ---------------------------------------------------------------------------

TBrowserView::TBrowserView(QWidget* parent) : QWidget(parent) {
  setObjectName("Browser1");
  // Each start of a running timer begins its 50 ms again, so a window dragged through many sizes
  // is decoded once, 50 ms after the last resize.
  FRedecode.setSingleShot(true);
  FRedecode.setInterval(50);
  connect(&FRedecode, &QTimer::timeout, this, [this] {
    if (FWithPicture && !FFileName.isEmpty()) Decode();
  });
}

// Resets all state of the previous file first, so a failure further down leaves an empty view and
// not a mixture of two files. With picture set, Decode supplies both the image and the facts;
// without it the facts alone are read from the file's bytes and FPicture stays null.
// LoadBrowserPicture relies on that null to see that a picture is still to be decoded.
void TBrowserView::LoadFile(const QString& fileName, bool picture) {
  FFileName = fileName;
  FWithPicture = picture;
  FPicture = QImage();
  FInfo = TImageInfo{};
  FOrientation = 1;
  FIptc.clear();
  const std::string path = fileName.toStdString();
  if (picture) {
    Decode();
  } else {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      try {
        FInfo = ReadImageInfo(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
      } catch (const Exception&) {
        FInfo = TImageInfo{};
      }
    }
  }
  try {
    // An unknown format here means that the file could not be opened or recognised by the branch
    // above, so its keywords are not looked for.
    if (FInfo.Format != ifUnknown) FIptc = ReadIptcList(path);
  } catch (const Exception&) {
    FIptc.clear();  // a picture without readable metadata has no keywords to show
  }
  update();
}

void TBrowserView::Decode() {
  try {
    TBitmap32 preview;
    // The target is at least 1 by 1, because a view that has not been laid out yet can have a
    // width or height of 0.
    const TPreviewInfo info =
        DecodeUprightPreviewFile(FFileName.toStdString(), std::max(width(), 1), std::max(height(), 1), preview);
    FInfo = info.Info;
    FOrientation = info.Orientation;
    FPicture = PictureToQImage(preview);
  } catch (const Exception&) {
    // Dropping the facts with the picture makes TakesKeywords false, so a file that failed to
    // decode is not offered for keyword editing.
    FPicture = QImage();
    FInfo = TImageInfo{};
  }
  update();
}

void TBrowserView::Clear() {
  FFileName.clear();
  FWithPicture = false;
  FPicture = QImage();
  FInfo = TImageInfo{};
  FOrientation = 1;
  FIptc.clear();
  update();
}

QRect TBrowserView::PictureRect() const {
  if (FPicture.isNull()) return {};
  // Fits the picture into the view but does not enlarge it beyond its own pixels. In a 400 by 300
  // view a 1600 by 800 picture becomes 400 by 200 at (0, 50); a 200 by 100 picture is first scaled
  // to 400 by 200, then bounded back to 200 by 100 and drawn at (100, 100).
  const QSize size = FPicture.size().scaled(this->size(), Qt::KeepAspectRatio).boundedTo(FPicture.size());
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TBrowserView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The ground of the window around it, so the preview seems to lie on the panel.
  const QWidget* ground = parentWidget() ? parentWidget() : this;
  painter.fillRect(rect(), ground->palette().color(QPalette::Window));
  const QRect at = PictureRect();
  if (at.isEmpty()) return;
  DrawSoftShadow(painter, at.x(), at.y(), QColor(0, 0, 0), at.width(), at.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(at, FPicture);
}

void TBrowserView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Until the timer fires, paintEvent goes on drawing the old image fitted to the new size;
  // without a decoded picture there is nothing to redo.
  if (FWithPicture && !FFileName.isEmpty()) FRedecode.start();
}

void TBrowserView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

// ---- browser mode ----------------------------------------------------------------------------

namespace {

// What browser mode hides of the editor, and shows again after.
constexpr const char* kEditorPanels[] = {"pnlDocument", "pnlLeft", "Panel5", "sTabPages1"};

}  // namespace

bool TLibraryController::BrowserMode() const { return FBrowserMode; }

// The menu joins the menu bar hidden; showbrowser1Click makes it visible while browser mode is on.
void TLibraryController::BuildBrowserMenu() {
  mmBrowser = new QMenu("&Browser", &Window());
  mmBrowser->setObjectName("mmBrowser");
  Exit1 = mmBrowser->addAction("E&xit browser");
  Exit1->setObjectName("Exit1");
  connect(Exit1, &QAction::triggered, this, &TLibraryController::Exit1Click);
  menuBar()->addMenu(mmBrowser);
  mmBrowser->menuAction()->setVisible(false);
}

// Switches between the editor and browser mode, the direction taken from BrowserMode(). The two
// branches mirror each other, so a widget hidden or disabled in one has to be restored in the
// other. Updates of the central widget are suspended meanwhile, so the many changes are painted
// together at the end.
void TLibraryController::showbrowser1Click() {
  QWidget* main = Window().centralWidget();
  main->setUpdatesEnabled(false);
  if (!BrowserMode()) {
    Toolbars.HideToolbars();
    // The search row stays; the text effects have no pictures to browse.
    FLibraryBody->show();
    sPageControl1->setTabVisible(5, false);
    Shell.StatusProgress()->show();
    FEditorMenus.clear();
    for (QAction* action : menuBar()->actions())
      if (action != mmBrowser->menuAction() && action->isVisible()) {
        // Just the menus visible at this moment are remembered, so leaving browser mode does not
        // reveal one that was hidden before.
        FEditorMenus << action;
        action->setVisible(false);
      }
    mmBrowser->menuAction()->setVisible(true);
    if (auto* ToolBar1 = Window().findChild<QToolBar*>("ToolBar1")) ToolBar1->setEnabled(false);
    showbrowser1->hide();
    // The page editor with its page tabs, the side panel and the Add buttons give
    // their room to the browser.
    for (const char* name : kEditorPanels)
      if (auto* panel = Window().findChild<QWidget*>(name)) panel->hide();
    sShellTreeView1->setFixedWidth(150);
    CloseBrowser1->setText(Constant("dlgclose"));
    CloseBrowser1->show();
    // Set before LoadBrowserPicture below, which returns at once while the mode is off.
    FBrowserMode = true;
    pnlBrowser->show();
    sKeywords1->show();
    // State 82 must be in force before the picture is loaded, since LoadBrowserPicture decodes the
    // image in that state alone.
    SetStripState(82);
    LayoutLibraryPanel();
    if (ImageEnMView1->Count() > 0) LoadBrowserPicture();
    else FillKeywordGrid();
    ImageEnMView1->CenterOn(ImageEnMView1->SelectedIndex());
  } else {
    sPageControl1->setTabVisible(5, true);
    ImageEnMView1->SetMultiSelect(false);
    Shell.StatusProgress()->hide();
    mmBrowser->menuAction()->setVisible(false);
    for (QAction* action : FEditorMenus) action->setVisible(true);
    FEditorMenus.clear();
    showbrowser1->show();
    CloseBrowser1->hide();
    // Clearing also forgets the file name, so the next entry into browser mode reads the selected
    // file afresh, even when it is the same one.
    Browser1->Clear();
    if (auto* ToolBar1 = Window().findChild<QToolBar*>("ToolBar1")) ToolBar1->setEnabled(true);
    for (const char* name : kEditorPanels)
      if (auto* panel = Window().findChild<QWidget*>(name)) panel->show();
    sShellTreeView1->setFixedWidth(211);
    FBrowserMode = false;
    pnlBrowser->hide();
    sKeywords1->hide();
    SetStripState(47);
    LayoutLibraryPanel();
    Document.ZoomToFit();
    ImageEnMView1->CenterOn(ImageEnMView1->SelectedIndex());
  }
  // Reached by both branches; an early return above would leave the main window frozen.
  main->setUpdatesEnabled(true);
  SkinThumbnailView(*ImageEnMView1);
  // Save follows the mode: none while browsing, the document's own state after.
  Shell.UpdateActionStates();
}

// Toggles within a pair: 47 with 48 in the editor, 81 with 82 in the browser, while any other
// state is left alone. Going from 81 to 82 ends multi-selection. Afterwards the editor fits its
// page to the changed room, and the browser loads the picture if it has arrived in 82.
void TLibraryController::sSpeedButton2Click() {
  switch (StripState) {
    case 47: SetStripState(48); break;
    case 48: SetStripState(47); break;
    case 81:
      SetStripState(82);
      ImageEnMView1->SetMultiSelect(false);
      break;
    case 82: SetStripState(81); break;
    default: break;
  }
  LayoutLibraryPanel();
  if (!BrowserMode()) Document.ZoomToFit();
  else if (StripState == 82) LoadBrowserPicture();
  SkinThumbnailView(*ImageEnMView1);
}

void TLibraryController::LoadBrowserPicture() {
  if (!BrowserMode()) return;
  const int index = ImageEnMView1->SelectedIndex();
  if (index < 0 || index >= ImageEnMView1->Count()) {
    Browser1->Clear();
  } else {
    const QString file = StripItemFile(index);
    // In state 81 the file's facts and keywords are read without its image. Going on to 82 then
    // finds the same file name with a null picture, and the file is loaded once more, this time
    // decoded.
    const bool picture = StripState == 82;
    // A picture already shown is not read again.
    if (file != Browser1->FileName() || (picture && Browser1->Picture().isNull()))
      Browser1->LoadFile(file, picture);
  }
  // Must follow the load, because TakesKeywords depends on the format just read.
  sKeywords1->setVisible(Browser1->TakesKeywords());
  FillKeywordGrid();
}

// ---- the keyword editor ----------------------------------------------------------------------

void TLibraryController::FillKeywordGrid() {
  skeywordsBox1->setColumnCount(1);
  // Shrinking to one row alone would keep row 0 with its old text, so the cells are emptied first.
  skeywordsBox1->clearContents();
  skeywordsBox1->setRowCount(1);
  const std::vector<TIptcEntry>& list = Browser1->IptcList();
  // Each keyword at the row of its place in the whole list: the other entries leave
  // their rows empty.
  for (size_t i = 0; i < list.size(); ++i) {
    // Record 2, dataset 25 is the IPTC keyword entry.
    if (list[i].Record != 2 || list[i].Dataset != 25) continue;
    // The grid grows at the first keyword found. A list of five entries with keywords at places 1
    // and 3 gives five rows with rows 1 and 3 filled; a list without keywords keeps the one blank
    // row for typing.
    skeywordsBox1->setRowCount(int(list.size()));
    auto* item = skeywordsBox1->item(int(i), 0);
    const QString text = QString::fromStdString(list[i].Text);
    if (item) item->setText(item->text() + text);
    else skeywordsBox1->setItem(int(i), 0, new QTableWidgetItem(text));
  }
}

// Adds a row when the cursor would leave the grid's end, and returns true when it has handled the
// key. With three rows and one column, Down, Right or Tab in row 2 makes a fourth row and moves to
// row 3. In an earlier row, or with Shift, Ctrl, Alt or Meta held, the result is false and nothing
// changes.
bool TLibraryController::skeywordsBox1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int row = skeywordsBox1->currentRow(), column = skeywordsBox1->currentColumn();
  if (row != skeywordsBox1->rowCount() - 1) return false;
  const bool lastColumn = column == skeywordsBox1->columnCount() - 1;
  if (!((key == Qt::Key_Tab || key == Qt::Key_Right) && lastColumn) && !(key == Qt::Key_Down && column == 0))
    return false;
  skeywordsBox1->setRowCount(skeywordsBox1->rowCount() + 1);
  skeywordsBox1->setCurrentCell(row + 1, 0);
  return true;
}

// Rebuilds the keyword entries from the grid, then writes them to the file. The old ones are
// removed first and the new ones appended, so keywords end up behind the other entries: with three
// others and two keywords, the refilled grid shows them in rows 3 and 4.
void TLibraryController::skeywordsbtn1Click() {
  std::vector<TIptcEntry>& list = Browser1->IptcList();
  std::erase_if(list, [](const TIptcEntry& e) { return e.Record == 2 && e.Dataset == 25; });
  std::vector<std::string> keywords;
  for (int row = 0; row < skeywordsBox1->rowCount(); ++row) {
    // A cell that was never filled has no item, which is the same here as an empty text.
    const QTableWidgetItem* item = skeywordsBox1->item(row, 0);
    const QString text = item ? item->text() : QString();
    // A row of blanks alone is no keyword; a keyword keeps its own blanks.
    if (text.trimmed().isEmpty()) continue;
    keywords.push_back(text.toStdString());
    list.push_back({2, 25, keywords.back()});
  }
  FillKeywordGrid();
  // Without a JPEG or TIFF loaded the change stays in the view's list and no file is written.
  if (ImageEnMView1->Count() == 0 || Browser1->FileName().isEmpty() || !Browser1->TakesKeywords()) return;
  // In place, in UTF-8, for TIFF as for JPEG: the pixels are never written again.
  try {
    WriteIptcKeywords(Browser1->FileName().toStdString(), keywords);
  } catch (const Exception& e) {
    MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
  }
}

}  // namespace orv
