// Placing a shape the caller made: armed by a click or a drag, its rectangle shown as
// an XOR frame on the window's overlay while it is dragged out, then added to the
// current page (recorded as an insertion) or freed when the insertion is cancelled.
#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/handles.h"
#include "engine/page.h"

namespace orv {

namespace {

// The delta corrected to the shape's proportions: the smaller of the two factors wins,
// the signs stay. A shape without a size leaves it as it is.
TFloatPoint AspectDelta(const TdtpShape& shape, float dx, float dy) {
  const float sw = shape.DocWidth(), sh = shape.DocHeight();
  if (!shape.PreserveAspect() || sw == 0 || sh == 0) return {dx, dy};
  const float f = std::min(std::fabs(dx / sw), std::fabs(dy / sh));
  return {std::copysign(f * sw, dx), std::copysign(f * sh, dy)};
}

}  // namespace

std::unique_ptr<TdtpShape> TdtpDocument::InsertShapeAtClick(std::unique_ptr<TdtpShape> shape) {
  if (FSilentUpdate) return shape;
  if (CanFocus() && !Focused()) SetFocus();
  BeginInsertShape(std::move(shape), false);
  return nullptr;
}

std::unique_ptr<TdtpShape> TdtpDocument::InsertShapeByDrag(std::unique_ptr<TdtpShape> shape) {
  if (FSilentUpdate) return shape;
  if (CanFocus() && !Focused()) SetFocus();
  BeginInsertShape(std::move(shape), true);
  return nullptr;
}

void TdtpDocument::BeginInsertShape(std::unique_ptr<TdtpShape> shape, bool byDrag) {
  CheckNotWorking();
  if (FMouseState == msEditing) DoEditClose(true);
  CancelMouseOperation();
  DoInsertClose(false);
  if (!shape) return;
  FInsertedShape = std::move(shape);
  ClearSelection();
  FMouseState = msInsertArmed;
  FInsertByDrag = byDrag;
  FHitKind = hkBottomRight;
  if (!FSilentUpdate && OnShapeInsertStart) OnShapeInsertStart(this, FInsertedShape.get());
}

TRect TdtpDocument::InsertRect(TFloatPoint delta) const {
  TRect r = DocRectToScreen(FDragOrigin, {0, 0});
  int32_t w = DocRectToScreen(FDragOrigin, delta).Right - r.Left;
  int32_t h = DocRectToScreen(FDragOrigin, delta).Bottom - r.Top;
  if (FInsertedShape && FInsertedShape->PreserveAspect()) {
    const TFloatPoint d = AspectDelta(*FInsertedShape, static_cast<float>(w), static_cast<float>(h));
    w = RoundPixel(d.X);
    h = RoundPixel(d.Y);
  }
  return {r.Left, r.Top, r.Left + w, r.Top + h};
}

void TdtpDocument::DrawInsertRect(TFloatPoint delta) {
  if (!FInsertedShape) return;
  FInsertFrameShown = !FInsertFrameShown;
  FInsertFrameDelta = delta;
  const TRect r = InsertRect(delta);
  TDirectPaint paint(*this);
  if (TCanvas* canvas = paint.Canvas())
    FInsertedShape->DrawInsertFrame(
        *canvas, {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)},
        FHandleColor);
}

void TdtpDocument::PlaceInsertedShape() {
  TdtpPage* page = CurrentPage();
  if (!FInsertedShape || !page) return;
  const float x0 = FDragOrigin.X - page->DocLeft(), y0 = FDragOrigin.Y - page->DocTop();
  TFloatPoint far{x0 + FInsertedShape->DocWidth(), y0 + FInsertedShape->DocHeight()};
  if (FDragDelta.X != 0 || FDragDelta.Y != 0) {
    // The rectangle the frame showed: the shape keeps its proportions from the origin.
    const TFloatPoint d = AspectDelta(*FInsertedShape, FDragDelta.X, FDragDelta.Y);
    far = {x0 + d.X, y0 + d.Y};
  }
  FInsertedShape->SetRectConstrained({x0, y0, far.X, far.Y});
}

void TdtpDocument::DoInsertClose(bool accept) {
  if (FSilentUpdate) return;
  if (FMouseState == msInsertRect && FInsertFrameShown) DrawInsertRect(FInsertFrameDelta);
  if (FMouseState == msInsertArmed || FMouseState == msInsertRect) FMouseState = msIdle;
  FHitShape = nullptr;
  if (!FInsertedShape) return;
  const bool place = accept && CurrentPage();
  if (place) PlaceInsertedShape();  // on the held shape, before it joins the page
  std::unique_ptr<TdtpShape> shape = std::move(FInsertedShape);
  if (place) {
    TdtpShape* s = shape.get();
    ShapeAdd(std::move(shape));
    DoShapeInsertClosed(s);
    s->UpdateShapeTree();
    s->SetSelected(true);
    if (s->EditsOncePlaced()) DoEditStart(s);
    return;
  }
  DoShapeInsertClosed(nullptr);
  DoShapeDestroy(shape.get());
}

}  // namespace orv
