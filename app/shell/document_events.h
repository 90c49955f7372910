// The main window answering the document: the edit tab, frames and commands after a
// focus, selection or shape change, grid snapping of the selection, the clipboard keys
// while a text is edited in place, the pointer's place in the status bar, the right
// button's pan, zoom and swap of a photo's picture (document_events.cpp); and library
// items and files dropped on the page (document_drops.cpp).
#pragma once

#include <QPoint>
#include <QString>

#include <string>
#include <vector>

#include "app/common/controller.h"

namespace orv {

class TdtpShape;
class TfrmMain;
class TPopupMenu;

class TDocumentEvents : public TController {
  Q_OBJECT
public:
  explicit TDocumentEvents(TfrmMain& main);

  TfrmMain& Main;

  // ---- the document's events and the right button
  bool FReplaceMode = false, FDropAsClipart = false, FPanning = false;
  TPoint FPanStart, FPanLast;
  TRect FPanCropRect;
  // The document's popup menu, which a right-button pan takes away until its release.
  TPopupMenu* FEditPopupMenu = nullptr;
  void DocumentFocusShape(TdtpShape* shape);
  void DocumentSelectionChanged();
  void DocumentShapeChanged(TdtpShape* shape);
  void DocumentChanged();
  void DocumentMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void DocumentMouseMove(TShiftState shift, int x, int y);
  void DocumentMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void DocumentStartDrag();
  // Panel 0: the pointer on the page in the display unit; empty without a page.
  void ShowPointerPosition(int x, int y);
  // Each selected shape on the grid, as a shape change with SnapToGrid on does it.
  void SnapSelectionToGrid();

  // ---- drops on the page
  // A library item over the page: whether it is taken there; shows its target.
  bool DocumentDragOver(const QString& sourceName, const QString& file, TPoint at);
  // A library item placed or applied: from a drop at a client point, or from a
  // double-click with (0, 0).
  void DocumentDragDrop(QObject* source, const QPoint& at);
  void DropLibraryItem(const QString& sourceName, const QString& file, TPoint at, bool doubleClick);
  // Files from the file manager: the first one, a picture or a ".txt".
  void WMDropFiles(const std::vector<std::string>& files, TPoint at);
  // The document's drag and drop events to the handlers above.
  void ConnectDocumentDrops();
  // "<file>: <reason>" in the status bar for a picture file that gave no picture;
  // nothing without a reason (a drop that missed the page or a target stays quiet).
  void SayPictureRefused(const QString& file, const std::string& reason);
  // The picture of item index of the view named sourceName, or its info text.
  QString ThumbnailFile(const QString& sourceName, int index) const;
};

}  // namespace orv
