/*
 * Runs a modal dialog that renders one page at full size, encodes it as a scaled JPEG and shows
 * that JPEG decoded again. RenderPage fills FFull; UpdatePreview derives FPreviewFile and FPreview
 * from it, and runs again for each change of size or quality. Saving writes FPreviewFile without
 * encoding anew. FUpdating keeps values set by code from setting off the handlers meant for the
 * user. Undo is off from the first showing until FormCloseQuery, which also stores the last values
 * in the settings.
 */
#include "app/output/web_export.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/common/message_dialog.h"
#include "app/common/qt_helpers.h"
#include "app/io/export_size.h"
#include "app/io/web_preview.h"
#include "app/output/export_controller.h"
#include "app/output/image_export.h"
#include "engine/page.h"
#include "panels/form_rows.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "qtbridge/soft_shadow.h"

namespace orv {

namespace {

constexpr int PreviewMargin = 24;  // room for the shadow around the picture

// The preview on the window's colour with its soft shadow, at 100 %.
class TPreviewPane : public QWidget {
public:
  // Holds a reference, not a copy: the dialog changes its FPreview in place and then calls
  // PictureChanged, without which size and shadow would stay those of the old picture.
  TPreviewPane(const TBitmap32& picture, QWidget* parent) : QWidget(parent), FPicture(picture) {}
  void PictureChanged() {
    // The scroll area takes its range from this fixed size: a 400 x 300 picture makes a pane of
    // 463 x 363.
    setFixedSize(FPicture.Width() + 2 * PreviewMargin + 15, FPicture.Height() + 2 * PreviewMargin + 15);
    // The blurred shadow is made again only for a new size, not at every paint of a
    // scrolled page-sized preview.
    if (FShadow.isNull() || FShadowSize != QSize(FPicture.Width(), FPicture.Height())) {
      FShadowSize = QSize(FPicture.Width(), FPicture.Height());
      FShadow = SoftShadowImage(Qt::black, FShadowSize.width(), FShadowSize.height());
    }
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (FPicture.Empty()) return;
    if (!FShadow.isNull()) painter.drawImage(PreviewMargin - SoftShadowOffset, PreviewMargin - SoftShadowOffset, FShadow);
    // The QImage borrows the bitmap's pixels without copying, so it must not outlive this paint.
    // Format_RGB32 ignores the alpha byte.
    const QImage image(reinterpret_cast<const uchar*>(FPicture.Bits()), FPicture.Width(), FPicture.Height(),
                       int(FPicture.Width() * sizeof(TColor32)), QImage::Format_RGB32);
    painter.drawImage(PreviewMargin, PreviewMargin, image);
  }

private:
  const TBitmap32& FPicture;
  QImage FShadow;
  QSize FShadowSize;
};

}  // namespace

// The order matters: the controls must exist and have their object names before Translate runs,
// and FormCreate must come last because it reads the label texts that Translate leaves.
TfrmExport::TfrmExport(TExportController& main, QWidget* parent) : QDialog(parent), FMain(main) {
  setObjectName("frmExport");
  setWindowTitle("Save for Web");
  auto* row = new QHBoxLayout(this);
  BuildPreviewPane(row);

  auto* side = new QWidget(this);
  side->setObjectName("sPanel1");
  side->setFixedWidth(230);
  const TFormRows rows(side, new QVBoxLayout(side));
  BuildSizeRows(rows);
  BuildQualityRows(rows);
  BuildPageButtons(rows);
  rows.Lines()->addStretch(1);
  BuildSaveButtons(rows);
  row->addWidget(side);

  FMain.LanguageManager.Translate(this, "exportweb");
  FormCreate();
}

// The preview of the page as it will be saved, scrolled when it is bigger than the room.
void TfrmExport::BuildPreviewPane(QHBoxLayout* row) {
  sPanel2 = new QScrollArea(this);
  sPanel2->setObjectName("sPanel2");
  sPanel2->setAlignment(Qt::AlignCenter);
  sPanel2->setBackgroundRole(QPalette::Window);
  // The pane is bound to FPreview, which is still empty here; until the first rendering it paints
  // only its ground.
  auto* pane = new TPreviewPane(FPreview, sPanel2);
  impreview2 = pane;
  // On the skin's colour as the welcome dialog sampled it, where it has.
  if (FMain.Shell.SkinBackgroundColor().isValid()) {
    QPalette ground = pane->palette();
    ground.setColor(QPalette::Window, FMain.Shell.SkinBackgroundColor());
    pane->setPalette(ground);
  }
  impreview2->setObjectName("impreview2");
  sPanel2->setWidget(impreview2);
  row->addWidget(sPanel2, 1);
}

// The width and height of the saved picture.
void TfrmExport::BuildSizeRows(const TFormRows& rows) {
  auto* sizes = new QGridLayout;
  sizes->addWidget(rows.Label("sLabel1", "Width"), 0, 0);
  sdwidth = rows.Make<QSpinBox>("sdwidth");
  sdwidth->setSingleStep(10);
  // FormCreate relies on this minimum when it sets the maximum, so that a tiny page cannot turn
  // the range round.
  sdwidth->setMinimum(60);
  sizes->addWidget(sdwidth, 0, 1);
  sizes->addWidget(rows.Label("sLabel2", "Height"), 1, 0);
  sdheight = rows.Make<QSpinBox>("sdheight");
  sdheight->setSingleStep(10);
  sdheight->setMinimum(40);
  sizes->addWidget(sdheight, 1, 1);
  rows.Lines()->addLayout(sizes);
  // Connected before the first values are set, so FormCreate has to hold FUpdating while it sets
  // them.
  connect(sdwidth, &QSpinBox::valueChanged, this, &TfrmExport::sdWidthChange);
  connect(sdheight, &QSpinBox::valueChanged, this, &TfrmExport::sdHeightChange);
}

// The JPEG quality, and the sizes of the picture and of its file.
void TfrmExport::BuildQualityRows(const TFormRows& rows) {
  rows.Add(rows.Label("sLabel3", "Quality"));
  squ1 = new QSlider(Qt::Horizontal, rows.Owner());
  squ1->setObjectName("squ1");
  squ1->setRange(0, 100);
  squ1->setSingleStep(10);
  squ1->setPageStep(10);
  squ1->setTickInterval(10);
  squ1->setTickPosition(QSlider::TicksBelow);
  squal1 = rows.Row({}, squ1, {"squal1", ""}).Unit;
  squal1->setMinimumWidth(40);
  sLSize1 = rows.Add(rows.Label("sLSize1", "Current Size :"));
  sroz1 = rows.Add(rows.Label("sroz1", "File Size :"));
  // A QSlider tracks by default, so the picture is encoded again at each step of a drag, not just
  // on release.
  connect(squ1, &QSlider::valueChanged, this, &TfrmExport::squ1Change);
}

// Front and Back through the pages, the number of the one shown between them.
void TfrmExport::BuildPageButtons(const TFormRows& rows) {
  auto* pages = new QHBoxLayout;
  PriorPageButton = rows.Button("sSpeedButton1", "Front");
  PriorPageButton->setToolTip("Go to previous page");
  PageNumberLabel = rows.Label("sLabelFx1", "1");
  PageNumberLabel->setAlignment(Qt::AlignCenter);
  NextPageButton = rows.Button("sSpeedButton2", "Back");
  NextPageButton->setToolTip("Go to next page");
  pages->addWidget(PriorPageButton);
  pages->addWidget(PageNumberLabel, 1);
  pages->addWidget(NextPageButton);
  rows.AddLine(pages);
  connect(PriorPageButton, &QPushButton::clicked, this, &TfrmExport::sSpeedButton1Click);
  connect(NextPageButton, &QPushButton::clicked, this, &TfrmExport::sSpeedButton2Click);
}

void TfrmExport::BuildSaveButtons(const TFormRows& rows) {
  SaveButton = rows.Add(rows.Button("sBitBtn1", "Save"));
  CloseButton = rows.Add(rows.Button("sBitBtn2", "Close"));
  connect(SaveButton, &QPushButton::clicked, this, &TfrmExport::sBitBtn1Click);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Covers a dialog destroyed without passing through done; after done it does nothing. The spin
// boxes and the slider can still be read here, as QWidget deletes its children only after this
// body.
TfrmExport::~TfrmExport() { FormCloseQuery(); }

void TfrmExport::FormCreate() {
  FUpdating = true;
  TdtpDocument& doc = FMain.Document;
  // With no current page the index may be negative; the dialog then starts at the first page.
  FPageIndex = std::max(0, doc.CurrentPageIndex());
  ShowPageButtons();
  if (TdtpPage* page = doc.GetPages(FPageIndex)) {
    const int32_t w = ExportPixels(page->PageWidth(), WorkingDpi), h = ExportPixels(page->PageHeight(), WorkingDpi);
    // The maximum goes before the value, because a spin box clamps what it is given to its present
    // range.
    sdwidth->setMaximum(std::max(w, sdwidth->minimum()));
    // A side of 1000 pixels or more starts at half: 2480 gives 1240, while 999 stays 999. The two
    // sides are judged separately, so the proportions may be off until RenderPage derives the
    // height from the width.
    sdwidth->setValue(w < 1000 ? w : w / 2);
    sdheight->setMaximum(std::max(h, sdheight->minimum()));
    sdheight->setValue(h < 1000 ? h : h / 2);
  }
  squ1->setValue(std::clamp(FMain.Settings().ResizeQuality, 0, 100));
  squal1->clear();
  // The label texts, translated by now, are kept as prefixes; later updates append the figures to
  // them instead of to their own earlier output.
  FFileSizePrefix = sroz1->text();
  FCurrentSizePrefix = sLSize1->text();
  FUpdating = false;
}

void TfrmExport::ShowPageButtons() {
  PageNumberLabel->setText(QString::number(FPageIndex + 1));
  PriorPageButton->setEnabled(FPageIndex > 0);
  NextPageButton->setEnabled(FPageIndex < FMain.Document.PageCount() - 1);
}

void TfrmExport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can get several show events. Only the first may turn undo off and render, so that
  // DisableUndo is matched by exactly one EnableUndo.
  if (FUndoOff || FClosed) return;
  FMain.Document.DisableUndo();
  FUndoOff = true;
  RenderPage();
}

// Needed whenever FPageIndex changes; changes of size or quality reuse FFull and call
// UpdatePreview alone.
void TfrmExport::RenderPage() {
  TdtpPage* page = FMain.Document.GetPages(FPageIndex);
  if (!page) return;
  const int32_t w = ExportPixels(page->PageWidth(), WorkingDpi), h = ExportPixels(page->PageHeight(), WorkingDpi);
  {
    TWaitCursor hourglass;
    RenderPageOpaque(*page, FFull, w, h);
  }
  // Shows the full size at first; UpdatePreview replaces it with the scaled one.
  sLSize1->setText(FCurrentSizePrefix + " " + QString::number(w) + " x " + QString::number(h));
  FSourceWidth = w;
  FSourceHeight = h;
  // The earlier value is put back rather than false, so a caller that already holds the flag keeps
  // it.
  const bool updating = FUpdating;
  FUpdating = true;
  // The width survives a change of page and the height follows the new page's proportions: width
  // 600 on a 3000 x 2000 page gives 400.
  sdheight->setValue(int(std::nearbyint(double(sdwidth->value()) * FSourceHeight / FSourceWidth)));
  squal1->setText(QString::number(squ1->value()) + "%");
  UpdatePreview();
  FUpdating = updating;
}

void TfrmExport::UpdatePreview() {
  if (FFull.Empty()) return;
  {
    TWaitCursor hourglass;
    // Each encoding starts from FFull, never from the last preview, so JPEG losses do not add up
    // as the user tries out values.
    const std::vector<uint8_t> bytes = EncodeWebPreview(FFull, sdwidth->value(), sdheight->value(), squ1->value());
    FPreviewFile = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    sroz1->setText(FFileSizePrefix + " " + QString::fromStdString(FormatFileSize(int64_t(bytes.size()))));
    // Decoding the bytes just made is what lets the user see the compression; PictureChanged must
    // wait for it, as it reads the new size from FPreview.
    DecodeImage(bytes, FPreview);
  }
  // The cast holds because BuildPreviewPane made impreview2 as a TPreviewPane.
  static_cast<TPreviewPane*>(impreview2)->PictureChanged();
  sLSize1->setText(FCurrentSizePrefix + " " + QString::number(FPreview.Width()) + " x " +
                   QString::number(FPreview.Height()));
}

// Keeps the proportions of the full rendering, whichever box the user changed. For a 1200 x 800
// source, width 301 gives 200.67, so height 201. Without FUpdating that height would answer with
// width 301.5, rounded to 302, altering what the user typed and encoding more than once.
void TfrmExport::SizeChanged(bool fromWidth) {
  if (FUpdating || FSourceWidth <= 0 || FSourceHeight <= 0) return;
  FUpdating = true;
  if (fromWidth)
    sdheight->setValue(int(std::nearbyint(double(sdwidth->value()) * FSourceHeight / FSourceWidth)));
  else
    sdwidth->setValue(int(std::nearbyint(double(sdheight->value()) * FSourceWidth / FSourceHeight)));
  UpdatePreview();
  FUpdating = false;
}

void TfrmExport::sdWidthChange() { SizeChanged(true); }
void TfrmExport::sdHeightChange() { SizeChanged(false); }

void TfrmExport::squ1Change() {
  // RenderPage and FormCreate set the label and the preview themselves.
  if (FUpdating) return;
  UpdatePreview();
  squal1->setText(QString::number(squ1->value()) + "%");
}

// Moves only the dialog's own index; the document's current page stays where it was.
void TfrmExport::sSpeedButton1Click() {
  if (FPageIndex <= 0) return;
  --FPageIndex;
  ShowPageButtons();
  RenderPage();
}

void TfrmExport::sSpeedButton2Click() {
  if (FPageIndex >= FMain.Document.PageCount() - 1) return;
  ++FPageIndex;
  ShowPageButtons();
  RenderPage();
}

void TfrmExport::sBitBtn1Click() {
  // Empty until a page has been rendered, and again after closing.
  if (FPreviewFile.isEmpty()) return;
  const std::unique_ptr<ISaveDialog> dialog = PictureDialogs().CreateSaveDialog();
  if (!dialog) return;
  TSaveDialogOptions options;
  options.Caption = windowTitle().toStdString();
  options.Filters = {{"JPEG Bitmap (JPG)", {"*.jpg"}}};
  options.DefaultExtension = ".jpg";
  options.Folder = FMain.Folders.DocumentsFolder.toStdString();
  options.OverwritePrompt = true;
  const std::optional<TSaveDialogResult> chosen = dialog->Execute(options);
  if (!chosen) return;
  QString failure;
  {
    TWaitCursor hourglass;
    // The chosen folder is remembered even when the write then fails.
    FMain.Folders.DocumentsFolder = QFileInfo(QString::fromStdString(chosen->FileName)).absolutePath();
    // The bytes the preview was decoded from: the file is what the user looked at, and
    // its size is the one shown.
    try {
      SaveBytesToFileSafely(chosen->FileName, reinterpret_cast<const uint8_t*>(FPreviewFile.constData()),
                            size_t(FPreviewFile.size()));
    } catch (const Exception& e) {
      // The message is only kept here and shown after the block, when the wait cursor is gone and
      // the user can answer the box.
      failure = QString::fromStdString(e.Message());
    }
  }
  if (!failure.isEmpty()) MessageDlgLang("save file error !!!\n\n" + failure, mtError, mbOK, 0, FMain.WarningRow());
}

// Accepting, rejecting and closing the window all come through here in QDialog, so the cleanup
// does not depend on which way the user leaves.
void TfrmExport::done(int result) {
  FormCloseQuery();
  QDialog::done(result);
}

// Runs once, from done or the destructor, whichever is first. FClosed also stops a later show
// event from turning undo off again.
void TfrmExport::FormCloseQuery() {
  if (FClosed) return;
  FClosed = true;
  FFull.Delete();
  FPreview.Delete();
  FPreviewFile.clear();
  // Undo is turned on only if showEvent turned it off; a dialog that was never shown leaves the
  // document alone.
  if (FUndoOff) FMain.Document.EnableUndo();
  FUndoOff = false;
  TProgramSettings& settings = FMain.Settings();
  // Stored however the dialog ends, even when nothing was saved. Of the three, FormCreate reads
  // back only the quality; the size starts from the page each time.
  settings.ResizeWidth = sdwidth->value();
  settings.ResizeHeight = sdheight->value();
  settings.ResizeQuality = squ1->value();
}

// The form lives on the stack, and exec returns only once it is closed, so its destructor has run
// before the caller goes on. It has no parent, hence the explicit application modality.
void ShowFormLikeMain(TExportController& main) {
  TfrmExport form(main);
  form.setWindowModality(Qt::ApplicationModal);
  form.setGeometry(main.Window().geometry());
  form.setWindowState(main.Window().windowState());
  form.exec();
}

}  // namespace orv
