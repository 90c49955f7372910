// The main window answering the document: the edit tab, frames and commands after a
// focus, selection or shape change, grid snapping of the selection, the clipboard keys
// while a text is edited in place, the pointer's place in the status bar, the right
// button's pan, zoom and swap of a photo's picture (document_events.cpp); and library
// items the library judged and files dropped on the page, placed (document_drops.cpp).
#pragma once

#include <QPoint>
#include <QString>

#include <string>
#include <vector>

#include "app/common/controller.h"
#include "app/common/library_item.h"

namespace orv {

class TdtpEffectShape;
class TdtpShape;
class TEditCommands;
class TLayersController;
class TLibraryDrops;
class TPopupMenu;
class TShapeCommands;
class TStyleView;
class TToolbarsController;

class TDocumentEvents : public TController {
  Q_OBJECT
public:
  // library: what an item dragged or dropped from it is; the others follow the
  // document's focus, pointer and changes.
  TDocumentEvents(IShellHost& shell, TLibraryDrops& library, TToolbarsController& toolbars, TLayersController& layers,
                  TEditCommands& edit, TShapeCommands& shapes, TStyleView& styles);

  TLibraryDrops& Library;
  TToolbarsController& Toolbars;
  TLayersController& Layers;
  TEditCommands& Edit;
  TShapeCommands& Shapes;
  TStyleView& Styles;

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
  // A library item dropped at a client point, or double-clicked with (0, 0): judged by
  // the library, then placed.
  void DropLibraryItem(const QString& sourceName, const QString& file, TPoint at, bool doubleClick);
  // The item as the library judged it, put on the page: one undo step, the page faded in
  // when it changed.
  void PlaceLibraryItem(const TLibraryItem& item);
  // Files from the file manager: the first one, a picture or a ".txt".
  void WMDropFiles(const std::vector<std::string>& files, TPoint at);
  // The document's drag and drop events to the handlers above.
  void ConnectDocumentDrops();
  // The page's size and the resolution a picture put on it is read at.
  struct TPictureSize {
    float Width, Height, DPI;
  };
  // A mask picture on a shape (the first bitmap mask takes it, else a new mask effect
  // before any frame), or a frame effect around a photo; false, said in the status bar,
  // when the file gives no picture and the shape stays as it was.
  bool PutMask(TdtpEffectShape& target, const QString& file, const TPictureSize& size);
  bool PutFrame(TdtpEffectShape& target, const QString& file, const TPictureSize& size);
  // "<file>: <reason>" in the status bar for a picture file that gave no picture;
  // nothing without a reason (a drop that missed the page or a target stays quiet).
  void SayPictureRefused(const QString& file, const std::string& reason);
};

}  // namespace orv
