/*
 * Shows the strip's selected picture over the full screen while Ctrl and Alt are held.
 * StripKeyDown recognises the gesture and calls ShowPicture, which decodes the file, covers the
 * screen and gives the view the keyboard focus. The view then receives the key releases and passes
 * them to its window's ImageEnView1KeyUp, which empties and hides everything once the gesture has
 * ended. Both ends of the gesture are judged by HeldAfter and ExactlyCtrlAlt together.
 */
#include "app/library/slide_show.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/io/browser_preview.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"
#include "platform/imaging/orientation.h"
#include "platform/rtl/exception.h"
#include "qtbridge/qt_clipboard.h"

namespace orv {

QImage LoadPreviewPicture(const QString& fileName, int targetWidth, int targetHeight) {
  if (fileName.isEmpty()) return {};
  try {
    const std::string path = fileName.toStdString();
    TDecodeOptions options;
    options.TargetWidth = targetWidth;
    options.TargetHeight = targetHeight;
    TBitmap32 picture;
    DecodeImageFile(path, picture, options);
    // Orientation 1 is upright, so a picture whose EXIF data cannot be read is still shown, just
    // not turned; the inner try keeps that failure from discarding the decoded picture.
    int orientation = 1;
    try {
      orientation = ReadExifOrientation(path);
    } catch (const Exception&) {
    }
    OrientBitmap(picture, orientation);
    return PictureToQImage(picture);
  } catch (const Exception&) {
    return {};
  }
}

// ---- the view ---------------------------------------------------------------------------

TSlideShowView::TSlideShowView(QWidget* parent) : QWidget(parent) {
  setObjectName("ImageEnView1");
  setFocusPolicy(Qt::StrongFocus);
  // Tells Qt not to erase the background, which holds because paintEvent fills the whole rectangle
  // with black before anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSlideShowView::SetPicture(const QImage& picture) {
  FPicture = picture;
  update();
}

QRect TSlideShowView::PictureRect() const {
  if (FPicture.isNull()) return {};
  const TPoint size = FittedSize(FPicture.width(), FPicture.height(), width(), height());
  return QRect((width() - size.X) / 2, (height() - size.Y) / 2, size.X, size.Y);
}

void TSlideShowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (FPicture.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(PictureRect(), FPicture);
}

void TSlideShowView::keyReleaseEvent(QKeyEvent* event) {
  // In a window of another type the key is left to the ordinary handling.
  if (auto* form = qobject_cast<TfrmSlideShow*>(window())) {
    form->ImageEnView1KeyUp(event->key(), event->modifiers());
    return;
  }
  QWidget::keyReleaseEvent(event);
}

// ---- the window ---------------------------------------------------------------------------

TfrmSlideShow::TfrmSlideShow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("frmSlideShow");
  setWindowTitle("SlideShow");
  resize(636, 433);
  ImageEnView1 = new TSlideShowView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ImageEnView1);
  ImageEnView1->hide();
}

bool TfrmSlideShow::ExactlyCtrlAlt(Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers relevant =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return relevant == (Qt::ControlModifier | Qt::AltModifier);
}

// With Ctrl down, a press of Alt may arrive with Ctrl alone reported; adding Alt's own bit gives
// Ctrl + Alt. When Alt is released and still reported, its bit is taken away and Ctrl remains.
// Other keys leave the modifiers as reported.
Qt::KeyboardModifiers TfrmSlideShow::HeldAfter(int key, Qt::KeyboardModifiers modifiers, bool pressed) {
  Qt::KeyboardModifier own = Qt::NoModifier;
  switch (key) {
    case Qt::Key_Control: own = Qt::ControlModifier; break;
    case Qt::Key_Alt: own = Qt::AltModifier; break;
    case Qt::Key_Shift: own = Qt::ShiftModifier; break;
    case Qt::Key_Meta: own = Qt::MetaModifier; break;
    default: return modifiers;
  }
  return pressed ? (modifiers | own) : (modifiers & ~Qt::KeyboardModifiers(own));
}

bool TfrmSlideShow::StripKeyDown(int key, Qt::KeyboardModifiers modifiers, const QStringList& files, int selected) {
  if (!ExactlyCtrlAlt(HeldAfter(key, modifiers, true))) return false;
  ShowPicture(selected >= 0 && selected < files.size() ? files[selected] : QString());
  return true;
}

void TfrmSlideShow::ShowPicture(const QString& fileName) {
  ImageEnView1->show();
  // Changing the flags of a visible window hides it, so they are set before showFullScreen brings
  // it up.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) setGeometry(screen->geometry());
  ImageEnView1->SetPicture(LoadPreviewPicture(fileName, RequestedSize, RequestedSize));
  showFullScreen();
  raise();
  activateWindow();
  // Without the focus the view would miss the key release that ends the preview.
  ImageEnView1->setFocus();
}

void TfrmSlideShow::ImageEnView1KeyUp(int key, Qt::KeyboardModifiers modifiers) {
  // Letting go of an ordinary key while Ctrl and Alt are still down keeps the picture up; letting
  // go of Ctrl or Alt ends it.
  if (ExactlyCtrlAlt(HeldAfter(key, modifiers, false))) return;
  ImageEnView1->Clear();
  hide();
}

}  // namespace orv
