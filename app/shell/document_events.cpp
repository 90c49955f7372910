// The main window answering the document: the edit tab, frames and commands after a
// focus, selection or shape change, grid snapping of the selection, the clipboard keys
// while a text is edited in place, the pointer's place in the status bar, and the right
// button's pan, zoom and swap of a photo's picture.
#include <QAction>
#include <QTabWidget>

#include <cmath>

#include "app/layers/layers_controller.h"
#include "app/shell/add_shapes.h"
#include "app/shell/document_events.h"
#include "app/shell/edit_commands.h"
#include "app/shell/style_view.h"
#include "app/toolbars/toolbars_controller.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "panels/io/decimal_round.h"
#include "panels/io/display_unit.h"
#include "qtbridge/control_widget.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {


// Snapping moves shapes, which reports shape changes again: those are not snapped anew.
bool GSnapping = false;

float OnGrid(float value, float grid) { return std::nearbyint(value / grid) * grid; }

// A crop bitmap with a picture under a client point, or nullptr.
TdtpCropBitmap* PhotoAt(const TdtpDocument& doc, TPoint p) {
  const TRect client = doc.ClientRect();
  if (p.X < client.Left || p.Y < client.Top || p.X >= client.Right || p.Y >= client.Bottom) return nullptr;
  uint8_t kind = hkNone;
  auto* photo = dynamic_cast<TdtpCropBitmap*>(doc.HitTestAll(p, kind));
  return photo && kind == hkBody && !photo->HasNoImage() ? photo : nullptr;
}

}  // namespace

TDocumentEvents::TDocumentEvents(IShellHost& shell, TLibraryDrops& library, TToolbarsController& toolbars,
                                 TLayersController& layers, TEditCommands& edit, TShapeCommands& shapes,
                                 TStyleView& styles)
    : TController(shell, "DocumentEvents"), Library(library), Toolbars(toolbars), Layers(layers), Edit(edit),
      Shapes(shapes), Styles(styles) {}

void TDocumentEvents::DocumentFocusShape(TdtpShape* /*shape*/) {
  Toolbars.FToolbarShown = false;
  Toolbars.HideToolbars();
  Styles.EditTabsFollowFocus();
  if (Document.FocusedShape() && !Styles.FLoadingStyle && Layers.LayersShown())
    Layers.RefreshLayerRows();
  UpdateFrames();
  UpdateActionStates();
}

void TDocumentEvents::DocumentSelectionChanged() {
  const int n = Document.ShapeCount();
  if (n > 0) {
    TdtpShape* top = Document.GetShapes(n - 1);
    if (top->Selected() && Document.FocusedShape() != top) Document.SetFocusedShape(top);
  }
  Layers.LayersFollowPage();
  UpdateFrames();
  UpdateActionStates();
}

void TDocumentEvents::SnapSelectionToGrid() {
  const float g = Document.DefaultGridSize();
  if (g <= 0 || !std::isfinite(g)) return;
  GSnapping = true;
  struct TReset {
    ~TReset() { GSnapping = false; }
  } reset;
  for (int i = 0; i < Document.SelectedCount(); ++i) {
    TdtpShape* shape = Document.GetSelection(i);
    if (!shape) continue;
    if (auto* text = dynamic_cast<TdtpTextBaseShape*>(shape)) {
      if (text->Alignment() == 0) text->SetBoundsLeft(OnGrid(text->GetBoundsLeft(), g));
      else if (text->Alignment() == 1) text->SetBoundsRight(OnGrid(text->GetBoundsRight(), g));
      text->SetBoundsTop(OnGrid(text->GetBoundsTop(), g));
      continue;
    }
    shape->MoveTo(OnGrid(shape->DocLeft(), g), OnGrid(shape->DocTop(), g));
    // A picture keeps its size: only its corner goes onto the grid.
    if (dynamic_cast<TdtpBitmapShape*>(shape)) continue;
    shape->SetDocBottom(OnGrid(shape->DocTop() + shape->DocHeight(), g));
    shape->SetDocRight(OnGrid(shape->DocLeft() + shape->DocWidth(), g));
  }
}

void TDocumentEvents::DocumentShapeChanged(TdtpShape*) {
  if (GSnapping) return;
  Toolbars.FToolbarShown = false;
  if (Document.SelectedCount() > 0 && Document.SnapToGrid()) SnapSelectionToGrid();
  // A held arrow key moves the selection step by step: the panels follow at its end.
  const bool arrowHeld = Document.IsUndoing() && !Document.AllowKeyInput();
  if (arrowHeld && Document.SelectedCount() != 1) return;
  UpdateActionStates();
  UpdateFrames();
}

void TDocumentEvents::DocumentChanged() {
  // While a text is edited in place its keys cut, copy and paste the text.
  const bool keys = Document.AllowKeyInput();
  TEditCommands& edit = Edit;
  edit.Action("acCut")->setShortcut(keys ? QKeySequence(Qt::CTRL | Qt::Key_X) : QKeySequence());
  edit.Action("acCopy")->setShortcut(keys ? QKeySequence(Qt::CTRL | Qt::Key_C) : QKeySequence());
  edit.Action("acPaste")->setShortcut(keys ? QKeySequence(Qt::CTRL | Qt::Key_V) : QKeySequence());
  RefreshMainWindow();
}

void TDocumentEvents::DocumentStartDrag() {
  Document.SetDragCursor(102);
  const TdtpShape* focused = Document.FocusedShape();
  Drag.FDragSourceKind = dikShape;
  Drag.FDragSourceIndex = focused ? focused->GetIndex() : -1;
  Drag.FDragSourceControl = DocumentWidget();
}

void TDocumentEvents::ShowPointerPosition(int x, int y) {
  const TdtpPage* page = Document.CurrentPage();
  if (!page) {
    Shell.SetPointerText({});
    return;
  }
  const TFloatPoint mm = page->ScreenToLocal({float(x), float(y)});
  const TDisplayUnit& FDisplayUnit = Shell.DisplayUnit();
  auto shown = [&FDisplayUnit](float v) {
    return double(DecimalRoundExt(FDisplayUnit.Decimals(), DecimalRoundMode::HalfEven,
                                  static_cast<long double>(v) / FDisplayUnit.Factor()));
  };
  Shell.SetPointerText(QString("X: %1 Y: %2").arg(shown(mm.X)).arg(shown(mm.Y)));
}

void TDocumentEvents::DocumentMouseDown(TMouseButton button, TShiftState, int x, int y) {
  FPanning = false;
  Edit.FMousePoint = {x, y};
  if (button != mbRight) return;
  if (TdtpCropBitmap* photo = PhotoAt(Document, {x, y})) {
    FPanStart = FPanLast = {x, y};
    FPanning = true;
    FPanCropRect = photo->CropRect();
    Document.SetFocusedShape(photo);
  }
}

void TDocumentEvents::DocumentMouseMove(TShiftState shift, int x, int y) {
  if (Document.IsUndoing()) Toolbars.HideToolbars();
  if (FPanning && FPanLast.X == x && FPanLast.Y == y) return;
  FDropAsClipart = shift.Contains(ssShift);
  auto* focused = dynamic_cast<TdtpCropBitmap*>(Document.FocusedShape());
  const bool right = shift.Contains(ssRight) && FPanning && focused;
  // Opens the drag's undo group on its first step; the release closes it.
  auto heldGroup = [this] {
    if (!Document.IsUndoing()) {
      Document.BeginUndo();
      Document.SetIsUndoing(true);
    }
  };
  if (right && shift.Contains(ssCtrl)) {
    Document.SetPopupMenu(nullptr);
    TdtpCropBitmap* other = PhotoAt(Document, {x, y});
    const bool ok = other && other != focused && other->Name() == focused->Name();
    Document.SetCursor(ok ? crZoomSwapOk : crZoomSwap);
    return;
  }
  if (right && shift.Contains(ssShift)) {
    Document.SetPopupMenu(nullptr);
    focused->SetAdjusting(true);
    heldGroup();
    Document.SetCursor(y < FPanLast.Y ? crZoomIn : crZoomOut);
    FPanLast = {x, y};
    // Moving up zooms in: the crop shrinks on all sides, keeping the shape's proportion.
    const int dz = int(std::nearbyint(double(FPanStart.Y - y) * 3 / 2));
    const int dy = focused->DocWidth() > 0
                       ? int(std::nearbyint(double(dz) * focused->DocHeight() / focused->DocWidth()))
                       : 0;
    const TRect& c = FPanCropRect;
    focused->MoveCropRect({c.Left + dz, c.Top + dy, c.Right - dz, c.Bottom - dy});
    return;
  }
  if (right) {
    Document.SetPopupMenu(nullptr);
    focused->SetAdjusting(true);
    heldGroup();
    Document.SetCursor(crZoomMoved);
    FPanLast = {x, y};
    const int dx = (FPanStart.X - x) * 3, dy = (FPanStart.Y - y) * 3;
    const TRect& c = FPanCropRect;
    focused->MoveCropRect({c.Left + dx, c.Top + dy, c.Right + dx, c.Bottom + dy});
    return;
  }
  Edit.FMousePoint = {x, y};
  ShowPointerPosition(x, y);
  if (Document.CurrentPage() && !Document.IsUndoing() && Document.SelectedCount() == 1 &&
      Document.FocusedShape() != Document.GetSelection(0))
    Document.SetFocusedShape(Document.GetSelection(0));
  if (Document.CurrentPage() && !Document.IsUndoing()) Toolbars.ToolbarsFollowPointer(x, y);
}

void TDocumentEvents::DocumentMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto* focused = dynamic_cast<TdtpCropBitmap*>(Document.FocusedShape());
  // The drag's group closes first, so that a swap after a zoom is a step of its own.
  if (Document.IsUndoing() && FPanning) {
    Document.EndUndo();
    Document.SetIsUndoing(false);
    UpdateActionStates();
  }
  if (FPanning && button == mbRight && shift.Contains(ssCtrl) && focused) {
    TdtpCropBitmap* other = PhotoAt(Document, {x, y});
    if (other && other != focused && other->Name() == focused->Name()) Shapes.SwapImages(focused, other);
  }
  if (!Document.PopupMenu()) Document.SetPopupMenu(FEditPopupMenu);
  if (FPanning) {
    if (focused) focused->SetAdjusting(false);
    Document.SetCursor(crDefault);
  }
  FPanning = false;
}

}  // namespace orv
