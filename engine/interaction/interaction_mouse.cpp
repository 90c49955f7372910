// The pointer and the keys on the view: a press by the state it finds (a double click,
// in-place editing, an armed insertion, a hit or a band), a move by the state it is in
// (hover, band, insertion rectangle, a drag that applies as it goes), a release that
// ends the gesture (Ctrl copies at the release), the keys the document answers itself,
// and a drag of shapes off the view.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/brackets.h"
#include "engine/interaction/interaction.h"
#include "engine/page.h"

namespace orv {

// ---- mouse ------------------------------------------------------------------------------

void TdtpInteraction::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Read before the button is looked at, so the field is fresh for every press. The snapping below
  // and the handle tracking of a drag both depend on it.
  FAltDown = shift.Contains(ssAlt) || FDoc.IsKeyDown(VK_MENU);
  if (button != mbLeft) {
    FDoc.TsdBufferScrollbox::MouseDown(button, shift, x, y);  // OnMouseDown, nothing else
    return;
  }
  FDoc.SetFocus();
  // A group still held (an arrow key's) is closed rather than left open for ever.
  EndHeldUndo();
  if (shift.Contains(ssDouble)) {  // the second press of a double click
    DoubleClickDown(shift, x, y);
    return;
  }
  TdtpPage* page = FDoc.CurrentPage();
  TFloatPoint local;
  // A guide wins over a shape beneath it: this test comes before HitTest, and a press it takes
  // leaves FMouseState alone and does not raise OnMouseDown.
  if (FDoc.GuidesVisible() && page && page->TryScreenToLocal({float(x), float(y)}, local) &&
      page->Guides()->HitTest(local).second >= 0) {
    page->GuideMouseDown(local);  // the page drags that guide; nothing else happens
    return;
  }
  // The handler runs before the state is read again, so an insertion it arms takes this same
  // press.
  if (FDoc.OnMouseDown) FDoc.OnMouseDown(&FDoc, mbLeft, shift, x, y);
  // A press while the insertion rectangle is already out keeps its origin. After a press and
  // release on one spot the rectangle stays and follows the pointer; this second press changes
  // nothing, and its release places the shape.
  if (FMouseState == msInsertRect) return;

  // The zero delta matters to an insertion by click: it closes during this press, and
  // PlaceInsertedShape takes a zero delta to mean the shape's own size.
  FDragDelta = {0, 0};
  FDragOrigin = {0, OriginMarker};
  if (FMouseState == msInsertArmed) {
    // Armed: the new shape's far corner is what snaps.
    FHitShape = nullptr;
    FHitKind = hkBottomRight;
  } else {
    FHitShape = HitTest({x, y}, FHitKind);
  }
  const TFloatPoint docPoint = FDoc.ScreenToDoc({float(x), float(y)});
  // The comparison works as an exclusive or, so Alt reverses the grid setting: grid on with Alt
  // held does not snap, grid off with Alt held does.
  FDragOrigin = SnapDocPoint(docPoint, FDoc.SnapToGrid() != FAltDown);

  // The edited shape may end its editing on the press (a click beside it), or arm an
  // insertion; the press then goes on in the state it left.
  if (FMouseState == msEditing && EditingDown(shift, x, y)) return;
  if (FMouseState == msInsertArmed) {
    InsertArmedDown();
    return;
  }
  if (FDoc.Mode() == vmEdit) IdleDown(shift, docPoint);
}

void TdtpInteraction::DoubleClickDown(TShiftState shift, int32_t x, int32_t y) {
  // Set ahead of every return below, because the release that follows belongs to the double click:
  // MouseUp clears the flag, ends any drag and does nothing more.
  FDblClickPending = true;
  if (FMouseState == msEditing) {
    if (FEditedShape) FEditedShape->MouseDblClick(mbLeft, shift, x, y);
    return;
  }
  uint8_t kind = 0;
  TdtpShape* shape = HitTestForDblClick({x, y}, kind);
  if (!shape) return;
  if (FDoc.ReadOnly() || !shape->AllowEdit) {
    shape->DblClick();
    FHitShape = nullptr;
    return;
  }
  FDoc.DoEditStart(shape);
}

// Returns true when the press is used up. The pointer is copied first because the shape may end
// its own editing inside MouseDown and so change FEditedShape; afterwards the copy is only
// compared, not followed. FHitShape was set by the caller before this call.
bool TdtpInteraction::EditingDown(TShiftState shift, int32_t x, int32_t y) {
  TdtpShape* edited = FEditedShape;
  if (edited) edited->MouseDown(mbLeft, shift, x, y);
  // While the shape goes on editing (a drawing in progress) the press is its alone.
  return FHitShape == edited || FMouseState == msEditing;
}

// By drag, an empty frame is drawn at once so that the next move has one to take off. By click,
// the shape is placed on the press, and the release finds the state that DoInsertClose left.
void TdtpInteraction::InsertArmedDown() {
  if (FInsertByDrag) {
    FMouseState = msInsertRect;
    DrawInsertRect({0, 0});
  } else {
    DoInsertClose(true);
  }
}

// A press on a shape only settles selection, focus and cursor. The state does not become
// msDragging here; IdlePressedMove starts the drag once the pointer has gone far enough.
void TdtpInteraction::IdleDown(TShiftState shift, TFloatPoint docPoint) {
  if (shift.Contains(ssCtrl) && FDoc.MultiSelectMethod() == msmCtrl) {
    FMouseState = msRubberBand;
    // A band starts at the raw point, replacing the snapped origin that MouseDown stored.
    FDragOrigin = docPoint;
    DrawRubberBand(FDragDelta);
    return;
  }
  TdtpShape* hit = FHitShape;
  if (hit) {
    if (shift.Contains(ssShift)) {
      FDoc.ToggleShapeSelection(hit);
    } else if (FHitKind != hkBody || !hit->Selected()) {
      TUpdateBracket update(FDoc);
      FDoc.ClearSelection();
      FDoc.SetFocusedShape(hit);
      hit->SetSelected(true);
      update.Close();
    }
  }
  FDoc.SetDragCursor(HandleCursor(hit, FHitKind));
  if (IsSideOrCorner(FHitKind)) {
    FDoc.ChangeScreenCursor(FDoc.DragCursor());
  } else if (FHitKind == hkRotate) {
    FDragOrigin = docPoint;
    FDoc.ChangeScreenCursor(crDtpRotation);
  } else if (FHitKind == hkPoint) {
    FDoc.ChangeScreenCursor(crSizeAll);
  } else if (FHitKind == hkBody) {
    FDoc.ChangeScreenCursor(FDoc.Cursor());
  } else {
    // With msmSimple the old selection stays while the band is drawn and is cleared at the
    // release; with the other methods a press on nothing clears it now.
    if (FDoc.MultiSelectMethod() == msmSimple) {
      FMouseState = msRubberBand;
      FDragOrigin = docPoint;
      DrawRubberBand(FDragDelta);
    } else {
      FDoc.ClearSelection();
    }
    FDoc.SetFocusedShape(nullptr);
    FDoc.ChangeScreenCursor(FDoc.Cursor());
  }
}

void TdtpInteraction::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  FDoc.TsdBufferScrollbox::MouseMove(shift, x, y);
  // A move only starts the scrolling. Once it is active, the hot-zone timer calls DoHotZoneScroll
  // instead, so moves do not add extra steps.
  if (FDoc.HotZoneScrolling() != hzsNoScroll && !FHotZoneActive) DoHotZoneScroll();
  FAltDown = shift.Contains(ssAlt) || FDoc.IsKeyDown(VK_MENU);
  const bool left = shift.Contains(ssLeft);
  TdtpPage* page = FDoc.CurrentPage();
  const bool guideDrag = page && FDoc.GuidesVisible() && left && page->GuideDragging;
  if (guideDrag) {
    TFloatPoint p;
    if (page->TryScreenToLocal({float(x), float(y)}, p)) page->GuideMouseMove(p);
  }
  // Comes before the guide's return so that the ruler marks keep following the pointer while a
  // guide is dragged.
  ShowHairLines({x, y});
  if (guideDrag) return;

  if (FMouseState == msEditing) {
    if (FEditedShape) FEditedShape->MouseMove(shift, x, y);
    return;
  }
  if (FMouseState == msInsertArmed) {
    // Armed: a button held from before the arming starts nothing.
    if (!left && FInsertedShape) FDoc.ChangeScreenCursor(FInsertedShape->InsertCursor);
    return;
  }

  const TFloatPoint docPoint = FDoc.ScreenToDoc({float(x), float(y)});
  const bool snapKind = (FHitKind >= hkBody && FHitKind <= hkTop) || FHitKind == hkPoint;
  const TFloatPoint current =
      (!left || !snapKind) ? docPoint : SnapDocPoint(docPoint, FDoc.SnapToGrid() != FAltDown);
  // Kept before the field is overwritten: it decides whether anything changed, and DoDragStart
  // receives it as well.
  const TFloatPoint oldDelta = FDragDelta;
  FDragDelta = {current.X - FDragOrigin.X, current.Y - FDragOrigin.Y};
  // Shift holds a body drag to the longer axis: a delta of (30, 12) becomes (30, 0), and (5, -9)
  // becomes (0, -9). On a tie the horizontal part stays.
  if (shift.Contains(ssShift) && FHitKind == hkBody) {
    if (std::fabs(FDragDelta.X) < std::fabs(FDragDelta.Y)) FDragDelta.X = 0;
    else FDragDelta.Y = 0;
  }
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
      // The state is tested again after this call, so the move that starts a drag is also applied
      // by DraggingMove, without waiting for the next one.
      IdlePressedMove(oldDelta);
      if (FMouseState != msDragging) return;
      break;
  }
  DraggingMove(shift, x, y, changed, current);
}

void TdtpInteraction::InsertRectMove(bool changed) {
  if (changed) {
    // The frame is drawn in XOR, so drawing it again at its old delta removes it. That has to
    // happen before the new one is drawn, or the old frame would stay on the overlay.
    if (FInsertFrameShown) DrawInsertRect(FInsertFrameDelta);
    DrawInsertRect(FDragDelta);
  }
  if (FInsertedShape) FDoc.ChangeScreenCursor(FInsertedShape->InsertCursor);
}

void TdtpInteraction::HoverMove(TShiftState shift, int32_t x, int32_t y) {
  FHitShape = nullptr;
  if (FMouseState == msRubberBand || FMouseState == msDragging) CancelMouseOperation();  // the release was lost
  if (shift.Contains(ssRight)) return;
  uint8_t kind = 0;
  TdtpShape* hit = HitTest({x, y}, kind);
  switch (kind) {
    case hkBody: FDoc.ChangeScreenCursor(crHandPoint); break;
    case hkRotate: FDoc.ChangeScreenCursor(crDtpRotation); break;
    case hkPoint: FDoc.ChangeScreenCursor(crSizeAll); break;
    default: FDoc.ChangeScreenCursor(IsSideOrCorner(kind) ? HandleCursor(hit, kind) : FDoc.Cursor()); break;
  }
  if (hit && kind == hkBody) {
    // Resting on the same shape does not restart the hint timer. Going straight from one hinted
    // shape to another uses the short pause; leaving shapes sets the id to 0, so the next hint
    // waits the full pause.
    if (hit->ShapeId() != FHintShapeId)
      FDoc.ShowShapeHint({x, y}, hit, HintShape() ? FDoc.HintShortPause() : FDoc.HintPause());
  } else {
    FHintShapeId = 0;
    FDoc.CancelHint();
  }
}

void TdtpInteraction::RubberBandMove(bool changed) {
  FDoc.ChangeScreenCursor(FDoc.Cursor());
  if (changed) {
    if (FBandShown) DrawRubberBand(FBandDelta);
    DrawRubberBand(FDragDelta);
  }
}

void TdtpInteraction::IdlePressedMove(TFloatPoint oldDelta) {
  if (!FDoc.Focused()) return;
  const double sx = FDragDelta.X * FDoc.ScreenDpm(), sy = FDragDelta.Y * FDoc.ScreenDpm();
  // The distance is in screen pixels, squared: a move of (1, 1) gives 2 and is still a click,
  // while (2, 0) gives 4 and starts a drag.
  if (sx * sx + sy * sy <= 3) return;
  DoDragStart(oldDelta);
  if (FHitKind == hkBody) {
    FDoc.ChangeScreenCursor(crSizeAll);
    FResizeMark = false;
  } else if (IsSideOrCorner(FHitKind)) {
    FResizeMark = true;
  }
}

void TdtpInteraction::DraggingMove(TShiftState shift, int32_t x, int32_t y, bool changed, TFloatPoint current) {
  if (FHitKind == hkBody && (x < 0 || x > FDoc.Width() || y < 0 || y > FDoc.Height())) {
    // Out of the control: a drag-and-drop takes over, and the release goes to it.
    FResizeMark = false;
    CancelMouseOperation();
    FDoc.BeginDrag();
    return;
  }
  const bool ctrl = shift.Contains(ssCtrl);
  if (FHitKind == hkRotate) {
    if (!FDoc.IsUndoing()) {
      FDoc.SetIsRegenerate(false);
      BeginHeldUndo();
    }
  } else if (IsSideOrCorner(FHitKind)) {
    FResizeMark = true;
    // Asked for on every move of the drag, while MouseUp ends the group once, so the steps of one
    // gesture are undone together.
    BeginHeldUndo();
  } else if (FHitKind == hkBody) {
    if (ctrl) {
      FDoc.ChangeScreenCursor(crDtpSizeCopy);
    } else {
      FDoc.ChangeScreenCursor(crSizeAll);
      BeginHeldUndo();
    }
  }
  // A point drag opens no group: its changes are separate commands.
  if (!changed) return;
  if (ctrl) {
    // Copies are made at the release; until then only outlines move.
    if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
    // FDragOrigin is not advanced on this path, so the delta keeps growing from the last applied
    // step; MouseUp moves the copies by that whole distance.
    DrawDragOutlines(FDragDelta);
    return;
  }
  if (FResizeMark) FDoc.SetIsRegenerate(true);
  // Outlines remain if Ctrl was let go during the drag; they come off before the shapes themselves
  // move.
  if (FOutlineShown) DrawDragOutlines(FOutlineDelta);
  FAltState = FAltDown;
  const TFloatPoint delta = FDragDelta;
  ForDragged([&](TdtpShape& s) {
    TUpdateBracket update(s);
    TdtpTransform m;
    s.TrackHandle(delta, FAltState, FHitKind, m);
    s.ApplyTracking();
    update.Close();
  });
  // Each step is applied relative to the one before. From an origin of 10, a pointer at 14 moves
  // the shapes by 4; at 15 it moves them by 1 more. Without the new origin the second step would
  // add 5.
  FDragOrigin = current;
  FDragDelta = {0, 0};
}

void TdtpInteraction::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  FAltDown = shift.Contains(ssAlt) || FDoc.IsKeyDown(VK_MENU);
  if (button != mbLeft) {
    FDoc.TsdBufferScrollbox::MouseUp(button, shift, x, y);
    return;
  }
  if (FDblClickPending) {
    FDblClickPending = false;
    DoDragEnd(false);
    return;
  }
  TdtpPage* page = FDoc.CurrentPage();
  if (page && FDoc.GuidesVisible() && page->GuideDragging) {
    TFloatPoint p;
    // If the release point has no place on the page, the guide drag is still ended, so that it
    // does not outlive the button.
    if (page->TryScreenToLocal({float(x), float(y)}, p)) page->GuideMouseUp(p);
    else page->EndGuideDrag(true);
    return;
  }
  switch (FMouseState) {
    case msEditing:
      if (FEditedShape) FEditedShape->MouseUp(button, shift, x, y);
      break;
    case msInsertRect:
      // A zero delta leaves the rectangle open instead of placing the shape, which allows
      // insertion by two separate clicks.
      if (FDragDelta.X != 0 || FDragDelta.Y != 0) DoInsertClose(true);
      break;
    case msRubberBand:
      FDoc.ClearSelection();
      DoRubberBandClose(true);
      break;
    case msDragging: {
      // Both values are taken before DoDragEnd, so the copying does not depend on what that call
      // leaves in the fields.
      const bool copy = FHitKind == hkBody && shift.Contains(ssCtrl);
      const TFloatPoint delta = FDragDelta;
      DoDragEnd(false);
      if (copy) {
        const std::string text = FDoc.SelectionToXml();
        FDoc.ClearSelection();
        // The loop below relies on the shapes read back being the selection: it shifts whatever is
        // selected now, and the originals were deselected just before.
        FDoc.SelectionFromXml(text);
        for (int i = 0; i < FDoc.SelectedCount(); ++i) {
          TdtpShape* s = FDoc.GetSelection(i);
          s->SetBoundsLeft(s->GetBoundsLeft() + delta.X);
          s->SetBoundsTop(s->GetBoundsTop() + delta.Y);
        }
      }
      EndHeldUndo();
      FMouseState = msIdle;
      if (TdtpShape* focused = FDoc.FocusedShape()) FDoc.DoShapeChanged(focused);
      break;
    }
    default:
      break;
  }
  if (FDoc.OnMouseUp) FDoc.OnMouseUp(&FDoc, mbLeft, shift, x, y);
}

// ---- drag and drop, capture and focus ---------------------------------------------------

TDragRecord TdtpInteraction::DragRecord() const {
  TDragRecord record = FDoc.TsdBufferScrollbox::DragRecord();
  record.Kind = dikShape;
  const TdtpShape* focused = FDoc.FocusedShape();
  record.Index = focused ? focused->GetIndex() : -1;
  return record;
}

void TdtpInteraction::LocateDragOnPage(TDragInfo& info) const {
  const TdtpPage* page = FDoc.CurrentPage();
  // The conversion is tried only when there is a page. On failure the point is zeroed, so a
  // receiver must test HasPagePoint and not take (0, 0) for a real position.
  info.HasPagePoint = page && page->TryScreenToLocal({float(info.Point.X), float(info.Point.Y)}, info.PagePoint);
  if (!info.HasPagePoint) info.PagePoint = {};
}

void TdtpInteraction::DragOver(TDragInfo& info, TDragState state, bool& accept) {
  LocateDragOnPage(info);
  FDoc.TsdBufferScrollbox::DragOver(info, state, accept);
}

void TdtpInteraction::DragDrop(TDragInfo& info) {
  LocateDragOnPage(info);
  FDoc.TsdBufferScrollbox::DragDrop(info);
}

void TdtpInteraction::CaptureLost() {
  // Whatever the held button had started ends here; no release will come.
  for (int i = 0; i < FDoc.PageCount(); ++i) {
    TdtpPage* page = FDoc.GetPages(i);
    // All pages are checked, not just the current one, so no guide stays caught on a page that has
    // since been switched away.
    if (page->DraggedGuide != -1 || page->GuideDragging) page->EndGuideDrag(true);
  }
  FHotZoneActive = false;
  CancelMouseOperation();
  FDoc.TsdBufferScrollbox::CaptureLost();
}

void TdtpInteraction::FocusChanged(bool focused) {
  if (!focused) CancelMouseOperation();
  FDoc.TsdBufferScrollbox::FocusChanged(focused);
}

// ---- keys -------------------------------------------------------------------------------

void TdtpInteraction::KeyDown(uint16_t& key, TShiftState shift) {
  // While a shape is being edited it gets every key, Escape and F2 included; the document's own
  // keys below do not apply.
  if (FMouseState == msEditing && FEditedShape) {
    FEditedShape->KeyDown(key, shift);
    return;
  }
  switch (key) {
    case VK_ESCAPE:
      CancelMouseOperation();
      // DoInsertClose returns at once during a silent update without touching the state, so the
      // armed state is dropped here first. Otherwise it frees the shape still held.
      if (FMouseState == msInsertArmed) FMouseState = msIdle;
      DoInsertClose(false);
      FDoc.ChangeScreenCursor(FDoc.Cursor());
      break;
    case VK_F2:
      if (FDoc.HasSelection()) FDoc.DoEditStart(FDoc.GetSelection(0));
      break;
    case VK_F5:
      if (TdtpPage* page = FDoc.CurrentPage()) page->UpdateShapeTree();
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Returning here keeps the arrow key from the base class when the selection may not move.
      if (!FDoc.SelectionCanMove()) return;
      break;
    default:
      break;
  }
  FDoc.TsdBufferScrollbox::KeyDown(key, shift);
}

void TdtpInteraction::KeyPress(char16_t& key) {
  if (FMouseState == msEditing && FEditedShape) {
    FEditedShape->KeyPress(key);
    return;
  }
  FDoc.TsdBufferScrollbox::KeyPress(key);
}

void TdtpInteraction::KeyUp(uint16_t& key, TShiftState shift) {
  if (FMouseState == msEditing && FEditedShape) {
    FEditedShape->KeyUp(key, shift);
    return;
  }
  FDoc.TsdBufferScrollbox::KeyUp(key, shift);
}

}  // namespace orv
