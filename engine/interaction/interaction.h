// What the pointer, the keys and the view do on a document: the mouse state from a
// press to its release (dragging shapes or their handles, the rubber band, placing a
// new shape, in-place editing), which shape and handle lie under the pointer, the
// tracking of a drag with its XOR marks on the window's overlay and the one undo group
// it holds, the shape hints, hot-zone scrolling and the wheel, and the zoom, the scroll
// range and the rulers kept in step with the view. The document owns one and hands its
// input, its timers and these operations to it; the settings it reads (snapping, the
// hint pauses, the scale, the view style...) stay the document's, which files them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/document.h"
#include "engine/handles.h"

namespace orv {

class TdtpInteraction {
public:
  explicit TdtpInteraction(TdtpDocument& document);
  ~TdtpInteraction();
  TdtpInteraction(const TdtpInteraction&) = delete;
  TdtpInteraction& operator=(const TdtpInteraction&) = delete;

  // ---- the mouse state (interaction.cpp) -------------------------------------------
  TdtpMouseState MouseState() const { return FMouseState; }
  // Ends the old state without applying it (a drag, a band, an insertion rectangle;
  // armed insertion and editing are not ended), then stores the new one.
  void SetState(TdtpMouseState value);
  // Every way a gesture can end early (capture or focus lost, a drag-and-drop taking
  // the release, a mode change): its marks are erased, the state becomes idle (editing
  // stays) and the undo group it held is closed, so that later edits never join it.
  void CancelMouseOperation();
  // A mode change leaves no gesture, editing or insertion behind.
  void EndMouseStates();
  // The undo group that a drag or a held key keeps open until its release, with
  // IsUndoing set meanwhile; the end closes it only when one is held.
  void BeginHeldUndo();
  void EndHeldUndo();
  // A mouse operation is in progress: a button held on the view, or a guide dragged.
  bool MouseOperationInProgress() const;
  TFloatPoint DragOrigin() const { return FDragOrigin; }
  TFloatPoint DragDelta() const { return FDragDelta; }
  uint8_t HitKind() const { return FHitKind; }
  // What the last press or hover found, and the shape edited in place.
  TdtpShape* HitShape() const { return FHitShape; }
  void SetHitShape(TdtpShape* shape) { FHitShape = shape; }
  TdtpShape* EditedShape() const { return FEditedShape; }
  void SetEditedShape(TdtpShape* shape) { FEditedShape = shape; }
  // A shape leaves the document: the hit and edited references to it (or to anything
  // inside it) go, an editing of it ending first.
  void ForgetShape(const TdtpShape* shape);

  // ---- under the pointer (interaction.cpp) -----------------------------------------
  // The shape and handle kind under a client pixel: a handle of a selected shape first,
  // then a body, from the topmost shape down; nullptr and 0 for none (always while the
  // document is read-only).
  TdtpShape* HitTest(TPoint p, uint8_t& kind) const;
  // The same for a double click: hidden shapes count as bodies.
  TdtpShape* HitTestForDblClick(TPoint p, uint8_t& kind) const;
  // Every selected shape's handles, then every shape whatever its flags.
  TdtpShape* HitTestAll(TPoint p, uint8_t& kind) const;
  // A document point on the current page's grid; at a press the reference corner of
  // the hit shape (by the hit kind), not the pointer, is what lands on the grid.
  TFloatPoint SnapDocPoint(TFloatPoint p, bool snap) const;
  // The sizing cursor of a handle kind turned with the shape; the control's Cursor for
  // kinds that are not corners or sides.
  TCursor HandleCursor(const TdtpShape* shape, uint8_t kind) const;

  // ---- drags, bands and editing (interaction.cpp) ----------------------------------
  void DoDragStart(TFloatPoint oldDelta);
  void DoDragEnd(bool apply);
  void DoRubberBandClose(bool select);
  void DoEditStart(TdtpShape* shape);
  // Ends the in-place editing of the edited shape (accepted or not).
  void DoEditClose(bool accept);
  // XOR marks on the window's overlay: drawing one again takes it off.
  void DrawDragOutlines(TFloatPoint delta);
  void DrawRubberBand(TFloatPoint delta);
  void ApplyDragToSelection();
  void SelectInRubberBand();

  // ---- placing new shapes (interaction_insert.cpp) ---------------------------------
  // Arms the insertion of a shape the caller made: the next left press places it at its
  // own size (AtClick) or the next press and drag give its rectangle (ByDrag). The
  // shape comes back when it was not taken (under SilentUpdate).
  std::unique_ptr<TdtpShape> InsertShapeAtClick(std::unique_ptr<TdtpShape> shape);
  std::unique_ptr<TdtpShape> InsertShapeByDrag(std::unique_ptr<TdtpShape> shape);
  void BeginInsertShape(std::unique_ptr<TdtpShape> shape, bool byDrag);
  // The pixel rectangle of the insert frame for a drag delta, corrected to the shape's
  // aspect when it keeps one.
  TRect InsertRect(TFloatPoint delta) const;
  void DrawInsertRect(TFloatPoint delta);
  void PlaceInsertedShape();
  // Completes (accept) or cancels the pending insertion.
  void DoInsertClose(bool accept);
  TdtpShape* InsertedShape() const { return FInsertedShape.get(); }
  bool InsertByDrag() const { return FInsertByDrag; }

  // ---- the control's input (interaction_mouse.cpp) ---------------------------------
  // Each takes the whole event, the control's own handling (its events) included.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void MouseMove(TShiftState shift, int32_t x, int32_t y);
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void KeyDown(uint16_t& key, TShiftState shift);
  void KeyPress(char16_t& key);
  void KeyUp(uint16_t& key, TShiftState shift);
  void CaptureLost();
  void FocusChanged(bool focused);
  // A drag of shapes names the focused shape (-1 without one).
  TDragRecord DragRecord() const;
  // The point of a drag over the view also in millimetres of the current page, for the
  // handlers to place what is dropped.
  void DragOver(TDragInfo& info, TDragState state, bool& accept);
  void DragDrop(TDragInfo& info);
  void LocateDragOnPage(TDragInfo& info) const;

  // ---- hints, hot zones, the wheel and the timers (interaction_view.cpp) -----------
  // Arms the hint of a shape: shown after pause ms 24 pixels below pos (client pixels).
  void ShowShapeHint(TPoint pos, TdtpShape* shape, int pause);
  // Hides the hint and stops its timer; the hint shape stays remembered.
  void CancelHint();
  TdtpShape* HintShape() const;  // nullptr when none is remembered (or it is gone)
  void ForgetHintShape() { FHintShapeId = 0; }
  // Scrolls while the pointer rests near an edge (the document's HotZoneScrolling).
  void DoHotZoneScroll();
  bool HotZoneActive() const { return FHotZoneActive; }
  void EndHotZone() { FHotZoneActive = false; }
  bool MouseWheel(int32_t delta, TShiftState shift, TPoint pos);
  void MouseLeave();
  // Scrolling during a gesture takes the gesture's marks along (no trail is left).
  void ScrollBy(int32_t dx, int32_t dy);
  // The hint, hot-zone and edit timers' ticks.
  void TimerFired(int32_t id);
  // The control was shown in a window or taken out of one.
  void HostChanged();

  // ---- zoom, scrolling and rulers (interaction_zoom.cpp) ---------------------------
  // Multiplies the scale, keeping the document point at the client's centre there (and
  // the view at (0, 0) when it was there).
  void ZoomBy(float factor);
  void ZoomIn();   // one step of 1.1 while ZoomPercent is below 400
  void ZoomOut();  // one step back while it is above 25
  void ZoomToFit();
  void FitPageWidth();
  void ZoomToWidth();
  // Only while AutoWidth: the figure, and a zoom by it relative to the current scale.
  void SetZoomPercent(float v);
  // The scroll area from the current page's size (and the page's place in it).
  void AdjustScrollRange();
  // The window position follows the scroll origin.
  void UpdateScrollPosition();
  void Resize();
  // Units, zero offset and resolution to the attached rulers.
  void UpdateRulers();
  // Both rulers' hair lines at a client point; HideHairLines takes them off.
  void ShowHairLines(TPoint client);
  void HideHairLines();
  // A ruler pixel and the client pixel under it, along the ruler, through the screen:
  // the rulers may sit anywhere around the view.
  int32_t ClientToRuler(const TdtpRsRuler& ruler, TPoint client) const;
  TPoint RulerToClient(const TdtpRsRuler& ruler, TPoint rulerPixel) const;

private:
  // The drag origin's Y from a press until the press has set it.
  static constexpr float OriginMarker = -1000;
  static bool IsSideOrCorner(uint8_t kind) { return kind >= hkTopLeft && kind <= hkTop; }
  // The shapes a drag works on: top-level, selected, selectable and visible.
  template <class F> void ForDragged(F&& f) const {
    for (int i = 0; i < FDoc.ShapeCount(); ++i) {
      TdtpShape* s = FDoc.GetShapes(i);
      if (s && s->Selected() && s->AllowSelect() && s->Visible()) f(*s);
    }
  }
  // A left press and a move, one function for each state they act in.
  void DoubleClickDown(TShiftState shift, int32_t x, int32_t y);
  // True when the press stays the edited shape's.
  bool EditingDown(TShiftState shift, int32_t x, int32_t y);
  void InsertArmedDown();
  void IdleDown(TShiftState shift, TFloatPoint docPoint);
  void InsertRectMove(bool changed);
  void HoverMove(TShiftState shift, int32_t x, int32_t y);
  void RubberBandMove(bool changed);
  // The button is down but nothing follows yet: a drag starts once the pointer has
  // moved far enough.
  void IdlePressedMove(TFloatPoint oldDelta);
  void DraggingMove(TShiftState shift, int32_t x, int32_t y, bool changed, TFloatPoint current);
  template <class HandlesOf, class BodyOf>
  TdtpShape* HitTestWith(TPoint p, uint8_t& kind, HandlesOf handles, BodyOf body) const;

  TdtpDocument& FDoc;
  TdtpMouseState FMouseState = msIdle;
  TdtpShape* FHitShape = nullptr;
  TdtpShape* FEditedShape = nullptr;
  // Gesture data: the hit handle kind, the drag origin (Y at the press marker -1000
  // until the press sets it) and delta in document mm, the outlines on the overlay and
  // the delta they were drawn for, the Alt state they were taken with.
  uint8_t FHitKind = 0;
  TFloatPoint FDragOrigin{0, -1000}, FDragDelta{0, 0}, FOutlineDelta{0, 0};
  bool FOutlineShown = false, FAltState = false, FAltDown = false;
  bool FDblClickPending = false, FResizeMark = false;
  bool FBandShown = false, FInsertFrameShown = false;
  TFloatPoint FBandDelta{0, 0}, FInsertFrameDelta{0, 0};
  std::unique_ptr<TdtpShape> FInsertedShape;
  bool FInsertByDrag = false;
  bool FAdjustingScrollRange = false;
  int32_t FLastWidth = -1;
  // Hint state: the shape (by id, so that a freed one is never followed), where the
  // pointer was, and whether the window shows.
  int32_t FHintShapeId = 0;
  TPoint FHintPos;
  bool FHintShowing = false;
  // Hot-zone bookkeeping.
  uint32_t FHotZoneLastTick = 0;
  TPoint FHotZoneLastPos{-1, -1};
  bool FHotZoneActive = false;
  uint32_t FHotZoneElapsed = 0;
};

}  // namespace orv
