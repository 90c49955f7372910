#include "panels/picture_open_dialog.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/io/project_file.h"
#include "engine/io/raster_formats.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/strings.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/qt_file_dialogs.h"

namespace orv {

namespace {

// The pane's picture box; a larger picture is shown scaled into it.
constexpr int kViewSide = 240;

// The first bytes of a file, enough to tell a picture's format.
std::vector<uint8_t> FirstBytes(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray head = f.read(SniffBytes);
  return {head.begin(), head.end()};
}

}  // namespace

QString PictureNameFilter() {
  QStringList patterns;
  for (const std::string& ext : ImageFileExtensions()) patterns << "*" + QString::fromStdString(ext);
  // The engine's own formats (".hck"); its list of every common picture names more
  // than the codecs read, so it is the codecs' list above that stands for those.
  RegisterStandardFormats();
  for (const TRasterClassHolder& format : RasterFormats()) {
    if (format.RasterClass == &TdtpAllFormat::Class) continue;
    for (const std::string& ext : SplitString(format.Extensions, ';')) {
      const QString pattern = "*" + QString::fromStdString(ext).trimmed();
      if (pattern.size() > 2 && !patterns.contains(pattern)) patterns << pattern;
    }
  }
  return "Pictures (" + patterns.join(' ') + ")";
}

TOpenImageEnDialog::TOpenImageEnDialog(QWidget* parent) : QFileDialog(parent) {
  setObjectName("OpenImageEnDialog");
  // Qt's own dialog, whatever the platform offers: only it takes the preview pane.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  // Where photos are kept, beside the computer and home that Qt lists.
  QList<QUrl> side = sidebarUrls();
  for (const auto where : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
    const QString folder = QStandardPaths::writableLocation(where);
    const QUrl url = QUrl::fromLocalFile(folder);
    if (QFileInfo(folder).isDir() && !side.contains(url)) side << url;
  }
  setSidebarUrls(side);

  InfoPanel = new QWidget(this);
  InfoPanel->setObjectName("InfoPanel");
  auto* lines = new QVBoxLayout(InfoPanel);
  lines->setContentsMargins(6, 0, 0, 0);
  auto* picturePanel = new QFrame(InfoPanel);
  picturePanel->setObjectName("PicturePanel");
  picturePanel->setFrameShape(QFrame::StyledPanel);
  picturePanel->setFrameShadow(QFrame::Sunken);
  picturePanel->setFixedSize(kViewSide + 4, kViewSide + 4);
  auto* pictureLines = new QVBoxLayout(picturePanel);
  pictureLines->setContentsMargins(2, 2, 2, 2);
  ImageEnView = new QLabel(picturePanel);
  ImageEnView->setObjectName("ImageEnView");
  ImageEnView->setAlignment(Qt::AlignCenter);
  pictureLines->addWidget(ImageEnView);
  lines->addWidget(picturePanel);
  InfoLabel1 = new QLabel(InfoPanel);
  InfoLabel1->setObjectName("InfoLabel1");
  InfoLabel2 = new QLabel(InfoPanel);
  InfoLabel2->setObjectName("InfoLabel2");
  lines->addWidget(InfoLabel1);
  lines->addWidget(InfoLabel2);
  lines->addStretch(1);

  // Qt's own dialog lays itself out in a grid: the pane takes a column to the right
  // of everything, over all its rows.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(InfoPanel, 0, grid->columnCount(), -1, 1);
  connect(this, &QFileDialog::currentChanged, this, &TOpenImageEnDialog::SelectionChange);
}

void TOpenImageEnDialog::ClearPreview() {
  FPreview = QImage();
  ImageEnView->clear();
  InfoLabel1->clear();
  InfoLabel2->clear();
}

void TOpenImageEnDialog::ShowPreview(const QImage& picture, const QString& formatName, qint64 fileSize, int width,
                                     int height) {
  FPreview = picture;
  const QImage shown = picture.width() > kViewSide || picture.height() > kViewSide
                           ? picture.scaled(kViewSide, kViewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : picture;
  ImageEnView->setPixmap(QPixmap::fromImage(shown));
  InfoLabel1->setText(QString("%1 x %2").arg(width).arg(height));
  InfoLabel2->setText(formatName + "  " + QLocale::c().formattedDataSize(fileSize, 1, QLocale::DataSizeTraditionalFormat));
}

void TOpenImageEnDialog::SelectionChange(const QString& file) {
  ClearPreview();
  const QFileInfo info(file);
  if (!info.isFile()) return;
  // Whatever the file holds, a failure only leaves the pane empty: the user may still
  // pick it, and the command that opens it says what is wrong.
  try {
    if (IsProjectPreviewFile(file.toStdString())) {
      // The page-1 preview stored in the project (".ort", and the sister programs'
      // ".cst" and ".vlr"), shown as the JPEG it is.
      const std::unique_ptr<TBitmap32> preview = ReadProjectPreview(file.toStdString());
      if (!preview || preview->Empty()) return;
      ShowPreview(PictureToQImage(*preview), "JPEG", info.size(), preview->Width(), preview->Height());
      return;
    }
    TBitmap32 picture;
    const std::vector<uint8_t> head = FirstBytes(file);
    const TFormatMatch match = SniffImageFormat(head.data(), head.size());
    if (match.Format == ifCustom) {
      // The engine's own formats are read by the engine's filer.
      TdtpImageFiler filer;
      filer.SetFileName(file.toStdString());
      filer.LoadBitmap(&picture);
      if (picture.Empty()) return;
      ShowPreview(PictureToQImage(picture), QString::fromStdString(match.Name), info.size(), picture.Width(),
                  picture.Height());
      return;
    }
    if (match.Format == ifUnknown) return;
    // A large photo is decoded only as large as the pane shows it.
    TDecodeOptions options;
    options.TargetWidth = options.TargetHeight = kViewSide;
    const TImageInfo read = DecodeImageFile(file.toStdString(), picture, options);
    if (picture.Empty()) return;
    ShowPreview(PictureToQImage(picture), ImageFormatName(read.Format), info.size(), read.Width, read.Height);
  } catch (const Exception&) {
    ClearPreview();
  } catch (const std::exception&) {
    ClearPreview();
  }
}

std::vector<std::string> TQtPictureOpenDialog::Run(const std::string& initialFolder, bool multiple) {
  TOpenImageEnDialog dialog;
  dialog.setWindowTitle("Open");
  if (multiple) dialog.setFileMode(QFileDialog::ExistingFiles);
  QStringList filters;
  for (const TDialogFilter& f : Filters) filters << QtNameFilter(f);
  if (filters.isEmpty()) filters << PictureNameFilter();
  filters << "All files (*)";
  dialog.setNameFilters(filters);
  if (!initialFolder.empty()) dialog.setDirectory(QString::fromStdString(initialFolder));
  std::vector<std::string> files;
  if (dialog.exec() != QDialog::Accepted) return files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(file.toStdString());
  return files;
}

std::optional<std::string> TQtPictureOpenDialog::Execute(const std::string& initialFolder) {
  const std::vector<std::string> files = Run(initialFolder, false);
  if (files.empty()) return std::nullopt;
  return files.front();
}

std::vector<std::string> TQtPictureOpenDialog::ExecuteMultiple(const std::string& initialFolder) {
  return Run(initialFolder, true);
}

}  // namespace orv
