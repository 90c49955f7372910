// Drops on the page of the main window as the tests make them: a library item dragged
// from the strip or double-clicked, a file from the file manager.
#pragma once

#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "app/common/shell_host.h"
#include "app/library/library_controller.h"
#include "app/shell/main_window.h"
#include "engine/page.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "tests/support/pictures.h"

namespace orv::test {

// The screen point of page millimetres (x, y).
inline TPoint At(TdtpDocument& doc, float x, float y) {
  const TFloatPoint p = doc.CurrentPage()->LocalToScreen({x, y});
  return {int(std::lround(p.X)), int(std::lround(p.Y))};
}

// A photo of 40 x 30 mm at (left, top) holding a pw x ph picture, as a drop finds it.
inline TdtpCropBitmap* AddPhoto(TdtpDocument& doc, float left, float top, int pw = 300, int ph = 200) {
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(left, top, 40, 30);
  photo->SetName("Photo");
  TBitmap32 picture;
  MakePicture(picture, pw, ph);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  photo->SetCropRect(photo->FitCropRect());
  auto* raw = photo.get();
  doc.ShapeAdd(std::move(photo));
  return raw;
}

inline TdtpShape* Top(TdtpDocument& doc) { return doc.ShapeCount() ? doc.GetShapes(doc.ShapeCount() - 1) : nullptr; }

// The library tab, with the strip holding only file.
inline void ShowTab(TfrmMain& main, const char* sheet, const QString& file) {
  for (int i = 0; i < main.Library().sPageControl1->count(); ++i)
    if (main.Library().sPageControl1->widget(i)->objectName() == sheet) main.Library().sPageControl1->setCurrentIndex(i);
  if (auto* delay = main.findChild<QTimer*>("ShellTreeDelay")) QTRY_VERIFY(!delay->isActive());
  main.Library().ImageEnMView1->Clear();
  main.Library().ImageEnMView1->AppendFile(file);
  main.ShellHost().Drag().FDragIndex = 0;
}

// The strip's own record of its item 0, as a drag carries it, over the client point.
inline TDragInfo Record(TfrmMain& main, TPoint at, TShiftState shift = {}) {
  std::unique_ptr<QMimeData> mime(main.Library().StripDragData(0));
  TDragInfo info;
  if (!TControlWidget::ReadDragData(mime.get(), info)) qWarning("the strip's record did not read");
  info.Point = at;
  info.Shift = shift;
  main.ShellHost().Drag().FDragIndex = 0;
  return info;
}

inline bool Over(TfrmMain& main, const TDragInfo& info) {
  TDragInfo copy = info;
  return main.Document.DispatchDragOver(copy, dsDragMove);
}

// The strip's item 0 dragged over the page to the client point and dropped there;
// false when the page refused the drag.
inline bool DragAndDrop(TfrmMain& main, TPoint at) {
  TDragInfo info = Record(main, at);
  if (!Over(main, info)) return false;
  main.Document.DispatchDragDrop(info);
  return true;
}

// A file from the file manager dropped at the client point.
inline void DropFiles(TfrmMain& main, const QString& file, TPoint at, TShiftState shift = {}) {
  TDragInfo info;
  info.Files = {file.toStdString()};
  info.Point = at;
  info.Shift = shift;
  main.Document.DispatchDragOver(info, dsDragMove);
  main.Document.DispatchDragDrop(info);
}

}  // namespace orv::test
