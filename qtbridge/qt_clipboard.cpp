/*
 * Carries text and pictures between the engine and the clipboard that QGuiApplication holds, so
 * the application object must exist before a method of the class runs. Pictures pass through the
 * two converters, which copy the pixels, so neither side keeps a pointer into the other's memory.
 * The class holds no state of its own: each call asks Qt afresh.
 */
#include "qtbridge/qt_clipboard.h"

#include <cstring>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/rtl/exception.h"

namespace orv {

QImage PictureToQImage(const TBitmap32& picture) {
  if (picture.Empty()) return QImage();
  QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
  if (image.isNull()) return image;  // Qt could not allocate it
  const size_t rowBytes = size_t(picture.Width()) * sizeof(TColor32);
  // Row by row through ScanLine, so neither side's row stride is assumed.
  for (int32_t y = 0; y < picture.Height(); ++y) std::memcpy(image.scanLine(y), picture.ScanLine(y), rowBytes);
  return image;
}

bool QImageToPicture(const QImage& image, TBitmap32& out) {
  if (image.isNull()) return false;
  // Converting un-premultiplies and expands every other layout to the one TColor32 uses.
  const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  if (argb.isNull()) return false;
  try {
    out.SetSize(argb.width(), argb.height());  // leaves out as it was when it raises
  } catch (const Exception&) {
    return false;  // larger than a bitmap may be
  }
  const size_t rowBytes = size_t(argb.width()) * sizeof(TColor32);
  for (int32_t y = 0; y < argb.height(); ++y) std::memcpy(out.ScanLine(y), argb.constScanLine(y), rowBytes);
  return true;
}

bool TQtClipboard::HasText() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

std::string TQtClipboard::GetText() const { return QGuiApplication::clipboard()->text().toStdString(); }

void TQtClipboard::SetText(const std::string& utf8) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

bool TQtClipboard::HasPicture() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

// False also when the clipboard announces an image that then comes back null or too large; out
// keeps its former picture in each case.
bool TQtClipboard::GetPicture(TBitmap32& out) const {
  if (!HasPicture()) return false;
  return QImageToPicture(QGuiApplication::clipboard()->image(), out);
}

void TQtClipboard::SetPicture(const TBitmap32& picture) {
  const QImage image = PictureToQImage(picture);
  // Null for an empty picture and for a failed allocation: either way the former content goes.
  if (image.isNull()) {
    QGuiApplication::clipboard()->clear();
    return;
  }
  QGuiApplication::clipboard()->setImage(image);
}

void TQtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

}  // namespace orv
