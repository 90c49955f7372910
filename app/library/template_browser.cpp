/*
 * Offers projects, textures or styles from folders on disk and hands the choice to the caller. The
 * mode string decides the base folder, the remembered folder index and the display: clickable
 * tiles for "textury" and "style", a thumbnail view for the others. The constructor builds the
 * widgets; the first showing runs FormShow, which fills the folder list and then the previews of
 * the selected folder. A choice hides the window, accepts the dialog and is either left in the
 * shared TemplateResults or opened through the host. Those results outlive the dialog, so the last
 * folder of each kind is found again next time.
 */
#include "app/library/template_browser.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <memory>

#include "app/common/language_manager.h"
#include "app/common/message_dialog.h"
#include "app/common/qt_helpers.h"
#include "app/io/project_file.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/folders.h"
#include "platform/ui/picture_dialogs.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"

namespace orv {

namespace {

// A JPEG as a tile takes it: at half its size by the DCT, decoded at once.
QImage HalfScaleJpeg(const QString& fileName) {
  try {
    TMemoryStream stream;
    stream.LoadFromFile(fileName.toStdString());
    const TImageInfo info = ReadImageInfo(stream.Memory(), size_t(stream.Size()));
    TDecodeOptions options;
    // Halving a side of 1 gives 0, so the target is held at 1 or more; a 300 by 200 JPEG asks for
    // 150 by 100.
    options.TargetWidth = std::max(1, info.Width / 2);
    options.TargetHeight = std::max(1, info.Height / 2);
    TBitmap32 picture;
    DecodeImage(stream.Memory(), size_t(stream.Size()), picture, options);
    return PictureToQImage(picture);
  } catch (const Exception&) {
    return {};
  }
}

QImage NoImage(const QString& fileName) {
  QImage image = HalfScaleJpeg(fileName);
  if (image.isNull()) {
    // Without the file a plain grey card keeps the place of the missing preview.
    image = QImage(150, 100, QImage::Format_ARGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
  }
  return image;
}

}  // namespace

// One instance for the whole program, made at the first call. It carries the choice out of a
// closed dialog and the folder indexes into the next one.
TTemplateResults& TemplateResults() {
  static TTemplateResults results;
  return results;
}

void ITemplateHost::FillTemplates(TThumbnailView& view, const QString& folder) {
  FillProjectPreviews(view, folder, WithSlash(SettingsFolder()) + "noimage.jpg");
}

void FillProjectPreviews(TThumbnailView& view, const QString& folder, const QString& noImage) {
  const QDir dir(folder);
  QStringList names = dir.entryList({"*.ort", "*.ORT", "*.Ort"}, QDir::Files, QDir::Name);
  // Keeps a name once, should more than one of the three spellings match it.
  names.removeDuplicates();
  QImage missing;
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    QImage image;
    if (std::unique_ptr<TBitmap32> preview = ReadProjectPreview(path.toStdString())) image = PictureToQImage(*preview);
    if (image.isNull()) {
      // The substitute is loaded when the first project without a preview turns up, then reused
      // for the rest of the folder.
      if (missing.isNull()) missing = NoImage(noImage);
      image = missing;
    }
    // The full path goes in with the item, since the click and delete handlers work on a full path
    // taken from the item's info text.
    view.AppendImage(image, {}, name, path);
  }
}

// ---- a tile -----------------------------------------------------------------------------

tbi_thumb::tbi_thumb(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void tbi_thumb::SetPicture(const QImage& picture) {
  FPicture = picture;
  update();
}

void tbi_thumb::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The picture is stretched to the tile, so its proportions come from the size LayoutTiles gives
  // the tile.
  if (!FPicture.isNull()) painter.drawImage(rect(), FPicture);
  // The last column and row inside the widget; a line at width() or height() would fall outside
  // and vanish.
  const int r = width() - 1, b = height() - 1;
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.drawLine(0, 0, r, 0);
  painter.drawLine(0, 0, 0, b);
  painter.setPen(Qt::black);
  painter.drawLine(0, b, r, b);
  painter.drawLine(r, 0, r, b);
}

void tbi_thumb::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Sliding off the tile before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// Places tiles and captions from left to right on two separate grids, wrapping when the next one
// would not fit. At zoom 1 in an area 500 wide, tiles start at 5, 157 and 309; 461 is beyond 347,
// so the next goes to x 5, 124 lower. At zoom 2 the step is 76 and the limit 424, which gives six
// columns with rows 52 apart. A zoom other than 2 is treated as 1.
TTileLayout LayoutTiles(const std::vector<QSize>& pictures, int areaWidth, int zoom) {
  const int z = zoom == 2 ? 2 : 1;
  TTileLayout layout;
  QPoint tile(5, 5), label(5, 5);
  for (const QSize& picture : pictures) {
    int x = tile.x(), width = 150 / z;
    // Narrower pictures are centred in the slot of 150: a portrait tile of 67 moves right by 42, a
    // square one of 100 by 25. At zoom 2 the integer halves apply, so a portrait tile is 33 wide
    // and moves by 21.
    if (picture.width() < picture.height()) {
      width = 67 / z;
      x += 42 / z;
    } else if (picture.width() == picture.height()) {
      width = 100 / z;
      x += 25 / z;
    }
    layout.Tiles.emplace_back(x, tile.y(), width, 100 / z);
    // Captions keep the full-size grid at zoom 2 too, where str1Change hides them.
    layout.Labels.emplace_back(label.x(), label.y() + 102, 150, 16);
    label.rx() += 152;
    if (label.x() > areaWidth - 153) label = QPoint(5, label.y() + 124);
    tile.rx() += 152 / z;
    if (tile.x() > areaWidth - 153 / z) tile = QPoint(5, tile.y() + (z == 1 ? 124 : 104 / z));
  }
  return layout;
}

// ---- the window -------------------------------------------------------------------------

TfrmTemplates::TfrmTemplates(ITemplateHost& host, const QString& mode, QWidget* parent)
    : QDialog(parent), FHost(host), FMode(mode) {
  setObjectName("frmTemplates");
  setWindowTitle("Orvelle");
  setMinimumSize(MinWidth, MinHeight);
  resize(MinWidth, MinHeight);

  // The widgets come first because ForgetChoice and LayOut use them, LayOut finding two buttons by
  // object name. Folders and previews are filled at the first showing and not here.
  BuildFolderList();
  BuildPreviews();
  BuildSizeBar();
  BuildButtons();
  BuildMenu();
  ForgetChoice();
  LayOut();
}

TfrmTemplates::~TfrmTemplates() = default;

// The folders on the left and the caption of the one shown.
void TfrmTemplates::BuildFolderList() {
  lsf = new QListWidget(this);
  lsf->setObjectName("lsf");
  lsf->setSortingEnabled(false);  // the sub-folders come sorted, after the templates' entry
  lsf->setEditTriggers(QAbstractItemView::NoEditTriggers);  // captions are never renamed
  lsf->setSelectionMode(QAbstractItemView::SingleSelection);

  FolderLabel = new QLabel(this);
  FolderLabel->setObjectName("FolderLabel");

  ImageEnMView1 = new TThumbnailView(this);
  ImageEnMView1->setObjectName("ImageEnMView1");
  ImageEnMView1->SetThumbnailSize(175);
  // The top text of a project's item is "none", no use count: it says nothing here.
  ImageEnMView1->SetShowTopTexts(false);
  // Mouse events of a scrolling view arrive at its viewport, so the filter has to sit there and
  // not on the view itself.
  ImageEnMView1->viewport()->installEventFilter(this);

  connect(lsf, &QListWidget::itemSelectionChanged, this, [this] {
    // FillFolders selects an entry while it builds the list; the flag keeps that from filling the
    // previews in between.
    if (!FFilling) FillPreviews();
  });
}

// The previews' area, for the tiles of textures and styles.
void TfrmTemplates::BuildPreviews() {
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  // Made without a parent because setWidget below takes ownership.
  ScrollArea = new QWidget;
  ScrollArea->setObjectName("ScrollArea");
  ScrollBox1->setWidget(ScrollArea);
  // str1Change sizes the inner widget itself; automatic resizing would override that height and
  // the scrolling with it.
  ScrollBox1->setWidgetResizable(false);
}

// The sliders and buttons that set how many columns and how big the thumbnails are.
void TfrmTemplates::BuildSizeBar() {
  str1 = new QSlider(Qt::Horizontal, this);
  str1->setObjectName("str1");
  str1->setRange(1, 2);
  str1->setValue(1);
  stbthumb1 = new QSlider(Qt::Horizontal, this);
  stbthumb1->setObjectName("stbthumb1");
  stbthumb1->setRange(0, 180);
  stbthumb1->setSingleStep(10);
  stbthumb1->setPageStep(10);
  // The slider runs against the size, which is 240 minus its value: 65 here stands for the 175 set
  // in BuildFolderList, and the range 0 to 180 covers sizes from 240 down to 60.
  stbthumb1->setValue(240 - 175);
  auto* largest = new QToolButton(this);
  largest->setObjectName("Image2");
  largest->setText("+");
  auto* smallest = new QToolButton(this);
  smallest->setObjectName("Image3");
  smallest->setText("-");
  connect(str1, &QSlider::valueChanged, this, &TfrmTemplates::str1Change);
  connect(stbthumb1, &QSlider::valueChanged, this, &TfrmTemplates::stbthumb1Change);
  connect(largest, &QToolButton::clicked, this, &TfrmTemplates::Image2Click);
  connect(smallest, &QToolButton::clicked, this, &TfrmTemplates::Image3Click);
}

// Load from file, Close and the link to the templates' page.
void TfrmTemplates::BuildButtons() {
  LoadButton = new QPushButton("Load from file...", this);
  LoadButton->setObjectName("lsb1");
  CloseButton = new QPushButton("Close", this);
  CloseButton->setObjectName("sButton1");
  // A dialog's buttons are otherwise auto-default, and Enter could press one of them.
  CloseButton->setAutoDefault(false);
  LoadButton->setAutoDefault(false);

  LinkLabel = new QLabel(this);
  LinkLabel->setObjectName("sWebLabel1");
  LinkLabel->setCursor(Qt::PointingHandCursor);
  LinkLabel->setText(FHost.TemplatesCaption() + ": " + FHost.Constant("template"));
  // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
  LinkLabel->installEventFilter(this);

  connect(LoadButton, &QPushButton::clicked, this, &TfrmTemplates::lsb1Click);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTemplates::BuildMenu() {
  popclick = new QMenu(this);
  popclick->setObjectName("popclick");
  QAction* deleteFile = popclick->addAction("Delete file");
  deleteFile->setObjectName("Deletefile1");

  connect(deleteFile, &QAction::triggered, this, &TfrmTemplates::Deletefile1Click);
}

// Nothing is chosen while the dialog opens.
void TfrmTemplates::ForgetChoice() {
  // The choices are emptied so that a cancelled dialog does not hand back the one before; the
  // remembered folder indexes are kept.
  TTemplateResults& results = TemplateResults();
  results.ChosenTemplate.clear();
  results.ChosenTexture.clear();
  results.ChosenObject.clear();
  lsf->clearSelection();
  FHost.SkinThumbnailView(*ImageEnMView1);

}

bool TfrmTemplates::TileMode() const { return FMode == "textury" || FMode == "style"; }

QString TfrmTemplates::TemplatesFolder() const { return WithSlash(FHost.ProgramFolder()) + "new/"; }

// Compares canonical paths, so links and dots do not hide that a project lies in the program's
// folder. The slash at the end matters: with the program in "/opt/app", the file "/opt/app2/x.ort"
// does not count. A program folder that does not exist gives an empty path and the answer false.
bool TfrmTemplates::ShippedProject(const QString& fileName) const {
  const QString program = QFileInfo(FHost.ProgramFolder()).canonicalFilePath();
  const QString file = QFileInfo(fileName).canonicalFilePath();
  return !program.isEmpty() && file.startsWith(WithSlash(program));
}

QString TfrmTemplates::BaseFolder() const {
  if (FMode == "textury") return WithSlash(FHost.ProgramFolder()) + "textures/";
  if (FMode == "style") return WithSlash(FHost.ProgramFolder()) + "objects/";
  return WithSlash(FHost.ProjectsFolder());
}

// Returns a reference into the shared results, so FillPreviews can write the index through it. A
// value of -1 stands for the base folder itself, with no entry selected.
int& TfrmTemplates::RememberedIndex() {
  TTemplateResults& results = TemplateResults();
  if (FMode == "textury") return results.LastTextureFolderIndex;
  if (FMode == "style") return results.LastObjectFolderIndex;
  if (FMode == "loadnew" || FMode == "creator") return results.LastProjectFolderIndex;
  return results.LastBlankFolderIndex;
}

// Lays out by fixed margins: 28 pixels above for the caption and 48 below for the controls. At 800
// by 500 the list and the previews end at 452, the bottom row is measured from 458, the previews
// are 652 wide and the link label gets the 234 left between the sliders and the buttons.
void TfrmTemplates::LayOut() {
  const int w = width(), h = height();
  FolderLabel->setGeometry(144, 4, w - 148, 20);
  lsf->setGeometry(4, 28, 136, h - 76);
  const QRect area(144, 28, w - 148, h - 76);
  ScrollBox1->setGeometry(area);
  ImageEnMView1->setGeometry(area);
  const int y = h - 42;
  str1->setGeometry(4, y + 8, 100, 22);
  findChild<QToolButton*>("Image2")->setGeometry(112, y + 6, 24, 24);
  stbthumb1->setGeometry(140, y + 8, 140, 22);
  findChild<QToolButton*>("Image3")->setGeometry(284, y + 6, 24, 24);
  LinkLabel->setGeometry(316, y + 8, w - 316 - 250, 22);
  LoadButton->setGeometry(w - 240, y + 4, 130, 30);
  CloseButton->setGeometry(w - 104, y + 4, 100, 30);
}

// Rebuilds the folder list and restores the selection without filling the previews, which FormShow
// does afterwards. In the project modes row 0 is the templates' entry and the sub-folders start at
// row 1, so a remembered index has its meaning within its own mode.
void TfrmTemplates::FillFolders() {
  FFilling = true;
  lsf->clear();
  const bool projects = FMode == "loadnew" || FMode == "creator";
  if (projects) {
    // The shipped templates first, under the caption of Help > Templates; the item
    // carries its folder, so that a project folder of that name stays a folder of its own.
    auto* templates = new QListWidgetItem(FHost.TemplatesCaption(), lsf);
    templates->setData(Qt::UserRole, TemplatesFolder());
  }
  std::vector<std::string> names;
  ListSubFolders(BaseFolder().toStdString(), "*", names);
  for (const std::string& name : names) lsf->addItem(QString::fromStdString(name));
  int remembered = RememberedIndex();
  // A project folder without a project yet opens on the templates a new user needs;
  // not the user's choice, so not remembered: once a project is saved, Open shows it.
  FTemplatesByDefault = remembered < 0 && projects &&
                        QDir(BaseFolder()).entryList({"*.ort", "*.ORT", "*.Ort"}, QDir::Files).isEmpty();
  if (FTemplatesByDefault) remembered = 0;
  // An index beyond the list, as after folders were removed, selects nothing, and the base folder
  // is shown.
  if (remembered >= 0 && remembered < lsf->count()) lsf->item(remembered)->setSelected(true);
  FFilling = false;
}

// Shows the controls of the mode and hides the other set. FillFolders has to run before
// FillPreviews, which reads its folder from the list's selection.
void TfrmTemplates::FormShow() {
  const bool tiles = TileMode();
  LoadButton->setVisible(!tiles);
  stbthumb1->setVisible(!tiles);
  findChild<QToolButton*>("Image2")->setVisible(!tiles);
  findChild<QToolButton*>("Image3")->setVisible(!tiles);
  str1->setVisible(tiles);
  FillFolders();
  ScrollBox1->setVisible(tiles);
  ImageEnMView1->setVisible(!tiles);
  FillPreviews();
}

void TfrmTemplates::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A later show event must not rebuild the lists, so the filling is done once for each dialog
  // object.
  if (FShownOnce) return;
  FShownOnce = true;
  FormShow();
  FResizeArmed = true;  // the first resize of a showing only arms the re-layout
}

void TfrmTemplates::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
  // A new width can change the number of columns; the thumbnail view needs no help from here.
  if (TileMode() && FResizeArmed) str1Change();
}

void TfrmTemplates::closeEvent(QCloseEvent* event) {
  FResizeArmed = false;
  QDialog::closeEvent(event);
}

bool TfrmTemplates::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == ImageEnMView1->viewport()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    ImageEnMView1MouseDown(mouse->button(), mouse->position().toPoint());
    return true;  // the selection is this handler's
  }
  if (event->type() == QEvent::MouseButtonRelease && watched == LinkLabel) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) LinkClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Tries three sources in turn: the JPEG itself, the preview inside the project of the same name,
// then the substitute picture. The entry ends in a four-character suffix, so "new/leaf.jpg" leads
// to "new/leaf.ort".
QImage TfrmTemplates::TilePicture(const QString& entry) const {
  const QString noImage = WithSlash(FHost.SettingsFolder()) + "noimage.jpg";
  if (QFileInfo::exists(entry)) {
    QImage image = HalfScaleJpeg(entry);
    if (!image.isNull()) return image;
  }
  const QString project = entry.left(entry.size() - 4) + ".ort";
  if (QFileInfo::exists(project))
    if (std::unique_ptr<TBitmap32> preview = ReadProjectPreview(project.toStdString()))
      return PictureToQImage(*preview);
  return NoImage(noImage);
}

// Works out the current folder from the selection, remembers its row, then fills the display of
// the mode. Without a selection it shows the base folder and remembers -1. Tiles are built anew
// each time and placed by str1Change at the end, which also shows the scroll box hidden at the
// start.
void TfrmTemplates::FillPreviews() {
  const bool tiles = TileMode();
  if (tiles) ScrollBox1->hide();
  const QString base = BaseFolder();
  const QList<QListWidgetItem*> selected = lsf->selectedItems();
  if (selected.size() == 1) {
    const QString own = selected.front()->data(Qt::UserRole).toString();
    // The templates' entry carries its own folder; a plain sub-folder has an empty role and is
    // appended to the base, so "cards" becomes base + "cards/". The slash at the end is needed, as
    // file names are joined on directly.
    FCurrentFolder = own.isEmpty() ? base + selected.front()->text() + "/" : own;
    if (!FTemplatesByDefault) RememberedIndex() = lsf->row(selected.front());
  } else {
    FCurrentFolder = base;
    RememberedIndex() = -1;
  }
  // Holds for the one filling after FillFolders; from the next selection on the row is the user's
  // own and is remembered.
  FTemplatesByDefault = false;

  if (!tiles) {
    FolderLabel->setText(FCurrentFolder);
    ImageEnMView1->Clear();
    // The view is locked while the host appends the items, so it does not paint after each one.
    ImageEnMView1->LockPaint();
    FHost.FillTemplates(*ImageEnMView1, FCurrentFolder);
    ImageEnMView1->UnlockPaint();
    ImageEnMView1->setFocus();
    return;
  }

  // Deleting a child also takes it out of ScrollArea; the vectors are emptied right after, so no
  // stale pointer is left for the next layout.
  for (tbi_thumb* tile : FTiles) delete tile;
  for (QLabel* label : FLabels) delete label;
  FTiles.clear();
  FLabels.clear();
  QStringList entries;
  for (const QFileInfo& file : QDir(FCurrentFolder).entryInfoList(QDir::Files, QDir::Name)) {
    const QString suffix = file.fileName().right(4).toLower();
    if (suffix != ".jpg" || file.fileName().size() <= 4) continue;  // only ".jpg" matches the pattern
    entries << FCurrentFolder + file.fileName().left(file.fileName().size() - 4) + ".jpg";
  }
  for (int n = 0; n < entries.size(); ++n) {
    auto* tile = new tbi_thumb(ScrollArea);
    tile->setObjectName("at" + QString::number(n));
    tile->SetPicture(TilePicture(entries[n]));
    tile->setProperty("tag", n);
    // The number is captured by value and has to match the tile's place in FTiles and FLabels, as
    // ChooseTile uses it as an index.
    connect(tile, &tbi_thumb::clicked, this, [this, n] { ChooseTile(n); });
    if (FMode == "style") {
      tile->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(tile, &QWidget::customContextMenuRequested, this,
              [this, tile](const QPoint& pos) { popclick->popup(tile->mapToGlobal(pos)); });
    }
    // completeBaseName cuts the last suffix alone, so "a.b.jpg" is labelled "a.b". ChooseTile
    // builds its file names from this text, so the caption must stay the exact base name.
    auto* label = new QLabel(QFileInfo(entries[n]).completeBaseName(), ScrollArea);
    label->setObjectName("al" + QString::number(n));
    label->setAlignment(Qt::AlignCenter);
    FTiles.push_back(tile);
    FLabels.push_back(label);
  }
  str1Change();
}

// Places the existing tiles again for the slider's zoom and the current width, without reading a
// file. The box is hidden while they move and returns scrolled to the top.
void TfrmTemplates::str1Change() {
  if (!TileMode()) return;
  ScrollBox1->hide();
  ScrollBox1->verticalScrollBar()->setValue(0);
  const int zoom = str1->value();
  const int areaWidth = ScrollBox1->viewport()->width();
  std::vector<QSize> pictures;
  // The shape of each loaded picture decides whether its tile is wide, square or upright.
  for (tbi_thumb* tile : FTiles) pictures.push_back(tile->Picture().size());
  const TTileLayout layout = LayoutTiles(pictures, areaWidth, zoom);
  int bottom = 0;
  for (size_t n = 0; n < FTiles.size(); ++n) {
    FTiles[n]->setGeometry(layout.Tiles[n]);
    FTiles[n]->show();
    FLabels[n]->setGeometry(layout.Labels[n]);
    FLabels[n]->setVisible(zoom == 1);
    // The lowest edge is that of a caption at zoom 1 and of a tile at zoom 2. One row at zoom 1
    // ends at 122 and makes the area 130 high; at zoom 2 it ends at 54, which makes 62.
    bottom = std::max(bottom, (zoom == 1 ? layout.Labels[n] : layout.Tiles[n]).bottom());
  }
  ScrollArea->resize(areaWidth, bottom + 8);
  ScrollBox1->show();
  ScrollBox1->setFocus();
}

// Hides the window and keeps handling events for ms milliseconds, so the windows beneath can
// repaint before the caller goes on. Other handlers may run during that time.
void TfrmTemplates::Leave(int ms) {
  hide();
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TfrmTemplates::ChooseTile(int tag) {
  if (tag < 0 || tag >= TileCount()) return;
  Leave(200);
  const QString caption = FLabels[size_t(tag)]->text();
  TTemplateResults& results = TemplateResults();
  // A tile stands for files sharing one base name: "leaf" gives "leaf.ort" in either tile mode,
  // and with it "leaf.jpg" for a texture or "leaf.oro" for a style. Whether these files exist is
  // not checked here.
  results.ChosenTemplate = FCurrentFolder + caption + ".ort";
  if (FMode == "textury") results.ChosenTexture = FCurrentFolder + caption + ".jpg";
  if (FMode == "style") results.ChosenObject = FCurrentFolder + caption + ".oro";
  accept();
}

// Makes the item under the mouse the sole selection, then a left click chooses it and a right
// click opens the menu. A click on empty ground leaves nothing selected. The right-click path has
// to select first, since Deletefile1Click acts on the selected item.
void TfrmTemplates::ImageEnMView1MouseDown(Qt::MouseButton button, const QPoint& pos) {
  ImageEnMView1->DeselectAll();
  ImageEnMView1->setContextMenuPolicy(Qt::NoContextMenu);
  const int index = ImageEnMView1->ItemAt(pos);
  ImageEnMView1->SetSelectedIndex(index);
  if (index < 0) return;
  if (button == Qt::LeftButton) {
    const QString file = ImageEnMView1->InfoText(index);
    if (!QFileInfo(file).isFile()) return;  // a project that vanished does nothing
    Leave(250);
    accept();
    // In "creator" mode the path is handed back through the shared results; the other thumbnail
    // modes open the project at once, telling the host whether it is a shipped one.
    if (FMode == "creator") TemplateResults().ChosenTemplate = file;
    else FHost.OpenProjectFile(file, ShippedProject(file));
  } else if (button == Qt::RightButton) {
    popclick->popup(ImageEnMView1->viewport()->mapToGlobal(pos));
  }
}

void TfrmTemplates::lsb1Click() {
  const std::unique_ptr<IPictureOpenDialog> dialog = PictureDialogs().CreatePictureOpenDialog();
  if (dialog) {
    dialog->Filters = {{"Orvelle", {"*.ort"}}};
    // The user's project folder, made now where no Save As made it yet.
    QDir().mkpath(FHost.ProjectsFolder());
    const std::optional<std::string> file = dialog->Execute(FHost.ProjectsFolder().toStdString());
    // A cancel and a name that is no file are treated alike: the dialog stays open and the folder
    // list is read again below.
    if (file && QFileInfo(QString::fromStdString(*file)).isFile()) {
      const QString chosen = QString::fromStdString(*file);
      Leave(250);
      TemplateResults().ChosenTemplate = chosen;
      accept();
      // The path is left in the results in each mode, and "loadnew" opens the project as well.
      if (FMode == "loadnew") FHost.OpenProjectFile(chosen, ShippedProject(chosen));
      return;
    }
  }
  FillFolders();
}

void TfrmTemplates::Deletefile1Click() {
  const int index = ImageEnMView1->SelectedIndex();
  if (index < 0 || index >= ImageEnMView1->Count()) return;
  const QString file = ImageEnMView1->InfoText(index);
  // The file may have vanished since the previews were filled; then there is nothing to ask about.
  if (!QFileInfo(file).isFile()) return;
  const QString question =
      FillLanguageArgument(FHost.Constant("deleter"), QFileInfo(file).fileName()) + " -> " + file + " ";
  if (MessageDlgLang(question, mtConfirmation, mbYes | mbNo, 0, FHost.WarningRow()) == mrYes) QFile::remove(file);
  FillPreviews();  // a failed deletion refills as well, without a message
}

void TfrmTemplates::stbthumb1Change() { ImageEnMView1->SetThumbnailSize(240 - stbthumb1->value()); }
// The slider's value 0 is the largest thumbnail, 240; the change signal passes it on to the view.
void TfrmTemplates::Image2Click() { stbthumb1->setValue(0); }
// The slider limits 240 to its maximum of 180, which gives the smallest thumbnail, 60.
void TfrmTemplates::Image3Click() { stbthumb1->setValue(240); }

void TfrmTemplates::LinkClick() { OpenWebAddress(FHost.Constant("template")); }

}  // namespace orv
