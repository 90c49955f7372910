// Placing a shape the caller made: armed by a click or a drag, its rectangle shown as
// an XOR frame on the window's overlay while it is dragged out, then added to the
// current page (recorded as an insertion) or freed when the insertion is cancelled.
#include <algorithm>
#include <cmath>

#include "engine/handles.h"
#include "engine/interaction/interaction.h"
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

std::unique_ptr<TdtpShape> TdtpInteraction::InsertShapeAtClick(std::unique_ptr<TdtpShape> shape) {
  if (FDoc.SilentUpdate()) return shape;
  if (FDoc.CanFocus() && !FDoc.Focused()) FDoc.SetFocus();
  BeginInsertShape(std::move(shape), false);
  return nullptr;
}

std::unique_ptr<TdtpShape> TdtpInteraction::InsertShapeByDrag(std::unique_ptr<TdtpShape> shape) {
  if (FDoc.SilentUpdate()) return shape;
  if (FDoc.CanFocus() && !FDoc.Focused()) FDoc.SetFocus();
  BeginInsertShape(std::move(shape), true);
  return nullptr;
}

void TdtpInteraction::BeginInsertShape(std::unique_ptr<TdtpShape> shape, bool byDrag) {
  FDoc.CheckNotWorking();
  if (FMouseState == msEditing) FDoc.DoEditClose(true);
  CancelMouseOperation();
  DoInsertClose(false);
  if (!shape) return;
  FInsertedShape = std::move(shape);
  FDoc.ClearSelection();
  FMouseState = msInsertArmed;
  FInsertByDrag = byDrag;
  FHitKind = hkBottomRight;
  if (!FDoc.SilentUpdate() && FDoc.OnShapeInsertStart) FDoc.OnShapeInsertStart(&FDoc, FInsertedShape.get());
}

TRect TdtpInteraction::InsertRect(TFloatPoint delta) const {
  TRect r = FDoc.DocRectToScreen(FDragOrigin, {0, 0});
  int32_t w = FDoc.DocRectToScreen(FDragOrigin, delta).Right - r.Left;
  int32_t h = FDoc.DocRectToScreen(FDragOrigin, delta).Bottom - r.Top;
  if (FInsertedShape && FInsertedShape->PreserveAspect()) {
    const TFloatPoint d = AspectDelta(*FInsertedShape, static_cast<float>(w), static_cast<float>(h));
    w = RoundPixel(d.X);
    h = RoundPixel(d.Y);
  }
  return {r.Left, r.Top, r.Left + w, r.Top + h};
}

void TdtpInteraction::DrawInsertRect(TFloatPoint delta) {
  if (!FInsertedShape) return;
  FInsertFrameShown = !FInsertFrameShown;
  FInsertFrameDelta = delta;
  const TRect r = InsertRect(delta);
  TDirectPaint paint(FDoc);
  if (TCanvas* canvas = paint.Canvas())
    FInsertedShape->DrawInsertFrame(
        *canvas, {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)},
        FDoc.HandleColor());
}

void TdtpInteraction::PlaceInsertedShape() {
  TdtpPage* page = FDoc.CurrentPage();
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

void TdtpInteraction::DoInsertClose(bool accept) {
  if (FDoc.SilentUpdate()) return;
  if (FMouseState == msInsertRect && FInsertFrameShown) DrawInsertRect(FInsertFrameDelta);
  if (FMouseState == msInsertArmed || FMouseState == msInsertRect) FMouseState = msIdle;
  FHitShape = nullptr;
  if (!FInsertedShape) return;
  const bool place = accept && FDoc.CurrentPage();
  if (place) PlaceInsertedShape();  // on the held shape, before it joins the page
  std::unique_ptr<TdtpShape> shape = std::move(FInsertedShape);
  if (place) {
    TdtpShape* s = shape.get();
    FDoc.ShapeAdd(std::move(shape));
    FDoc.DoShapeInsertClosed(s);
    s->UpdateShapeTree();
    s->SetSelected(true);
    if (s->EditsOncePlaced()) FDoc.DoEditStart(s);
    return;
  }
  FDoc.DoShapeInsertClosed(nullptr);
  FDoc.DoShapeDestroy(shape.get());
}

}  // namespace orv
