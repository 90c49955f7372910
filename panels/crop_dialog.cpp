/*
 * Lets the user drag a crop rectangle over a scaled picture, and supplies the application's
 * picture dialogs. TCropView keeps the band in picture pixels and converts through Zoom for
 * drawing and hit tests, so resizing the view leaves the band as it is. A press stores the grabbed
 * edges and the band, each move rebuilds the band from those, and OnResizing may adjust it before
 * it is shown. TfrmCropBitmap puts the view in a dialog and passes the view's callbacks on to its
 * own.
 */
#include "panels/crop_dialog.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gfx/resampler.h"
#include "platform/gfx/transfer.h"
#include "platform/rtl/exception.h"
#include "panels/picture_open_dialog.h"
#include "qtbridge/qt_file_dialogs.h"

namespace orv {

namespace {

constexpr double kGrabPixels = 6;  // how near an edge a press grabs it
// Leaves at least 15% of the view free on every side, so an edge at the picture's border can still
// be dragged outwards.
constexpr double kPictureShare = 0.7;

}  // namespace

// ---- TCropView ----------------------------------------------------------------------

TCropView::TCropView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(false);
  setMinimumSize(100, 100);
}

void TCropView::SetPicture(const TBitmap32& picture) {
  FPicture.Assign(picture);
  Rescale();
  update();
}

// The tighter side decides: a 1200 x 400 picture in a 600 x 400 view gets 0.7 * min(0.5, 1) =
// 0.35. An empty picture gets 1, which avoids dividing by its sizes.
double TCropView::Zoom() const {
  if (FPicture.Empty()) return 1;
  return kPictureShare * std::min(double(width()) / FPicture.Width(), double(height()) / FPicture.Height());
}

// Centres the picture. At zoom 0.35 a 1200 x 400 picture measures 420 x 140, so in a 600 x 400
// view its corner lies at (90, 130).
QPointF TCropView::PictureToView(double x, double y) const {
  const double z = Zoom();
  return {(width() - FPicture.Width() * z) / 2 + x * z, (height() - FPicture.Height() * z) / 2 + y * z};
}

// Inverse of PictureToView: with the same sizes, (300, 200) goes back to (600, 200).
QPointF TCropView::ViewToPicture(QPointF p) const {
  const double z = Zoom();
  return {(p.x() - (width() - FPicture.Width() * z) / 2) / z, (p.y() - (height() - FPicture.Height() * z) / 2) / z};
}

QRectF TCropView::BandInView() const {
  return {PictureToView(FBand.Left, FBand.Top), PictureToView(FBand.Right, FBand.Bottom)};
}

// Keeps a scaled copy, so that the repaints of a drag need not filter the full picture again. It
// must run whenever the picture or the view's size changes.
void TCropView::Rescale() {
  if (FPicture.Empty() || width() <= 0 || height() <= 0) {
    FScaled.SetSize(0, 0);
    return;
  }
  const double z = Zoom();
  // A very flat picture could round to nothing: 10000 x 10 in a view 664 wide has height 10 *
  // 0.0465, which rounds to 0 and is raised to 1.
  const int32_t w = std::max(1, int32_t(std::lround(FPicture.Width() * z)));
  const int32_t h = std::max(1, int32_t(std::lround(FPicture.Height() * z)));
  FScaled.SetSize(w, h);
  StretchTransferBitmap(FScaled, FScaled.BoundsRect(), FScaled.BoundsRect(), FPicture, FPicture.BoundsRect(),
                        TLinearResampler(), dmOpaque);
}

void TCropView::resizeEvent(QResizeEvent*) { Rescale(); }

void TCropView::paintEvent(QPaintEvent*) {
  TBitmap32 buffer(std::max(1, width()), std::max(1, height()));
  buffer.Clear(0xFF808080);
  if (!FScaled.Empty()) {
    const QPointF at = PictureToView(0, 0);
    const int32_t x = int32_t(std::lround(at.x())), y = int32_t(std::lround(at.y()));
    // Source and target have the same size, so the nearest sampler copies pixels one to one;
    // blending lets the grey show through transparent parts.
    StretchTransferBitmap(buffer, {x, y, x + FScaled.Width(), y + FScaled.Height()}, buffer.BoundsRect(), FScaled,
                          FScaled.BoundsRect(), TNearestResampler(), dmBlend);
  }
  const QRectF band = BandInView();
  // The overlay gets the band in view pixels and paints before the outline and handles, so that
  // these stay on top.
  if (OnPaintOverlay)
    OnPaintOverlay(buffer, {float(band.left()), float(band.top()), float(band.right()), float(band.bottom())});
  QPainter painter(this);
  // The image uses the buffer's pixels without copying them, so buffer must live until drawImage
  // is done.
  const QImage image(reinterpret_cast<const uchar*>(buffer.Bits()), buffer.Width(), buffer.Height(),
                     buffer.Width() * 4, QImage::Format_ARGB32);
  painter.drawImage(0, 0, image);
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.drawRect(band);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  for (double fx : {0.0, 0.5, 1.0})
    for (double fy : {0.0, 0.5, 1.0}) {
      if (fx == 0.5 && fy == 0.5) continue;
      const QPointF c(band.left() + band.width() * fx, band.top() + band.height() * fy);
      painter.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
    }
}

// Returns a sum of bits: 1 left, 2 top, 4 right, 8 bottom, so the top left corner of a large band
// gives 3. A point inside but away from the edges gives 15, which moves the whole band, and 0
// means nothing was grabbed.
int TCropView::GrabAt(QPointF p) const {
  const QRectF b = BandInView();
  const QRectF near = b.adjusted(-kGrabPixels, -kGrabPixels, kGrabPixels, kGrabPixels);
  if (!near.contains(p)) return 0;
  int edges = 0;
  if (std::abs(p.x() - b.left()) <= kGrabPixels) edges |= 1;
  if (std::abs(p.y() - b.top()) <= kGrabPixels) edges |= 2;
  if (std::abs(p.x() - b.right()) <= kGrabPixels) edges |= 4;
  if (std::abs(p.y() - b.bottom()) <= kGrabPixels) edges |= 8;
  return edges ? edges : 15;
}

void TCropView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  FGrab = GrabAt(event->position());
  FPressAt = event->position();
  FPressBand = FBand;
}

void TCropView::mouseMoveEvent(QMouseEvent* event) {
  if (!FGrab || !(event->buttons() & Qt::LeftButton)) return;
  const double z = Zoom();
  // View pixels become picture pixels: 35 at zoom 0.35 move an edge by 100.
  const float dx = float((event->position().x() - FPressAt.x()) / z);
  const float dy = float((event->position().y() - FPressAt.y()) / z);
  TFloatRect now = FPressBand;
  if (FGrab == 15) {
    now = {now.Left + dx, now.Top + dy, now.Right + dx, now.Bottom + dy};
  } else {
    if (FGrab & 1) now.Left += dx;
    if (FGrab & 2) now.Top += dy;
    if (FGrab & 4) now.Right += dx;
    if (FGrab & 8) now.Bottom += dy;
  }
  // The rule sees the band as it was at the press, so that the proportions it keeps
  // do not drift over many small steps.
  if (OnResizing) OnResizing(FPressBand, now);
  FBand = now;
  update();
}

void TCropView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FGrab = 0;
}

// ---- TfrmCropBitmap -------------------------------------------------------------------

TfrmCropBitmap::TfrmCropBitmap(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Select Crop Area");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FView = new TCropView(this);
  layout->addWidget(FView, 1);
  auto* buttons = new QWidget(this);
  buttons->setFixedHeight(72);
  auto* row = new QHBoxLayout(buttons);
  FReplace = new QPushButton("Replace Image", buttons);
  FReplace->hide();
  FOk = new QPushButton("OK", buttons);
  row->addWidget(FReplace);
  row->addStretch(1);
  row->addWidget(FOk);
  row->addStretch(1);
  layout->addWidget(buttons);
  setFixedSize(664, 477);
  // OK accepts and makes Execute return true; closing the window rejects.
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(FReplace, &QPushButton::clicked, this, &TfrmCropBitmap::ReplaceClicked);
}

void TfrmCropBitmap::SetCaption(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }
void TfrmCropBitmap::SetOkCaption(const std::string& text) { FOk->setText(QString::fromStdString(text)); }
void TfrmCropBitmap::SetReplaceCaption(const std::string& text) { FReplace->setText(QString::fromStdString(text)); }
void TfrmCropBitmap::SetReplaceVisible(bool visible) { FReplace->setVisible(visible); }

void TfrmCropBitmap::SetImage(const TBitmap32& picture, const TFloatRect& location) {
  // The wrappers look up the dialog's handlers at each call, so these may also be set after
  // SetImage.
  FView->OnPaintOverlay = [this](TBitmap32& buffer, const TFloatRect& band) {
    if (OnPaintOverlay) OnPaintOverlay(buffer, band);
  };
  FView->OnResizing = [this](const TFloatRect& old, TFloatRect& now) {
    if (OnResizing) OnResizing(old, now);
  };
  FView->SetPicture(picture);
  FView->SetBand(location);
}

bool TfrmCropBitmap::Execute() { return exec() == QDialog::Accepted; }

void TfrmCropBitmap::ReplaceClicked() {
  if (!OnReplaceImage) return;
  // An exception must not cross Qt's event loop: the user reads it, the shape keeps
  // what it had.
  try {
    OnReplaceImage();
  } catch (const Exception& e) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.Message()));
  }
}

// ---- the factory ------------------------------------------------------------------------

TQtPictureDialogs::TQtPictureDialogs() { SetPictureDialogs(this); }
// Withdraws the pointer the constructor registered, so that it does not outlast the factory.
TQtPictureDialogs::~TQtPictureDialogs() { SetPictureDialogs(nullptr); }

std::unique_ptr<IPictureOpenDialog> TQtPictureDialogs::CreatePictureOpenDialog() {
  return std::make_unique<TQtPictureOpenDialog>();
}

// The dialog has no parent, so the returned pointer alone owns it.
std::unique_ptr<ICropDialog> TQtPictureDialogs::CreateCropDialog() { return std::make_unique<TfrmCropBitmap>(); }

std::unique_ptr<ISaveDialog> TQtPictureDialogs::CreateSaveDialog() { return std::make_unique<TQtSaveDialog>(); }

std::unique_ptr<IFolderDialog> TQtPictureDialogs::CreateFolderDialog() { return std::make_unique<TQtFolderDialog>(); }

std::unique_ptr<IPrintDialog> TQtPictureDialogs::CreatePrintDialog() { return std::make_unique<TQtPrintDialog>(); }

std::unique_ptr<IPageSetupDialog> TQtPictureDialogs::CreatePageSetupDialog() {
  return std::make_unique<TQtPageSetupDialog>();
}

}  // namespace orv
