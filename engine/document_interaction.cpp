// The document's pointer, keys and view, handed to its interaction: callers keep the
// document's names, and the interaction (engine/interaction/) holds what they do.
#include "engine/document.h"
#include "engine/interaction/interaction.h"

namespace orv {

// ---- zoom, scrolling and rulers ------------------------------------------------------
void TdtpDocument::ZoomBy(float factor) { FInteraction->ZoomBy(factor); }
// Every method here dereferences FInteraction without a null check, so the interaction has to
// exist before the first call and outlive the last one.
void TdtpDocument::ZoomIn() { FInteraction->ZoomIn(); }
void TdtpDocument::ZoomOut() { FInteraction->ZoomOut(); }
void TdtpDocument::ZoomToFit() { FInteraction->ZoomToFit(); }
void TdtpDocument::FitPageWidth() { FInteraction->FitPageWidth(); }
void TdtpDocument::ZoomToWidth() { FInteraction->ZoomToWidth(); }
// The value is handed on as given. No clamping or range check happens on this side, so any limit
// on the percentage has to be kept by the interaction.
void TdtpDocument::SetZoomPercent(float v) { FInteraction->SetZoomPercent(v); }
void TdtpDocument::AdjustScrollRange() { FInteraction->AdjustScrollRange(); }
void TdtpDocument::UpdateScrollPosition() { FInteraction->UpdateScrollPosition(); }
void TdtpDocument::Resize() { FInteraction->Resize(); }
void TdtpDocument::UpdateRulers() { FInteraction->UpdateRulers(); }
void TdtpDocument::ShowHairLines(TPoint client) { FInteraction->ShowHairLines(client); }
void TdtpDocument::HideHairLines() { FInteraction->HideHairLines(); }
// The two ruler conversions are not symmetric in type: this one reduces a client point to a single
// int32_t, while RulerToClient takes and returns whole points. A result from here cannot be fed
// straight back without building a TPoint first.
int32_t TdtpDocument::ClientToRuler(const TdtpRsRuler& ruler, TPoint client) const {
  return FInteraction->ClientToRuler(ruler, client);
}
TPoint TdtpDocument::RulerToClient(const TdtpRsRuler& ruler, TPoint rulerPixel) const {
  return FInteraction->RulerToClient(ruler, rulerPixel);
}

// ---- hints, hot zones, the wheel and scrolling -----------------------------------------
void TdtpDocument::ShowShapeHint(TPoint pos, TdtpShape* shape, int pause) { FInteraction->ShowShapeHint(pos, shape, pause); }
void TdtpDocument::CancelHint() { FInteraction->CancelHint(); }
// A plain pointer comes back, so the caller gets no ownership and should not keep it past the
// shape's lifetime.
TdtpShape* TdtpDocument::HintShape() const { return FInteraction->HintShape(); }
void TdtpDocument::ForgetHintShape() { FInteraction->ForgetHintShape(); }
void TdtpDocument::DoHotZoneScroll() { FInteraction->DoHotZoneScroll(); }
bool TdtpDocument::HotZoneActive() const { return FInteraction->HotZoneActive(); }
// The bool is the interaction's own answer and has to be returned. Dropping it would leave the
// caller unable to tell one outcome from the other.
bool TdtpDocument::MouseWheel(int32_t delta, TShiftState shift, TPoint pos) {
  return FInteraction->MouseWheel(delta, shift, pos);
}
void TdtpDocument::MouseLeave() { FInteraction->MouseLeave(); }
void TdtpDocument::ScrollBy(int32_t dx, int32_t dy) { FInteraction->ScrollBy(dx, dy); }

// ---- the mouse state, hit tests and tracking ------------------------------------------
TdtpMouseState TdtpDocument::MouseState() const { return FInteraction->MouseState(); }
void TdtpDocument::SetState(TdtpMouseState value) { FInteraction->SetState(value); }
bool TdtpDocument::MouseOperationInProgress() const { return FInteraction->MouseOperationInProgress(); }
// The second result travels through kind, a reference to the caller's variable that the
// interaction gets directly. The three hit tests share one signature, so a forward to the wrong
// one would still compile; check the names on both sides when editing.
TdtpShape* TdtpDocument::HitTest(TPoint p, uint8_t& kind) const { return FInteraction->HitTest(p, kind); }
TdtpShape* TdtpDocument::HitTestForDblClick(TPoint p, uint8_t& kind) const {
  return FInteraction->HitTestForDblClick(p, kind);
}
TdtpShape* TdtpDocument::HitTestAll(TPoint p, uint8_t& kind) const { return FInteraction->HitTestAll(p, kind); }
TFloatPoint TdtpDocument::SnapDocPoint(TFloatPoint p, bool snap) const { return FInteraction->SnapDocPoint(p, snap); }
TCursor TdtpDocument::HandleCursor(const TdtpShape* shape, uint8_t kind) const {
  return FInteraction->HandleCursor(shape, kind);
}
// The Do... calls keep no copy of the gesture on the document's side. The delta or flag goes
// through as an argument, and a change in their order here is a change in the order the
// interaction sees.
void TdtpDocument::DoDragStart(TFloatPoint oldDelta) { FInteraction->DoDragStart(oldDelta); }
void TdtpDocument::DoDragEnd(bool apply) { FInteraction->DoDragEnd(apply); }
void TdtpDocument::DoRubberBandClose(bool select) { FInteraction->DoRubberBandClose(select); }
void TdtpDocument::DoEditStart(TdtpShape* shape) { FInteraction->DoEditStart(shape); }
void TdtpDocument::DoEditClose(bool accept) { FInteraction->DoEditClose(accept); }
void TdtpDocument::DrawDragOutlines(TFloatPoint delta) { FInteraction->DrawDragOutlines(delta); }
void TdtpDocument::DrawRubberBand(TFloatPoint delta) { FInteraction->DrawRubberBand(delta); }
void TdtpDocument::ApplyDragToSelection() { FInteraction->ApplyDragToSelection(); }
void TdtpDocument::SelectInRubberBand() { FInteraction->SelectInRubberBand(); }
void TdtpDocument::CancelMouseOperation() { FInteraction->CancelMouseOperation(); }
// Both halves of the held undo go to the same object, so a begin made through the document can be
// matched by an end made inside the interaction, and the other way round.
void TdtpDocument::BeginHeldUndo() { FInteraction->BeginHeldUndo(); }
void TdtpDocument::EndHeldUndo() { FInteraction->EndHeldUndo(); }
TFloatPoint TdtpDocument::DragOrigin() const { return FInteraction->DragOrigin(); }
TFloatPoint TdtpDocument::DragDelta() const { return FInteraction->DragDelta(); }
uint8_t TdtpDocument::HitKind() const { return FInteraction->HitKind(); }
TdtpShape* TdtpDocument::HitShape() const { return FInteraction->HitShape(); }
// Stores through the interaction, so HitShape() reads from the same object this writes to. The
// pointer is raw and passes no ownership.
void TdtpDocument::SetHitShape(TdtpShape* shape) { FInteraction->SetHitShape(shape); }
TdtpShape* TdtpDocument::EditedShape() const { return FInteraction->EditedShape(); }
void TdtpDocument::SetEditedShape(TdtpShape* shape) { FInteraction->SetEditedShape(shape); }
void TdtpDocument::ForgetShape(const TdtpShape* shape) { FInteraction->ForgetShape(shape); }

// ---- placing new shapes -----------------------------------------------------------------
std::unique_ptr<TdtpShape> TdtpDocument::InsertShapeAtClick(std::unique_ptr<TdtpShape> shape) {
  // A unique_ptr cannot be copied, so std::move is required. The parameter is empty afterwards,
  // and whatever the interaction returns, the shape or an empty pointer, becomes the caller's to
  // own.
  return FInteraction->InsertShapeAtClick(std::move(shape));
}
std::unique_ptr<TdtpShape> TdtpDocument::InsertShapeByDrag(std::unique_ptr<TdtpShape> shape) {
  return FInteraction->InsertShapeByDrag(std::move(shape));
}
void TdtpDocument::BeginInsertShape(std::unique_ptr<TdtpShape> shape, bool byDrag) {
  // Unlike the two calls above, nothing comes back: once this is called the caller has given the
  // shape away and can reach it only through non-owning access such as InsertedShape().
  FInteraction->BeginInsertShape(std::move(shape), byDrag);
}
TRect TdtpDocument::InsertRect(TFloatPoint delta) const { return FInteraction->InsertRect(delta); }
void TdtpDocument::DrawInsertRect(TFloatPoint delta) { FInteraction->DrawInsertRect(delta); }
void TdtpDocument::PlaceInsertedShape() { FInteraction->PlaceInsertedShape(); }
void TdtpDocument::DoInsertClose(bool accept) { FInteraction->DoInsertClose(accept); }
// Gives access without ownership, so the caller must not delete the result.
TdtpShape* TdtpDocument::InsertedShape() const { return FInteraction->InsertedShape(); }
bool TdtpDocument::InsertByDrag() const { return FInteraction->InsertByDrag(); }

// ---- the control's input --------------------------------------------------------------
void TdtpDocument::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  FInteraction->MouseDown(button, shift, x, y);
}
void TdtpDocument::MouseMove(TShiftState shift, int32_t x, int32_t y) { FInteraction->MouseMove(shift, x, y); }
void TdtpDocument::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  FInteraction->MouseUp(button, shift, x, y);
}
// key stays a reference all the way down, so a change the interaction makes to it is seen by
// whoever called the document. Passing a copy would lose that. KeyPress and KeyUp work the same
// way.
void TdtpDocument::KeyDown(uint16_t& key, TShiftState shift) { FInteraction->KeyDown(key, shift); }
void TdtpDocument::KeyPress(char16_t& key) { FInteraction->KeyPress(key); }
void TdtpDocument::KeyUp(uint16_t& key, TShiftState shift) { FInteraction->KeyUp(key, shift); }
void TdtpDocument::CaptureLost() { FInteraction->CaptureLost(); }
void TdtpDocument::FocusChanged(bool focused) { FInteraction->FocusChanged(focused); }
TDragRecord TdtpDocument::DragRecord() const { return FInteraction->DragRecord(); }
// info and accept are both references to the caller's objects, so the interaction's changes to
// either one reach the caller without a return value.
void TdtpDocument::DragOver(TDragInfo& info, TDragState state, bool& accept) { FInteraction->DragOver(info, state, accept); }
void TdtpDocument::DragDrop(TDragInfo& info) { FInteraction->DragDrop(info); }
// const covers the document only; info is still open to being written through its reference.
void TdtpDocument::LocateDragOnPage(TDragInfo& info) const { FInteraction->LocateDragOnPage(info); }

}  // namespace orv
