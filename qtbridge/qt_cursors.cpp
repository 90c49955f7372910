/*
 * Turns a cursor number into a QCursor by a fixed precedence: the registered table, the standard
 * Qt shapes, the drawn document cursors, then the arrow. A registered cursor therefore replaces
 * even a standard shape. Both tables are static and unlocked, and pixmaps need the running GUI
 * application, so calls belong on its thread.
 */
#include "qtbridge/qt_cursors.h"

#include <QImage>
#include <QPixmap>

#include <map>

#include "platform/ui/cursor_shapes.h"

namespace orv {

namespace {

std::map<TCursor, QCursor>& Registered() {
  static std::map<TCursor, QCursor> table;
  return table;
}

QCursor Drawn(TCursor id) {
  static std::map<TCursor, QCursor> made;
  if (auto it = made.find(id); it != made.end()) return it->second;
  TBitmap32 picture;
  TCursorPicture info;
  // The arrow is not cached here, so the next call for this id tries to draw again.
  if (!DrawDocumentCursor(id, picture, info)) return QCursor(Qt::ArrowCursor);
  const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                     picture.Width() * 4, QImage::Format_ARGB32);
  // The image only borrows the pixels of the local picture; copy() gives the pixmap data that
  // outlives this call.
  QCursor cursor(QPixmap::fromImage(image.copy()), info.HotSpot.X, info.HotSpot.Y);
  made.emplace(id, cursor);
  return cursor;
}

}  // namespace

// A second call for an id replaces the first; cursors already handed out are copies and stay as
// they were.
void RegisterCursor(TCursor id, const QCursor& cursor) { Registered()[id] = cursor; }

QCursor QtCursor(TCursor id) {
  if (auto it = Registered().find(id); it != Registered().end()) return it->second;
  switch (id) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
    case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: break;
  }
  if (DocumentCursorName(id)) return Drawn(id);
  return QCursor(Qt::ArrowCursor);
}

}  // namespace orv
