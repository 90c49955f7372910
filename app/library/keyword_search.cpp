// The photo browser's keyword search: the folders below the tree's root or its chosen
// folder, each searched file by file through the image index, so that an indexed,
// unchanged picture is matched by its stored keywords without being opened, and a new
// or changed one is indexed on the way.
#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeView>

#include <cmath>

#include "app/index/index_controller.h"
#include "app/index/small_picture.h"
#include "app/io/image_index.h"
#include "app/io/keyword_search.h"
#include "app/library/library_controller.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

namespace {

// The keywords of a file the index did not read (old mode, or no index): its IPTC and
// EXIF Windows keywords, nothing for a file that cannot be read.
std::string FileKeywords(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return ReadIndexMetadata(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())).Keywords;
}

}  // namespace

void TLibraryController::sBitBtn1Click(bool all) {
  Index.FStopFill = true;
  const QString text = sEdit1->text();
  // Nothing to search shows no bar, which would stand empty; the browser's search shows
  // its progress on the status bar's.
  if (text.trimmed().isEmpty()) return;
  if (!BrowserMode()) spgbimage1->show();
  Index.FStopFill = false;
  const QCursor cursor = ImageEnMView1->cursor();
  ImageEnMView1->setCursor(Qt::WaitCursor);
  QProgressBar* sProgressBar1 = Shell.StatusProgress();
  QProgressBar* bar = BrowserMode() ? sProgressBar1 : spgbimage1;
  const int barMaximum = sProgressBar1->maximum();
  const QString start = all ? TreeRoot() : SelectedTreeFolder();
  if (!start.isEmpty()) {
    // Each folder is walked once, so a link back up the tree ends.
    TVisitedFolders visited;
    const std::vector<std::string> folders =
        CollectSearchFolders(start.toStdString(), visited, [this] { return Index.PumpFill(); });
    const std::vector<std::string> words = SplitSearchWords(text.toStdString());
    ImageEnMView1->Clear();
    FSearchShown = true;
    ImageEnMView1->LockPaint();
    bar->setRange(0, int(folders.size()));
    for (size_t i = 0; i < folders.size(); ++i) {
      if (!Index.PumpFill()) break;
      SearchFolder(folders[i], !all, words);
      if (Index.FStopFill) break;
      bar->setValue(int(i));
    }
  }
  bar->reset();
  if (!BrowserMode()) spgbimage1->hide();
  ImageEnMView1->SetPaintLockCount(0);
  ImageEnMView1->setCursor(cursor);
  if (ImageEnMView1->Count() > 0) ImageEnMView1->SetSelectedIndex(0);
  sProgressBar1->setMaximum(barMaximum);
  Index.FStopFill = true;
}

void TLibraryController::SearchFolder(const std::string& folder, bool current, const std::vector<std::string>& words) {
  const std::string dir = WithTrailingSlash(folder);
  std::vector<TFolderEntry> pictures;
  for (TFolderEntry& entry : ListFolderEntries(dir))
    if (!entry.Folder && IsIndexablePicture(entry.Name)) pictures.push_back(std::move(entry));
  // A single folder of "Current Folder" shows its progress by tens of pictures.
  const bool byTens = current && spgbimage1->maximum() == 1;
  if (byTens) spgbimage1->setRange(0, std::max(1, int(std::lround(double(pictures.size()) / 10.0))));
  if (Index.dbDatabase) Index.dbDatabase->BeginWalk();
  TIndexBatch steps(Index.dbDatabase.get(), dir, std::move(pictures));
  int added = 0;
  for (size_t i = 0; i < steps.Count(); ++i) {
    if (!Index.PumpFill()) return;  // stopped: no use counts, the label as it is
    const TFolderEntry& entry = steps.File(i);
    const QString path = QString::fromStdString(dir + entry.Name), name = QString::fromStdString(entry.Name);
    const TIndexedFile indexed = steps.Step(i);
    const std::string keywords = indexed.Unchanged || indexed.Written ? indexed.Keywords : FileKeywords(path);
    if (byTens && i % 10 == 9) spgbimage1->setValue(spgbimage1->value() + 1);
    if (!MatchesSearchWords(words, keywords, entry.Name)) continue;
    const QImage stored = indexed.Known && !indexed.Thumb.empty() ? DecodeSmallPicture(indexed.Thumb) : QImage();
    if (!stored.isNull()) ImageEnMView1->AppendImage(stored, "0", name, path);
    else ImageEnMView1->AppendFile(path, "0", name, path);
    // The strip shows what it has every hundred finds.
    if (++added % 100 == 0) {
      ImageEnMView1->UnlockPaint();
      ImageEnMView1->LockPaint();
    }
  }
  if (!Index.PumpFill()) return;
  LabelDir->clear();
  Index.UpdateUseCounters();
}

}  // namespace orv
