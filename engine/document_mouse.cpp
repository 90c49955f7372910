// Mouse and keyboard editing on the document: which shape and handle a press hits, the
// mouse state from the press to the release (dragging shapes, the rubber band, placing
// a new shape, in-place editing), snapping by the hit shape's reference corner, the XOR
// marks of a gesture on the window's overlay, the one undo group a drag holds, Ctrl
// copies, and the keys the document answers itself.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/handles.h"
#include "engine/page.h"

namespace orv {

namespace {

// SnapDocPoint compares this with ==, which is sound because the value is assigned and never
// computed, and -1000 is exact in a float. MouseDown writes it just before snapping the press, so
// only that one snap applies the reference corner.
constexpr float kOriginMarker = -1000;  // the drag origin's Y until a press sets it

// A range test, so the eight side and corner kinds must stay consecutive from hkTopLeft to hkTop.
// HandleCursor relies on the same run when it wraps modulo 8.
bool IsSideOrCorner(uint8_t kind) { return kind >= hkTopLeft && kind <= hkTop; }

// The shapes a drag or a band works on: top-level, selected, selectable and visible.
template <class F> void ForDragged(const TdtpDocument& doc, F&& f) {
  // Shapes are visited by index, and the count is read again on each pass, so f should change
  // shapes but not add, remove or reorder them.
  for (int i = 0; i < doc.ShapeCount(); ++i) {
    TdtpShape* s = doc.GetShapes(i);
    if (s && s->Selected() && s->AllowSelect() && s->Visible()) f(*s);
  }
}

}  // namespace

// ---- state ----------------------------------------------------------------------------

void TdtpDocument::SetState(TdtpMouseState value) {
  // Setting the current state again closes nothing and leaves a visible hint alone.
  if (value == FMouseState) return;
  CancelHint();
  switch (FMouseState) {
    case msDragging:
      // false means the tracked transform is not applied again: the ordinary steps of a drag have
      // already been applied by DraggingMove.
      DoDragEnd(false);
      EndHeldUndo();  // the drag's group ends with it, once
      break;
    case msRubberBand: DoRubberBandClose(false); break;
    case msInsertRect: DoInsertClose(false); break;
    default: break;  // an armed insertion and in-place editing go on
  }
  // Has to come after the switch, because DoDragEnd and DoRubberBandClose set the state to msIdle
  // themselves and would overwrite the new value.
  FMouseState = value;
}

void TdtpDocument::BeginHeldUndo() {
  // Makes the call repeatable. DraggingMove calls it on move after move, yet only the first opens
  // a group, so the whole drag is undone in one step.
  if (FIsUndoing) return;
  BeginUndo();
  FIsUndoing = true;
}

void TdtpDocument::EndHeldUndo() {
  if (!FIsUndoing) return;
  // Cleared before anything else runs, so a nested call made while the group is being closed
  // returns at the test above.
  FIsUndoing = false;
  // Set by DraggingMove once a side or corner drag has changed something. The focused shape drops
  // its caches and leaves the adjusting mode before the undo group closes.
  if (FIsRegenerate) {
    FIsRegenerate = false;
    if (TdtpShape* focused = FocusedShape()) {
      focused->FreeCaches();
      focused->SetAdjusting(false);
    }
  }
  // Someone else may have set the flag without a group (SetIsUndoing): nothing to close.
  if (FUndo.GroupCount() > 0) EndUndo();
}

void TdtpDocument::CancelMouseOperation() {
  // Forgets the double click, so the next release is handled as an ordinary one.
  FDblClickPending = false;
  if (FMouseState != msInsertArmed && FMouseState != msEditing) SetState(msIdle);
  // Marks left by a state that was entered oddly (a band drawn before a state change).
  if (FBandShown) DrawRubberBand(FBandDelta);
  // The draw methods are toggles, so the mark is removed by drawing it again at the delta it was
  // last drawn with. Calling one while its mark is hidden would put a mark on the screen, hence
  // the tests.
  if (FInsertFrameShown) DrawInsertRect(FInsertFrameDelta);
  if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
  FResizeMark = false;
  EndHeldUndo();
}

// ---- hit tests, snapping and cursors --------------------------------------------------

// The three hit tests differ only in which shapes offer their handles and which their
// bodies: handles first, then bodies, each from the topmost shape down.
template <class HandlesOf, class BodyOf>
TdtpShape* TdtpDocument::HitTestWith(TPoint p, uint8_t& kind, HandlesOf handles, BodyOf body) const {
  // Written first, so the caller reads hkNone after a miss and in a read-only document, where
  // nothing is ever hit.
  kind = hkNone;
  if (FReadOnly) return nullptr;
  // The separate pass lets a handle win over a body lying above it. If shape 0 is selected and the
  // body of shape 5 covers its corner, a press there takes the corner of shape 0.
  for (int i = ShapeCount() - 1; i >= 0; --i) {
    TdtpShape* s = GetShapes(i);
    if (!handles(*s)) continue;
    if (const uint8_t k = s->GetHandleAt(p)) {
      kind = k;
      return s;
    }
  }
  // Counting down from the last index gives the topmost shape first, since later shapes lie above
  // earlier ones.
  for (int i = ShapeCount() - 1; i >= 0; --i) {
    TdtpShape* s = GetShapes(i);
    if (body(*s) && s->HitTest(p)) {
      kind = hkBody;
      return s;
    }
  }
  return nullptr;
}

// Handles count only on selected shapes, so a press near the edge of an unselected one reaches its
// body or nothing.
TdtpShape* TdtpDocument::HitTest(TPoint p, uint8_t& kind) const {
  return HitTestWith(
      p, kind, [](const TdtpShape& s) { return s.Selected() && s.AllowSelect() && s.Visible(); },
      [](const TdtpShape& s) { return s.AllowSelect() && s.Visible(); });
}

TdtpShape* TdtpDocument::HitTestForDblClick(TPoint p, uint8_t& kind) const {
  return HitTestWith(
      p, kind, [](const TdtpShape& s) { return s.Selected(); }, [](const TdtpShape& s) { return s.AllowSelect(); });
}

// Bodies are accepted without any condition, so this also finds shapes that refuse selection,
// which the other two tests pass over.
TdtpShape* TdtpDocument::HitTestAll(TPoint p, uint8_t& kind) const {
  return HitTestWith(
      p, kind, [](const TdtpShape& s) { return s.Selected(); }, [](const TdtpShape&) { return true; });
}

// Snapping works in page coordinates: the page's left and top are subtracted first and added back
// at the end. Without a page, or with snap off, the point comes back as it was.
TFloatPoint TdtpDocument::SnapDocPoint(TFloatPoint p, bool snap) const {
  const TdtpPage* page = CurrentPage();
  if (!page || !snap) return p;
  TFloatPoint local{p.X - page->DocLeft(), p.Y - page->DocTop()};
  TFloatPoint snapped = page->SnapPoint(local);
  // True only for the snap made by a press on a shape. Later moves see a real origin and snap the
  // pointer plainly, and the difference between the two is what brings the reference point onto
  // the grid.
  if (FDragOrigin.Y == kOriginMarker && FHitShape) {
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
      // The nearer end is guessed from half the right coordinate. With Right at 100, a press at
      // local X 30 takes the top left corner and one at 70 the bottom right.
      case hkPoint: ref = b.Right / 2 >= local.X ? TFloatPoint{b.Left, b.Top} : TFloatPoint{b.Right, b.Bottom}; break;
      default: break;
    }
    // Suppose the grid rounds to the nearest 10, the corner is at (12, 7) and the press at (33,
    // 26). The press snaps to (30, 30), the corner to (10, 10), and the origin becomes (32, 27).
    // Moving to (50, 50) gives a delta of (18, 23), which puts the corner at (30, 30).
    const TFloatPoint snappedRef = page->SnapPoint(ref);
    snapped.X += ref.X - snappedRef.X;
    snapped.Y += ref.Y - snappedRef.Y;
  }
  return {snapped.X + page->DocLeft(), snapped.Y + page->DocTop()};
}

TCursor TdtpDocument::HandleCursor(const TdtpShape* shape, uint8_t kind) const {
  if (shape && IsSideOrCorner(kind)) {
    // Turns the angle into steps of 45 degrees, rounded by the added 22.5: 0 gives 0 steps, 45
    // gives 1, 90 gives 2. The outer modulo keeps the count within 0 to 7 for negative angles too.
    // The handle then moves on by that many kinds, so the arrow fits the rotated edge.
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
    default: return Cursor();
  }
}

// ---- marks ------------------------------------------------------------------------------

void TdtpDocument::DrawDragOutlines(TFloatPoint delta) {
  // Alt is latched only when the outline goes on. If it were read again on the way off, pressing
  // Alt in between would give another transform, and the XOR would leave the old outline behind.
  if (!FOutlineShown) FAltState = FAltDown;
  FOutlineShown = !FOutlineShown;
  FOutlineDelta = delta;
  TDirectPaint paint(*this);
  TCanvas* canvas = paint.Canvas();
  ForDragged(*this, [&](TdtpShape& s) {
    TdtpTransform m;
    s.TrackHandle(delta, FAltState, FHitKind, m);
    // Stored even when there is no canvas, so the shape's tracking transform follows the delta
    // whether or not anything is painted.
    s.SetTrackTransform(m);
    if (canvas) s.PaintTracking(*canvas);
  });
}

void TdtpDocument::DrawRubberBand(TFloatPoint delta) {
  // Flipped before the canvas test, so the flag follows the calls rather than what reached the
  // screen. Callers can therefore pair their draws without knowing whether painting worked.
  FBandShown = !FBandShown;
  FBandDelta = delta;
  TDirectPaint paint(*this);
  TCanvas* canvas = paint.Canvas();
  if (!canvas) return;
  TRect r = DocRectToScreen(FDragOrigin, delta);
  // A band pulled left or up gives a right edge below the left one, so the corners are put in
  // order: from 80 to 30 becomes 30 to 80.
  r = {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
  canvas->Pen().SetColor(FHandleColor);
  canvas->Pen().SetStyle(psDot);
  canvas->Pen().SetWidth(1);
  // Drawing the same rectangle twice in XOR mode restores the pixels, which is how the band is
  // erased. The clear brush keeps the inside untouched.
  canvas->Pen().SetMode(pmXor);
  canvas->Brush().SetStyle(bsClear);
  canvas->Rectangle(r);
}

void TdtpDocument::ScrollBy(int32_t dx, int32_t dy) {
  // The marks follow the document: taken off at the old mapping, drawn at the new one.
  const bool outline = FOutlineShown, band = FBandShown, frame = FInsertFrameShown;
  if (outline) DrawDragOutlines(FOutlineDelta);
  if (band) DrawRubberBand(FBandDelta);
  if (frame) DrawInsertRect(FInsertFrameDelta);
  TsdBufferScrollbox::ScrollBy(dx, dy);
  // The copies taken at the start decide here, because the first round of draws has already turned
  // the live flags off.
  if (outline) DrawDragOutlines(FOutlineDelta);
  if (band) DrawRubberBand(FBandDelta);
  if (frame) DrawInsertRect(FInsertFrameDelta);
}

// ---- drags, bands and editing -----------------------------------------------------------

void TdtpDocument::DoDragStart(TFloatPoint oldDelta) {
  // A drag needs something under the press.
  if (FHitKind == hkNone) return;
  // Pulling a handle works on one shape, so that shape takes the focus first. A body drag moves
  // the selection and leaves the focus as it is.
  if (FHitKind != hkBody) SetFocusedShape(FHitShape);
  if (FHitKind == hkBody && !SelectionCanMove()) {
    // With the kind cleared, further moves of the same press return at the first test instead of
    // asking again.
    FHitKind = hkNone;
    return;
  }
  FMouseState = msDragging;
  // The first outline uses the delta from before this move. The DraggingMove that follows erases
  // it and draws or applies the current one.
  DrawDragOutlines(oldDelta);
}

void TdtpDocument::DoDragEnd(bool apply) {
  if (FMouseState != msDragging) return;
  FMouseState = msIdle;
  // Must come before FHitKind is cleared below: the outline is computed from the kind, and a
  // different one would not cover the marks on the screen.
  if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
  if (apply) ApplyDragToSelection();
  FHitKind = hkNone;
  FHitShape = nullptr;
}

void TdtpDocument::ApplyDragToSelection() {
  for (int i = 0; i < ShapeCount(); ++i) {
    TdtpShape* s = GetShapes(i);
    // Applies the transform each shape got from the last DrawDragOutlines. Visibility is not asked
    // about here, unlike in ForDragged.
    if (s && s->Selected() && s->AllowSelect()) s->ApplyTracking();
  }
}

void TdtpDocument::SelectInRubberBand() {
  TRect r = DocRectToScreen(FDragOrigin, FDragDelta);
  r = {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
  TUpdateBracket update(*this);
  for (int i = 0; i < ShapeCount(); ++i) {
    TdtpShape* s = GetShapes(i);
    // Sets the selection both ways: shapes outside the band are deselected, and an empty rectangle
    // deselects all that qualify. Hidden shapes and those that refuse selection keep the state
    // they had.
    if (s->AllowSelect() && s->Visible()) s->SetSelected(!r.IsEmpty() && s->IntersectsScreenRect(r));
  }
  SetFocusedShape(GetSelection(0));
  update.Close();
}

void TdtpDocument::DoRubberBandClose(bool select) {
  if (FSilentUpdate) return;
  if (FMouseState == msRubberBand) {
    if (FBandShown) DrawRubberBand(FBandDelta);
    FMouseState = msIdle;
  }
  // The product is zero when either side is, so a band of (40, 0) selects nothing and leaves the
  // selection to the caller. MouseUp has cleared it by then.
  if (select && FDragDelta.X * FDragDelta.Y != 0) SelectInRubberBand();
}

void TdtpDocument::DoEditStart(TdtpShape* shape) {
  if (FSilentUpdate) return;
  // A null shape is stored as well, but the mouse state then stays as it was and no event is
  // raised.
  FEditedShape = shape;
  if (!shape) return;
  FMouseState = msEditing;
  shape->BeginEdit();
  // BeginEdit may already have ended the editing or moved it to another shape, so the event is
  // raised only if this shape is still the edited one.
  if (FEditedShape == shape && OnShapeEditStart) OnShapeEditStart(this, shape);
}

// ---- mouse ------------------------------------------------------------------------------

void TdtpDocument::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  FAltDown = shift.Contains(ssAlt) || IsKeyDown(VK_MENU);
  if (button != mbLeft) {
    TsdBufferScrollbox::MouseDown(button, shift, x, y);  // OnMouseDown, nothing else
    return;
  }
  SetFocus();
  // A group still held (an arrow key's) is closed rather than left open for ever.
  EndHeldUndo();
  if (shift.Contains(ssDouble)) {  // the second press of a double click
    DoubleClickDown(shift, x, y);
    return;
  }
  TdtpPage* page = CurrentPage();
  TFloatPoint local;
  // A guide under the pointer wins over any shape, and the document's OnMouseDown is not raised
  // for that press.
  if (FGuidesVisible && page && page->TryScreenToLocal({float(x), float(y)}, local) &&
      page->Guides()->HitTest(local).second >= 0) {
    page->GuideMouseDown(local);  // the page drags that guide; nothing else happens
    return;
  }
  // Runs before the state is looked at, so a handler can arm an insertion and have this same press
  // place it.
  if (OnMouseDown) OnMouseDown(this, mbLeft, shift, x, y);
  // The rectangle already stretches with the button up, so a second press must not reset its
  // origin. The release that follows completes it.
  if (FMouseState == msInsertRect) return;

  FDragDelta = {0, 0};
  // Has to be set before SnapDocPoint is called below, which reads it to know that this is the
  // press.
  FDragOrigin = {0, kOriginMarker};
  if (FMouseState == msInsertArmed) {
    // Armed: the new shape's far corner is what snaps.
    FHitShape = nullptr;
    FHitKind = hkBottomRight;
  } else {
    FHitShape = HitTest({x, y}, FHitKind);
  }
  const TFloatPoint docPoint = ScreenToDoc({float(x), float(y)});
  // Alt inverts the grid setting: with snapping on it gives a free point, with snapping off it
  // snaps.
  FDragOrigin = SnapDocPoint(docPoint, FSnapToGrid != FAltDown);

  // The edited shape may end its editing on the press (a click beside it), or arm an
  // insertion; the press then goes on in the state it left.
  if (FMouseState == msEditing && EditingDown(shift, x, y)) return;
  if (FMouseState == msInsertArmed) {
    InsertArmedDown();
    return;
  }
  if (FMode == vmEdit) IdleDown(shift, docPoint);
}

void TdtpDocument::DoubleClickDown(TShiftState shift, int32_t x, int32_t y) {
  // Tells MouseUp to swallow the release that belongs to this press.
  FDblClickPending = true;
  if (FMouseState == msEditing) {
    if (FEditedShape) FEditedShape->MouseDblClick(mbLeft, shift, x, y);
    return;
  }
  uint8_t kind = 0;
  TdtpShape* shape = HitTestForDblClick({x, y}, kind);
  if (!shape) return;
  if (FReadOnly || !shape->AllowEdit) {
    shape->DblClick();
    FHitShape = nullptr;
    return;
  }
  DoEditStart(shape);
}

bool TdtpDocument::EditingDown(TShiftState shift, int32_t x, int32_t y) {
  // Kept in a local because the call below may end the editing and change FEditedShape. Afterwards
  // the pointer is only compared, never followed.
  TdtpShape* edited = FEditedShape;
  if (edited) edited->MouseDown(mbLeft, shift, x, y);
  // While the shape goes on editing (a drawing in progress) the press is its alone.
  return FHitShape == edited || FMouseState == msEditing;
}

void TdtpDocument::InsertArmedDown() {
  // By drag, an empty rectangle opens here and grows with the moves. Otherwise the press alone
  // places the shape.
  if (FInsertByDrag) {
    FMouseState = msInsertRect;
    DrawInsertRect({0, 0});
  } else {
    DoInsertClose(true);
  }
}

void TdtpDocument::IdleDown(TShiftState shift, TFloatPoint docPoint) {
  // Comes before the hit shape is looked at, so with this method Ctrl starts a band even on top of
  // a shape.
  if (shift.Contains(ssCtrl) && FMultiSelectMethod == msmCtrl) {
    FMouseState = msRubberBand;
    // Replaces the snapped origin, so the band starts exactly under the pointer.
    FDragOrigin = docPoint;
    DrawRubberBand(FDragDelta);
    return;
  }
  TdtpShape* hit = FHitShape;
  if (hit) {
    if (shift.Contains(ssShift)) {
      ToggleShapeSelection(hit);
    } else if (FHitKind != hkBody || !hit->Selected()) {
      // Reached for a handle or an unselected body. A press on the body of a selected shape skips
      // this, which keeps a multiple selection together so it can be dragged as one.
      TUpdateBracket update(*this);
      ClearSelection();
      SetFocusedShape(hit);
      hit->SetSelected(true);
      update.Close();
    }
  }
  SetDragCursor(HandleCursor(hit, FHitKind));
  if (IsSideOrCorner(FHitKind)) {
    ChangeScreenCursor(DragCursor());
  } else if (FHitKind == hkRotate) {
    // Rotation is measured from the raw pointer; MouseMove does not snap this kind either, so both
    // ends of the delta agree.
    FDragOrigin = docPoint;
    ChangeScreenCursor(crDtpRotation);
  } else if (FHitKind == hkPoint) {
    ChangeScreenCursor(crSizeAll);
  } else if (FHitKind == hkBody) {
    ChangeScreenCursor(Cursor());
  } else {
    if (FMultiSelectMethod == msmSimple) {
      FMouseState = msRubberBand;
      FDragOrigin = docPoint;
      DrawRubberBand(FDragDelta);
    } else {
      // Without a simple band, a press on empty ground clears the selection at once. With one,
      // that waits for the release.
      ClearSelection();
    }
    SetFocusedShape(nullptr);
    ChangeScreenCursor(Cursor());
  }
}

void TdtpDocument::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TsdBufferScrollbox::MouseMove(shift, x, y);
  if (FHotZoneScrolling != hzsNoScroll && !FHotZoneActive) DoHotZoneScroll();
  FAltDown = shift.Contains(ssAlt) || IsKeyDown(VK_MENU);
  const bool left = shift.Contains(ssLeft);
  TdtpPage* page = CurrentPage();
  const bool guideDrag = page && FGuidesVisible && left && page->GuideDragging;
  if (guideDrag) {
    TFloatPoint p;
    if (page->TryScreenToLocal({float(x), float(y)}, p)) page->GuideMouseMove(p);
  }
  // Placed before the guide test so the hair lines keep following the pointer while a guide is
  // dragged.
  ShowHairLines({x, y});
  if (guideDrag) return;

  if (FMouseState == msEditing) {
    if (FEditedShape) FEditedShape->MouseMove(shift, x, y);
    return;
  }
  if (FMouseState == msInsertArmed) {
    // Armed: a button held from before the arming starts nothing.
    if (!left && FInsertedShape) ChangeScreenCursor(FInsertedShape->InsertCursor);
    return;
  }

  const TFloatPoint docPoint = ScreenToDoc({float(x), float(y)});
  // Rotation and an empty hit are left out, so those moves use the raw pointer even with snapping
  // on.
  const bool snapKind = (FHitKind >= hkBody && FHitKind <= hkTop) || FHitKind == hkPoint;
  const TFloatPoint current = (!left || !snapKind) ? docPoint : SnapDocPoint(docPoint, FSnapToGrid != FAltDown);
  const TFloatPoint oldDelta = FDragDelta;
  FDragDelta = {current.X - FDragOrigin.X, current.Y - FDragOrigin.Y};
  if (shift.Contains(ssShift) && FHitKind == hkBody) {
    // Shift keeps the longer axis: (3, -8) becomes (0, -8). On a tie the movement stays
    // horizontal.
    if (std::fabs(FDragDelta.X) < std::fabs(FDragDelta.Y)) FDragDelta.X = 0;
    else FDragDelta.Y = 0;
  }
  // Compared after snapping and the Shift rule, so a move that lands on the same grid point causes
  // no redraw.
  const bool changed = FDragDelta.X != oldDelta.X || FDragDelta.Y != oldDelta.Y;

  // The insertion rectangle follows the pointer with the button up too.
  if (FMouseState == msInsertRect) {
    InsertRectMove(changed);
    return;
  }
  if (!left) {
    HoverMove(shift, x, y);
    return;
  }
  switch (FMouseState) {
    case msRubberBand: RubberBandMove(changed); return;
    case msDragging: break;
    default:
      // May turn the press into a drag. If it does, this same move is carried on into DraggingMove
      // instead of being lost.
      IdlePressedMove(oldDelta);
      if (FMouseState != msDragging) return;
      break;
  }
  DraggingMove(shift, x, y, changed, current);
}

void TdtpDocument::InsertRectMove(bool changed) {
  if (changed) {
    // The old frame goes off at its own delta before the new one goes on; the other way round the
    // toggle would record the wrong state.
    if (FInsertFrameShown) DrawInsertRect(FInsertFrameDelta);
    DrawInsertRect(FDragDelta);
  }
  if (FInsertedShape) ChangeScreenCursor(FInsertedShape->InsertCursor);
}

void TdtpDocument::HoverMove(TShiftState shift, int32_t x, int32_t y) {
  FHitShape = nullptr;
  if (FMouseState == msRubberBand || FMouseState == msDragging) CancelMouseOperation();  // the release was lost
  if (shift.Contains(ssRight)) return;
  uint8_t kind = 0;
  TdtpShape* hit = HitTest({x, y}, kind);
  switch (kind) {
    case hkBody: ChangeScreenCursor(crHandPoint); break;
    case hkRotate: ChangeScreenCursor(crDtpRotation); break;
    case hkPoint: ChangeScreenCursor(crSizeAll); break;
    default: ChangeScreenCursor(IsSideOrCorner(kind) ? HandleCursor(hit, kind) : Cursor()); break;
  }
  if (hit && kind == hkBody) {
    // Staying on the shape already named by the id does not start the pause again. Moving over
    // from another shape's hint uses the short one.
    if (hit->ShapeId() != FHintShapeId)
      ShowShapeHint({x, y}, hit, HintShape() ? FHintShortPause : FHintPause);
  } else {
    FHintShapeId = 0;
    CancelHint();
  }
}

void TdtpDocument::RubberBandMove(bool changed) {
  ChangeScreenCursor(Cursor());
  if (changed) {
    if (FBandShown) DrawRubberBand(FBandDelta);
    DrawRubberBand(FDragDelta);
  }
}

void TdtpDocument::IdlePressedMove(TFloatPoint oldDelta) {
  if (!Focused()) return;
  const double sx = FDragDelta.X * FScreenDpm, sy = FDragDelta.Y * FScreenDpm;
  // A small dead zone, so a click with a shaky hand moves nothing: a step of (1, 1) gives 2 and is
  // ignored, (2, 0) gives 4 and starts the drag.
  if (sx * sx + sy * sy <= 3) return;
  DoDragStart(oldDelta);
  if (FHitKind == hkBody) {
    ChangeScreenCursor(crSizeAll);
    FResizeMark = false;
  } else if (IsSideOrCorner(FHitKind)) {
    FResizeMark = true;
  }
}

void TdtpDocument::DraggingMove(TShiftState shift, int32_t x, int32_t y, bool changed, TFloatPoint current) {
  // Only body drags leave the control this way; handle drags go on outside it. A pointer exactly
  // at Width() or Height() still counts as inside.
  if (FHitKind == hkBody && (x < 0 || x > Width() || y < 0 || y > Height())) {
    // Out of the control: a drag-and-drop takes over, and the release goes to it.
    FResizeMark = false;
    // Needed before BeginDrag: it takes the outline off, closes the undo group and returns the
    // state to idle.
    CancelMouseOperation();
    BeginDrag();
    return;
  }
  const bool ctrl = shift.Contains(ssCtrl);
  if (FHitKind == hkRotate) {
    if (!FIsUndoing) {
      FIsRegenerate = false;
      BeginHeldUndo();
    }
  } else if (IsSideOrCorner(FHitKind)) {
    FResizeMark = true;
    BeginHeldUndo();
  } else if (FHitKind == hkBody) {
    // With Ctrl the originals stay where they are, so no group is opened for them here.
    if (ctrl) {
      ChangeScreenCursor(crDtpSizeCopy);
    } else {
      ChangeScreenCursor(crSizeAll);
      BeginHeldUndo();
    }
  }
  // A point drag opens no group: its changes are separate commands.
  if (!changed) return;
  if (ctrl) {
    // Copies are made at the release; until then only outlines move.
    if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
    DrawDragOutlines(FDragDelta);
    return;
  }
  if (FResizeMark) FIsRegenerate = true;
  // The outline has to go while the shapes are still where it was drawn from; once they move it
  // could no longer be matched.
  if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
  FAltState = FAltDown;
  const TFloatPoint delta = FDragDelta;
  ForDragged(*this, [&](TdtpShape& s) {
    TUpdateBracket update(s);
    TdtpTransform m;
    s.TrackHandle(delta, FAltState, FHitKind, m);
    s.ApplyTracking();
    update.Close();
  });
  // The step is now part of the shapes, so the next one starts here. From 10, a move to 14 applies
  // 4 and the next to 20 applies 6, making 10 in all. Keeping the old origin would add the first 4
  // twice.
  FDragOrigin = current;
  FDragDelta = {0, 0};
}

void TdtpDocument::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  FAltDown = shift.Contains(ssAlt) || IsKeyDown(VK_MENU);
  if (button != mbLeft) {
    TsdBufferScrollbox::MouseUp(button, shift, x, y);
    return;
  }
  if (FDblClickPending) {
    FDblClickPending = false;
    DoDragEnd(false);
    return;
  }
  TdtpPage* page = CurrentPage();
  if (page && FGuidesVisible && page->GuideDragging) {
    TFloatPoint p;
    // Off the page there is no local point to hand over, so the guide drag is ended without one.
    if (page->TryScreenToLocal({float(x), float(y)}, p)) page->GuideMouseUp(p);
    else page->EndGuideDrag(true);
    return;
  }
  switch (FMouseState) {
    case msEditing:
      if (FEditedShape) FEditedShape->MouseUp(button, shift, x, y);
      break;
    case msInsertRect:
      // A click without movement leaves the rectangle open: it then follows the pointer with the
      // button up, and the next release with a nonzero delta completes it.
      if (FDragDelta.X != 0 || FDragDelta.Y != 0) DoInsertClose(true);
      break;
    case msRubberBand:
      // Done first because a band without area selects nothing, so a plain click on empty ground
      // still clears the selection.
      ClearSelection();
      DoRubberBandClose(true);
      break;
    case msDragging: {
      // Read before DoDragEnd, which resets the hit kind.
      const bool copy = FHitKind == hkBody && shift.Contains(ssCtrl);
      const TFloatPoint delta = FDragDelta;
      DoDragEnd(false);
      if (copy) {
        // The copy goes through XML: the selection is written out, cleared and read back, and the
        // selected shapes are then shifted by the drag's delta.
        const std::string text = SelectionToXml();
        ClearSelection();
        SelectionFromXml(text);
        for (int i = 0; i < SelectedCount(); ++i) {
          TdtpShape* s = GetSelection(i);
          s->SetBoundsLeft(s->GetBoundsLeft() + delta.X);
          s->SetBoundsTop(s->GetBoundsTop() + delta.Y);
        }
      }
      EndHeldUndo();
      FMouseState = msIdle;
      if (TdtpShape* focused = FocusedShape()) DoShapeChanged(focused);
      break;
    }
    default:
      break;
  }
  // Raised after the gesture is finished, so a handler sees the final state. Releases that end a
  // guide drag or a double click return earlier and do not get here.
  if (OnMouseUp) OnMouseUp(this, mbLeft, shift, x, y);
}

// ---- drag and drop ----------------------------------------------------------------------

TDragRecord TdtpDocument::DragRecord() const {
  TDragRecord record = TsdBufferScrollbox::DragRecord();
  record.Kind = dikShape;
  const TdtpShape* focused = FocusedShape();
  // -1 stands for no focused shape.
  record.Index = focused ? focused->GetIndex() : -1;
  return record;
}

void TdtpDocument::LocateDragOnPage(TDragInfo& info) const {
  const TdtpPage* page = CurrentPage();
  info.HasPagePoint = page && page->TryScreenToLocal({float(info.Point.X), float(info.Point.Y)}, info.PagePoint);
  // Cleared on failure, so no point left from an earlier call can be taken for a current one.
  if (!info.HasPagePoint) info.PagePoint = {};
}

void TdtpDocument::DragOver(TDragInfo& info, TDragState state, bool& accept) {
  LocateDragOnPage(info);
  TsdBufferScrollbox::DragOver(info, state, accept);
}

void TdtpDocument::DragDrop(TDragInfo& info) {
  // The page point is worked out again for the drop before info is passed on, rather than trusted
  // from the last DragOver.
  LocateDragOnPage(info);
  TsdBufferScrollbox::DragDrop(info);
}

void TdtpDocument::CaptureLost() {
  // Whatever the held button had started ends here; no release will come.
  for (auto& page : FPages)
    if (page->DraggedGuide != -1 || page->GuideDragging) page->EndGuideDrag(true);
  FHotZoneActive = false;
  CancelMouseOperation();
  TsdBufferScrollbox::CaptureLost();
}

void TdtpDocument::FocusChanged(bool focused) {
  // An armed insertion and in-place editing survive the loss of focus, because
  // CancelMouseOperation leaves both states alone.
  if (!focused) CancelMouseOperation();
  TsdBufferScrollbox::FocusChanged(focused);
}

// ---- keys -------------------------------------------------------------------------------

void TdtpDocument::KeyDown(uint16_t& key, TShiftState shift) {
  // The edited shape gets every key first, so Escape, F2 and the arrows do not act on the document
  // while it is editing.
  if (FMouseState == msEditing && FEditedShape) {
    FEditedShape->KeyDown(key, shift);
    return;
  }
  switch (key) {
    case VK_ESCAPE:
      CancelMouseOperation();
      // CancelMouseOperation keeps an armed insertion, so Escape has to end that state itself
      // before the insertion is closed as refused.
      if (FMouseState == msInsertArmed) FMouseState = msIdle;
      DoInsertClose(false);
      ChangeScreenCursor(Cursor());
      break;
    case VK_F2:
      if (HasSelection()) DoEditStart(GetSelection(0));
      break;
    case VK_F5:
      if (TdtpPage* page = CurrentPage()) page->UpdateShapeTree();
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Returns without the inherited handling, so the arrows do nothing at all when the selection
      // may not move. The other keys, Escape included, still reach it.
      if (!SelectionCanMove()) return;
      break;
    default:
      break;
  }
  TsdBufferScrollbox::KeyDown(key, shift);
}

void TdtpDocument::KeyPress(char16_t& key) {
  if (FMouseState == msEditing && FEditedShape) {
    FEditedShape->KeyPress(key);
    return;
  }
  TsdBufferScrollbox::KeyPress(key);
}

void TdtpDocument::KeyUp(uint16_t& key, TShiftState shift) {
  if (FMouseState == msEditing && FEditedShape) {
    FEditedShape->KeyUp(key, shift);
    return;
  }
  TsdBufferScrollbox::KeyUp(key, shift);
}

}  // namespace orv
