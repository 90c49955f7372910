// The mouse state and what it works on: which shape and handle a press hits, snapping
// by the hit shape's reference corner, the sizing cursors, the XOR marks of a gesture
// on the window's overlay, the one undo group a drag holds, drags, rubber bands and the
// in-place editing they lead to.
#include "engine/interaction/interaction.h"

#include <algorithm>
#include <cmath>

#include "engine/brackets.h"
#include "engine/page.h"
#include "platform/ui/canvas.h"

namespace orv {

TdtpInteraction::TdtpInteraction(TdtpDocument& document) : FDoc(document) {}

TdtpInteraction::~TdtpInteraction() = default;

// ---- state ----------------------------------------------------------------------------

void TdtpInteraction::SetState(TdtpMouseState value) {
  if (value == FMouseState) return;
  FDoc.CancelHint();
  switch (FMouseState) {
    case msDragging:
      DoDragEnd(false);
      EndHeldUndo();  // the drag's group ends with it, once
      break;
    case msRubberBand: DoRubberBandClose(false); break;
    case msInsertRect: DoInsertClose(false); break;
    default: break;  // an armed insertion and in-place editing go on
  }
  FMouseState = value;
}

void TdtpInteraction::BeginHeldUndo() {
  if (FDoc.IsUndoing()) return;
  FDoc.BeginUndo();
  FDoc.SetIsUndoing(true);
}

void TdtpInteraction::EndHeldUndo() {
  if (!FDoc.IsUndoing()) return;
  FDoc.SetIsUndoing(false);
  if (FDoc.IsRegenerate()) {
    FDoc.SetIsRegenerate(false);
    if (TdtpShape* focused = FDoc.FocusedShape()) {
      focused->FreeCaches();
      focused->SetAdjusting(false);
    }
  }
  // Someone else may have set the flag without a group (SetIsUndoing): nothing to close.
  if (FDoc.UndoGroupCount() > 0) FDoc.EndUndo();
}

void TdtpInteraction::CancelMouseOperation() {
  FDblClickPending = false;
  if (FMouseState != msInsertArmed && FMouseState != msEditing) SetState(msIdle);
  // Marks left by a state that was entered oddly (a band drawn before a state change).
  if (FBandShown) DrawRubberBand(FBandDelta);
  if (FInsertFrameShown) DrawInsertRect(FInsertFrameDelta);
  if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
  FResizeMark = false;
  EndHeldUndo();
}

void TdtpInteraction::EndMouseStates() {
  if (FMouseState == msEditing) FDoc.DoEditClose(true);
  CancelMouseOperation();
  DoInsertClose(false);
}

bool TdtpInteraction::MouseOperationInProgress() const {
  if (FMouseState != msIdle || FDoc.MouseCapture()) return true;
  for (int i = 0; i < FDoc.PageCount(); ++i) {
    const TdtpPage* page = FDoc.GetPages(i);
    if (page->DraggedGuide != -1 || page->GuideDragging) return true;
  }
  return false;
}

void TdtpInteraction::ForgetShape(const TdtpShape* shape) {
  if (shape && shape->HoldsShape(FEditedShape)) {
    // The editing ends while the shape still exists (an undone insertion, Clear, an
    // emptied text deleted): its timer stops, its editor goes and keys come back, so
    // that no tick or key finds it later. Accepted, so that its text stays as it is.
    TdtpShape* edited = FEditedShape;
    FEditedShape = nullptr;
    if (FMouseState == msEditing) FMouseState = msIdle;  // nothing is edited any more
    edited->EndEdit(true);
  }
  if (shape && shape->HoldsShape(FHitShape)) FHitShape = nullptr;
}

// ---- hit tests, snapping and cursors --------------------------------------------------

// The three hit tests differ only in which shapes offer their handles and which their
// bodies: handles first, then bodies, each from the topmost shape down.
template <class HandlesOf, class BodyOf>
TdtpShape* TdtpInteraction::HitTestWith(TPoint p, uint8_t& kind, HandlesOf handles, BodyOf body) const {
  kind = hkNone;
  if (FDoc.ReadOnly()) return nullptr;
  for (int i = FDoc.ShapeCount() - 1; i >= 0; --i) {
    TdtpShape* s = FDoc.GetShapes(i);
    if (!handles(*s)) continue;
    if (const uint8_t k = s->GetHandleAt(p)) {
      kind = k;
      return s;
    }
  }
  for (int i = FDoc.ShapeCount() - 1; i >= 0; --i) {
    TdtpShape* s = FDoc.GetShapes(i);
    if (body(*s) && s->HitTest(p)) {
      kind = hkBody;
      return s;
    }
  }
  return nullptr;
}

TdtpShape* TdtpInteraction::HitTest(TPoint p, uint8_t& kind) const {
  return HitTestWith(
      p, kind, [](const TdtpShape& s) { return s.Selected() && s.AllowSelect() && s.Visible(); },
      [](const TdtpShape& s) { return s.AllowSelect() && s.Visible(); });
}

TdtpShape* TdtpInteraction::HitTestForDblClick(TPoint p, uint8_t& kind) const {
  return HitTestWith(
      p, kind, [](const TdtpShape& s) { return s.Selected(); }, [](const TdtpShape& s) { return s.AllowSelect(); });
}

TdtpShape* TdtpInteraction::HitTestAll(TPoint p, uint8_t& kind) const {
  return HitTestWith(
      p, kind, [](const TdtpShape& s) { return s.Selected(); }, [](const TdtpShape&) { return true; });
}

TFloatPoint TdtpInteraction::SnapDocPoint(TFloatPoint p, bool snap) const {
  const TdtpPage* page = FDoc.CurrentPage();
  if (!page || !snap) return p;
  TFloatPoint local{p.X - page->DocLeft(), p.Y - page->DocTop()};
  TFloatPoint snapped = page->SnapPoint(local);
  if (FDragOrigin.Y == OriginMarker && FHitShape) {
    // The reference point of the hit shape's rotated bounds lands on the grid, not the
    // pointer. (Half the right or bottom coordinate for the sides, as it always was.)
    const TFloatRect b = FHitShape->GetBoundsRect(false);
    TFloatPoint ref{0, 0};
    switch (FHitKind) {
      case hkBody:
      case hkTopLeft: ref = {b.Left, b.Top}; break;
      case hkLeft: ref = {b.Left, b.Bottom / 2}; break;
      case hkBottomLeft: ref = {b.Left, b.Bottom}; break;
      case hkBottom: ref = {b.Right / 2, b.Bottom}; break;
      case hkBottomRight: ref = {b.Right, b.Bottom}; break;
      case hkRight: ref = {b.Right, b.Bottom / 2}; break;
      case hkTopRight: ref = {b.Right, b.Top}; break;
      case hkTop: ref = {b.Right / 2, b.Top}; break;
      case hkPoint: ref = b.Right / 2 >= local.X ? TFloatPoint{b.Left, b.Top} : TFloatPoint{b.Right, b.Bottom}; break;
      default: break;
    }
    const TFloatPoint snappedRef = page->SnapPoint(ref);
    snapped.X += ref.X - snappedRef.X;
    snapped.Y += ref.Y - snappedRef.Y;
  }
  return {snapped.X + page->DocLeft(), snapped.Y + page->DocTop()};
}

TCursor TdtpInteraction::HandleCursor(const TdtpShape* shape, uint8_t kind) const {
  if (shape && IsSideOrCorner(kind)) {
    const int steps = ((static_cast<int>(std::nearbyint(shape->DocAngle() + 22.5f)) / 45) % 8 + 8) % 8;
    kind = static_cast<uint8_t>(hkTopLeft + (kind - hkTopLeft + steps) % 8);
  }
  switch (kind) {
    case hkTopLeft:
    case hkBottomRight: return crSizeNWSE;
    case hkLeft:
    case hkRight: return crSizeWE;
    case hkBottomLeft:
    case hkTopRight: return crSizeNESW;
    case hkBottom:
    case hkTop: return crSizeNS;
    default: return FDoc.Cursor();
  }
}

// ---- marks ------------------------------------------------------------------------------

void TdtpInteraction::DrawDragOutlines(TFloatPoint delta) {
  if (!FOutlineShown) FAltState = FAltDown;
  FOutlineShown = !FOutlineShown;
  FOutlineDelta = delta;
  TDirectPaint paint(FDoc);
  TCanvas* canvas = paint.Canvas();
  ForDragged([&](TdtpShape& s) {
    TdtpTransform m;
    s.TrackHandle(delta, FAltState, FHitKind, m);
    s.SetTrackTransform(m);
    if (canvas) s.PaintTracking(*canvas);
  });
}

void TdtpInteraction::DrawRubberBand(TFloatPoint delta) {
  FBandShown = !FBandShown;
  FBandDelta = delta;
  TDirectPaint paint(FDoc);
  TCanvas* canvas = paint.Canvas();
  if (!canvas) return;
  TRect r = FDoc.DocRectToScreen(FDragOrigin, delta);
  r = {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
  canvas->Pen().SetColor(FDoc.HandleColor());
  canvas->Pen().SetStyle(psDot);
  canvas->Pen().SetWidth(1);
  canvas->Pen().SetMode(pmXor);
  canvas->Brush().SetStyle(bsClear);
  canvas->Rectangle(r);
}

// ---- drags, bands and editing -----------------------------------------------------------

void TdtpInteraction::DoDragStart(TFloatPoint oldDelta) {
  // A drag needs something under the press.
  if (FHitKind == hkNone) return;
  if (FHitKind != hkBody) FDoc.SetFocusedShape(FHitShape);
  if (FHitKind == hkBody && !FDoc.SelectionCanMove()) {
    FHitKind = hkNone;
    return;
  }
  FMouseState = msDragging;
  DrawDragOutlines(oldDelta);
}

void TdtpInteraction::DoDragEnd(bool apply) {
  if (FMouseState != msDragging) return;
  FMouseState = msIdle;
  if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
  if (apply) ApplyDragToSelection();
  FHitKind = hkNone;
  FHitShape = nullptr;
}

void TdtpInteraction::ApplyDragToSelection() {
  for (int i = 0; i < FDoc.ShapeCount(); ++i) {
    TdtpShape* s = FDoc.GetShapes(i);
    if (s && s->Selected() && s->AllowSelect()) s->ApplyTracking();
  }
}

void TdtpInteraction::SelectInRubberBand() {
  TRect r = FDoc.DocRectToScreen(FDragOrigin, FDragDelta);
  r = {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
  TUpdateBracket update(FDoc);
  for (int i = 0; i < FDoc.ShapeCount(); ++i) {
    TdtpShape* s = FDoc.GetShapes(i);
    if (s->AllowSelect() && s->Visible()) s->SetSelected(!r.IsEmpty() && s->IntersectsScreenRect(r));
  }
  FDoc.SetFocusedShape(FDoc.GetSelection(0));
  update.Close();
}

void TdtpInteraction::DoRubberBandClose(bool select) {
  if (FDoc.SilentUpdate()) return;
  if (FMouseState == msRubberBand) {
    if (FBandShown) DrawRubberBand(FBandDelta);
    FMouseState = msIdle;
  }
  if (select && FDragDelta.X * FDragDelta.Y != 0) SelectInRubberBand();
}

void TdtpInteraction::DoEditStart(TdtpShape* shape) {
  if (FDoc.SilentUpdate()) return;
  FEditedShape = shape;
  if (!shape) return;
  FMouseState = msEditing;
  shape->BeginEdit();
  if (FEditedShape == shape && FDoc.OnShapeEditStart) FDoc.OnShapeEditStart(&FDoc, shape);
}

void TdtpInteraction::DoEditClose(bool accept) {
  if (FDoc.SilentUpdate()) return;
  if (FMouseState == msEditing) FMouseState = msIdle;
  TdtpShape* shape = FEditedShape;
  if (!shape) return;
  FDoc.DoShapeEditClosed(shape);
  // A handler that deleted the shape has cleared the edited shape with it.
  if (FEditedShape != shape) return;
  // Forgotten before EndEdit, so that an EndEdit that closes again does not recurse.
  FEditedShape = nullptr;
  shape->EndEdit(accept);
}

}  // namespace orv
