// The main window's folder indexer: the index opened at start and closed at the end,
// the walks that fill a thumbnail view from a folder (keeping the index current as they
// go), build the index below a library root or list the templates' previews, and the
// use counts on the library strip. Every walk runs on the UI thread and lets the window
// run after each entry, so a fill may start inside another one; each index step is a
// transaction of its own, so no write stays open while the window runs. The files a
// walk's steps read are read and made into thumbnails a few at a time on the row
// workers (TIndexBatch), finished before the window runs again.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "app/common/exception_log.h"
#include "app/index/database_dialog.h"
#include "app/index/index_controller.h"
#include "app/index/small_picture.h"
#include "app/io/image_index.h"
#include "app/io/project_file.h"
#include "effects/mask_effect.h"
#include "engine/io/storage.h"
#include "engine/page.h"
#include "engine/shape_registry.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/bitmap_shape.h"
#include "shapes/group_shape.h"

namespace orv {

QImage DecodeSmallPicture(const std::string& bytes) {
  try {
    TDecodeOptions options;
    options.MaxPixels = IndexThumbnailMaxPixels;
    TBitmap32 picture;
    DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture, options);
    return PictureToQImage(picture);
  } catch (const Exception&) {
    return {};
  }
}

namespace {

// The view's cursor back and its painting resumed on every way out of a walk, also when
// the view went away while the window ran.
class TWalkViewGuard {
public:
  explicit TWalkViewGuard(TThumbnailView* view) : FView(view), FCursor(view->cursor()) {
    view->setCursor(Qt::WaitCursor);
  }
  ~TWalkViewGuard() {
    if (!FView) return;
    FView->SetPaintLockCount(0);
    FView->setCursor(FCursor);
  }
  bool Alive() const { return !FView.isNull(); }

private:
  QPointer<TThumbnailView> FView;
  QCursor FCursor;
};

}  // namespace

// ---- the window's creation and end -----------------------------------------------------

TIndexController::TIndexController(IShellHost& shell) : TController(shell, "IndexController") {}

TIndexController::~TIndexController() = default;

void TIndexController::BuildIndexCommands(QMenu* tools) {
  mniBuildIndex = new QAction("Build Image Index", &Window());
  mniBuildIndex->setObjectName("mniBuildIndex");
  mniCompactRebuildImageIndex = new QAction("Compact/Rebuild Image Index", &Window());
  mniCompactRebuildImageIndex->setObjectName("mniCompactRebuildImageIndex");
  connect(mniBuildIndex, &QAction::triggered, this, &TIndexController::mniBuildIndexClick);
  connect(mniCompactRebuildImageIndex, &QAction::triggered, this, &TIndexController::mniCompactRebuildImageIndexClick);
  tools->addSeparator();
  tools->addAction(mniBuildIndex);
  tools->addAction(mniCompactRebuildImageIndex);
}

void TIndexController::InstallNoImage() {
  const QString target = NoImageFileName();
  if (QFile::exists(target)) return;
  // The shipped picture where the program's folder has it, else the same one drawn here.
  if (QFile::copy(Folders.ProgramFolder + "noimage.jpg", target)) return;
  try {
    TBitmap32 picture;
    DrawNoImagePicture(picture);
    TEncodeOptions options;
    options.Quality = NoImageQuality;
    EncodeImageFile(picture, ifJpeg, target.toStdString(), options);
  } catch (const Exception& e) {
    // Without it a damaged template shows an empty tile; the run goes on.
    LogImageIndex(QString::fromStdString(e.Message()));
  }
}

void TIndexController::LogImageIndex(const QString& message) {
  ImageIndexLog.append(message);
  if (auto* app = dynamic_cast<TOrvelleApplication*>(QCoreApplication::instance()); app && app->ExceptionHandler)
    app->ExceptionHandler->HandleException(&Window(), EDatabaseError(message.toStdString()));
}

void TIndexController::OpenImageIndex() {
  CloseImageIndex();
  if (!dbDatabase) dbDatabase = std::make_unique<TImageIndex>();
  dbDatabase->OnLog = [this](const std::string& message) { LogImageIndex(QString::fromStdString(message)); };
  // Old mode reads the file and writes nothing to it; a file that cannot be opened
  // safely is left alone and the run lists by name.
  dbDatabase->Open((Folders.SettingsFolder + "images.adb").toStdString(), Shell.OldMode());
}

void TIndexController::CloseImageIndex() {
  if (dbDatabase) dbDatabase->Close();
}

QString TIndexController::ActiveLibrarySheet() const {
  const QWidget* sheet = sPageControl1 ? sPageControl1->currentWidget() : nullptr;
  return sheet ? sheet->objectName() : QString();
}

// ---- the walks ---------------------------------------------------------------------------

bool TIndexController::PumpFill() {
  QCoreApplication::processEvents();
  return !FStopFill && !Shell.Closed() && !QCoreApplication::closingDown();
}

void TIndexController::FillImage(TThumbnailView* view, const QString& folder, const QString& mode) {
  if (OnFillImage) OnFillImage(folder, mode);
  if (auto* label = Window().findChild<QLabel*>("LabelDir")) label->setText(folder);
  const std::string path = folder.toStdString();
  if (mode == "check") {
    TVisitedFolders visited;
    WalkCheck(path, visited);
  } else if (view && mode == "viewdir") {
    WalkViewDir(view, path);
  } else if (view && mode == "templates") {
    WalkTemplates(view, path);
  }
  // A build keeps its stop request across its stages; any other fill ends here, so a
  // fill it ran inside stops at its next check.
  if (mode != "check") FStopFill = true;
  UpdateUseCounters();
  if (auto* bar = Window().findChild<QProgressBar*>("spgbimage1")) bar->setValue(0);
}

void TIndexController::WalkViewDir(TThumbnailView* view, const std::string& folder) {
  const std::string dir = WithTrailingSlash(folder);
  TWalkViewGuard guard(view);
  const std::vector<TFolderEntry> entries = ListFolderEntries(dir);
  const auto isPicture = [](const TFolderEntry& e) { return !e.Folder && IsIndexablePicture(e.Name); };
  std::vector<TFolderEntry> pictures;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(pictures), isPicture);
  // About three repaints per folder; the frames, which are large, every third entry.
  const int paintEvery =
      ActiveLibrarySheet() == "sTabSheet3" ? 3 : int(std::nearbyint(double(pictures.size()) / 3.0));
  if (dbDatabase) dbDatabase->BeginWalk();
  TIndexBatch steps(dbDatabase.get(), dir, std::move(pictures));
  size_t picture = 0;
  for (const TFolderEntry& entry : entries) {
    if (!guard.Alive()) return;
    if (isPicture(entry)) {
      if (view->PaintLockCount() == 0) view->SetPaintLockCount(paintEvery);
      const TIndexedFile indexed = steps.Step(picture++);
      const QString path = QString::fromStdString(dir + entry.Name), name = QString::fromStdString(entry.Name);
      // A known file with a stored thumbnail is shown without opening it.
      const QImage stored = indexed.Known && !indexed.Thumb.empty() ? DecodeSmallPicture(indexed.Thumb) : QImage();
      if (!stored.isNull()) view->AppendImage(stored, "0", name, path);
      else view->AppendFile(path, "0", name, path);
    }
    view->UnlockPaint();
    if (!PumpFill()) return;
  }
}

bool TIndexController::WalkCheck(const std::string& folder, TVisitedFolders& visited) {
  const std::string dir = WithTrailingSlash(folder);
  visited.Enter(dir);
  std::vector<std::string> subFolders;
  ListSubFolders(dir, "*.*", subFolders);
  for (const std::string& name : subFolders) {
    const std::string sub = dir + name + "/";
    // A folder reached again through a link is not walked twice, so a loop ends.
    if (!visited.Enter(sub)) continue;
    std::vector<TFolderEntry> pictures;
    for (TFolderEntry& entry : ListFolderEntries(sub))
      if (!entry.Folder && IsIndexablePicture(entry.Name)) pictures.push_back(std::move(entry));
    TIndexBatch steps(dbDatabase.get(), sub, std::move(pictures));
    for (size_t k = 0; k < steps.Count(); ++k) {
      if (frmDatabase) {
        if (k == 0) frmDatabase->AdvanceFolder();
        frmDatabase->AdvanceFile();
      }
      if (dbDatabase) {
        dbDatabase->BeginWalk();
        steps.Step(k);
      }
      if (!PumpFill()) return false;  // the stop ends every level
    }
    // A folder without pictures, or a library of folders in folders, still lets the
    // window repaint and take the Cancel.
    if (!PumpFill()) return false;
    if (!WalkCheck(sub, visited)) return false;
  }
  return true;
}

void TIndexController::WalkTemplates(TThumbnailView* view, const std::string& folder) {
  const std::string dir = WithTrailingSlash(folder);
  TWalkViewGuard guard(view);
  for (const TFolderEntry& entry : ListFolderEntries(dir)) {
    if (entry.Folder || !MatchesMask(entry.Name, "*.ort")) continue;
    if (!guard.Alive()) return;
    if (view->PaintLockCount() == 0) view->SetPaintLockCount(3);
    const QString path = QString::fromStdString(dir + entry.Name), name = QString::fromStdString(entry.Name);
    TsdStorage storage;
    bool opened = true;
    std::string preview;
    bool hasPreview = false;
    try {
      storage.OpenFile(path.toStdString());
      if (storage.StreamExists(ProjectThumbStream)) {
        TMemoryStream stream;
        storage.ReadStream(ProjectThumbStream, stream);
        preview.assign(stream.Bytes().begin(), stream.Bytes().end());
        hasPreview = true;
      }
    } catch (const std::exception&) {
      opened = false;  // a damaged template gets the placeholder
    }
    try {
      storage.Clear();
    } catch (const std::exception&) {
    }
    if (!opened) {
      // The placeholder still names its template, so that choosing it opens the file and
      // tells what is wrong with it rather than doing nothing.
      view->AppendFile(NoImageFileName(), "none", name, path);
    } else if (hasPreview) {
      const QImage image = DecodeSmallPicture(preview);
      // A preview that does not decode is shown as the placeholder, with the
      // template's texts, rather than as an empty tile.
      if (!image.isNull()) view->AppendImage(image, "none", name, path);
      else view->AppendFile(NoImageFileName(), "none", name, path);
    }
    view->UnlockPaint();
    QCoreApplication::processEvents();
    if (Shell.Closed() || QCoreApplication::closingDown() || !guard.Alive()) return;
  }
}

// ---- the use counts ------------------------------------------------------------------------

namespace {

// Whether shapes of the class are bitmap shapes, asked of the class itself once.
bool IsBitmapShapeClass(const std::string& className) {
  static std::map<std::string, bool> known;
  const auto found = known.find(className);
  if (found != known.end()) return found->second;
  bool bitmap = false;
  try {
    bitmap = dynamic_cast<TdtpBitmapShape*>(CreateShapeOfClass(className).get()) != nullptr;
  } catch (const std::exception&) {
  }
  return known[className] = bitmap;
}

}  // namespace

void TIndexController::UpdateUseCounters() {
  TThumbnailView* strip = ImageEnMView1;
  if (!strip) return;
  // The pictures the document uses, once for all items: the photos' own, or on the
  // Masks tab the bitmap masks of their mask effects.
  const bool masks = ActiveLibrarySheet() == "sTabSheet5";
  std::vector<QString> used;
  // A picture grouped with others, at any depth, is used all the same.
  const auto collect = [&](const auto& self, const TdtpShape* shape) -> void {
    if (!shape) return;
    if (dynamic_cast<const TdtpGroupShape*>(shape)) {
      for (int i = 0; i < shape->GetShapeCount(); ++i) self(self, shape->GetShapes(i));
      return;
    }
    const auto* bitmap = dynamic_cast<const TdtpBitmapShape*>(shape);
    if (!bitmap) return;
    if (!masks) {
      used.push_back(QString::fromStdString(bitmap->Resource().Filename()));
      return;
    }
    for (int e = 0; e < bitmap->EffectCount(); ++e) {
      const auto* effect = dynamic_cast<const TdtpMaskEffect*>(bitmap->GetEffects(e));
      for (int m = 0; effect && m < effect->MaskCount(); ++m)
        if (const auto* mask = dynamic_cast<const TdtpBitmapMask*>(effect->GetMasks(m)))
          used.push_back(QString::fromStdString(mask->Image().Filename()));
    }
  };
  int searchNext = -1;
  for (int p = 0; p < Document.PageCount(); ++p) {
    const TdtpPage* page = Document.GetPages(p);
    if (page && !page->IsLoaded()) {
      // A page not read yet counts as it is stored, without being read. Its stream is
      // searched once, one page a turn of the event loop, so that an open shows its
      // first page before the search of the others' bytes.
      if (!page->StoredPictureLinks) {
        if (searchNext < 0) searchNext = p;
        continue;
      }
      for (const TStoredPictureLink& link : *page->StoredPictureLinks)
        if (masks ? link.OwnerClass == "TdtpBitmapMask" : IsBitmapShapeClass(link.OwnerClass))
          used.push_back(QString::fromStdString(link.Filename));
      continue;
    }
    for (int i = 0; page && i < page->GetShapeCount(); ++i) collect(collect, page->GetShapes(i));
  }
  for (int i = 0; i < strip->Count(); ++i) {
    // Exactly, letter case included: the file system tells such names apart.
    const QString info = strip->InfoText(i);
    const qint64 count = info.isEmpty() ? 0 : qint64(std::count(used.begin(), used.end(), info));
    strip->SetTopText(i, QString::number(count));
  }
  strip->viewport()->update();
  if (searchNext >= 0 && !FUseCountSearchQueued) {
    FUseCountSearchQueued = true;
    QTimer::singleShot(0, this, [this, searchNext] {
      FUseCountSearchQueued = false;
      if (searchNext < Document.PageCount()) Document.StoredPictureLinks(searchNext);
      UpdateUseCounters();
    });
  }
}

}  // namespace orv
