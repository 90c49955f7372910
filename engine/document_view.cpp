// The document's live view: shape hints, the 50 ms animation tick with its automatic
// thumbnail updates, hot-zone scrolling near the edges, the mouse wheel, the removal of
// shapes posted for later, and the part of the mouse handling that guides, hair lines
// and hints need.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/document.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "platform/ui/time_source.h"

namespace orv {

namespace {

// The shape with this id among the shapes of the page, at any depth; nullptr for none.
TdtpShape* FindById(TdtpShape* shape, int32_t id) {
  if (!shape || id == 0) return nullptr;
  if (shape->ShapeId() == id) return shape;
  for (int i = 0; i < shape->GetShapeCount(); ++i)
    if (TdtpShape* s = FindById(shape->GetShapes(i), id)) return s;
  return nullptr;
}

}  // namespace

// ---- hints ------------------------------------------------------------------------------

TdtpShape* TdtpDocument::HintShape() const { return FindById(CurrentPage(), FHintShapeId); }

void TdtpDocument::ShowShapeHint(TPoint pos, TdtpShape* shape, int pause) {
  CancelHint();
  if (!shape || !shape->GetShowHint() || shape->GetHint().empty()) return;
  FHintShapeId = shape->ShapeId();
  FHintPos = pos;
  StartTimer(HintTimerId, static_cast<uint32_t>(std::max(pause, 0)));
}

void TdtpDocument::CancelHint() {
  if (FHintShowing) HideHintWindow();
  FHintShowing = false;
  StopTimer(HintTimerId);
}

// ---- the animation tick and thumbnails ------------------------------------------------

bool TdtpDocument::MouseOperationInProgress() const {
  if (FMouseState != msIdle || MouseCapture()) return true;
  for (const auto& page : FPages)
    if (page->DraggedGuide != -1 || page->GuideDragging) return true;
  return false;
}

void TdtpDocument::AutoUpdatePages() {
  if (!FAutoPageUpdate || !CurrentPage()) return;
  const uint32_t now = TimeSource().TickCount();
  if (MouseOperationInProgress()) FLastChangeTick = now;
  const int64_t quiet = std::abs(int64_t(static_cast<int32_t>(now - FLastChangeTick)));
  if (quiet < FPageUpdateInterval) return;
  // One page a tick: the window keeps answering between pages, and nothing runs the
  // event loop from inside this walk (where a handler could free the pages).
  for (auto& page : FPages)
    if (page->ThumbnailDirty()) {
      try {
        page->UpdateThumbnail();
      } catch (const std::exception&) {
        // A page with a shape that fails to draw has no thumbnail until it changes
        // again, rather than failing out of the timer at every tick.
        page->SetThumbnail(nullptr);
      }
      return;
    }
}

void TdtpDocument::TimerFired(int32_t id) {
  switch (id) {
    case AnimationTimerId: {
      if (FAnimating) return;
      FAnimating = true;
      struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
      } done{FAnimating};
      AutoUpdatePages();
      if (OnAnimate) OnAnimate(this);
      for (int i = 0; i < ShapeCount(); ++i)
        if (TdtpShape* s = GetShapes(i)) s->Animate();
      return;
    }
    case HintTimerId: {
      if (FHintShowing) {  // shown long enough
        CancelHint();
        return;
      }
      TdtpShape* shape = HintShape();
      if (!shape) {
        CancelHint();
        return;
      }
      const TPoint at = ClientToScreen(FHintPos);
      const TRect screen = ScreenRect();
      ShowHintWindow(shape->GetHint(), {at.X, at.Y + 24}, HintColor, screen.Width() / 2);
      FHintShowing = true;
      StartTimer(HintTimerId, static_cast<uint32_t>(std::max(FHintHidePause, 0)));
      return;
    }
    case HotZoneTimerId:
      if (FHotZoneActive) DoHotZoneScroll();
      return;
    case EditTimerId:
      if (FEditedShape) FEditedShape->EditTimerTick();
      else StopTimer(EditTimerId);  // its shape is gone: nobody is left to tick for
      return;
    default:
      return;
  }
}

// ---- hot zones ------------------------------------------------------------------------

void TdtpDocument::DoHotZoneScroll() {
  if (FMouseState == msInsertRect || FMouseState == msEditing) return;
  const uint32_t now = TimeSource().TickCount();
  const uint32_t dt = std::clamp<uint32_t>(TickDiff(FHotZoneLastTick, now), 1, 200);
  FHotZoneLastTick = now;
  const TPoint p = MousePos();
  const double speed = std::hypot(double(p.X) - FHotZoneLastPos.X, double(p.Y) - FHotZoneLastPos.Y) / dt * 1000;
  FHotZoneLastPos = p;
  // Only a pointer that rests or moves slowly starts it.
  if (!FHotZoneActive && speed > 30) return;
  const TRect parent = ParentClientRect();
  double fx = 0, fy = 0;
  const bool inside = p.X >= parent.Left && p.Y >= parent.Top && p.X < parent.Right && p.Y < parent.Bottom;
  if (inside) {
    const double cw = ClientWidth(), ch = ClientHeight();
    if (p.X < 0.07 * cw) fx = p.X / (0.07 * cw) - 1;
    else if (p.X > cw - 0.07 * cw) fx = 1 - (cw - p.X) / (0.07 * Width());
    if (p.Y < 0.07 * ch) fy = p.Y / (0.07 * ch) - 1;
    else if (p.Y > ch - 0.07 * ch) fy = 1 - (ch - p.Y) / (0.07 * ch);
  }
  if (!inside || (fx == 0 && fy == 0)) {
    FHotZoneActive = false;
    return;
  }
  FHotZoneElapsed = FHotZoneActive ? FHotZoneElapsed + dt : 10;
  // Squared with the sign kept, and ramped up over 700 ms to at most 2 pixels a ms.
  const double cap = FHotZoneElapsed / 700.0;
  auto ramp = [cap](double f) { return std::copysign(std::min(f * f, cap), f); };
  if (fx != 0) fx = ramp(fx);
  if (fy != 0) fy = ramp(fy);
  const int32_t sx = RoundPixel(dt * fx * 2), sy = RoundPixel(dt * fy * 2);
  if (FHotZoneScrolling == hzsAlways) ScrollBy(sx, sy);
  FHotZoneActive = true;
}

// ---- wheel, keys and posted calls -----------------------------------------------------

bool TdtpDocument::MouseWheel(int32_t delta, TShiftState shift, TPoint pos) {
  TsdBufferScrollbox::MouseWheel(delta, shift, pos);
  const int32_t n = std::clamp(WheelScrollLines(), 0, 100) * 5;
  const bool sideways = shift.Contains(ssShift);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t step = delta <= 0 ? i : i - n - 1;
    if (sideways) ScrollBy(step, 0);
    else ScrollBy(0, step);
  }
  return true;
}

void TdtpDocument::PostDeleteShape(const TdtpShape* shape) {
  if (shape) PostDeferred(DeleteShapeCallId, shape->ShapeId());
}

void TdtpDocument::DeferredCall(int32_t id, int64_t arg) {
  if (id != DeleteShapeCallId || !FAutoDeleteShape) return;
  // Looked up again now: the shape may have been freed since the call was posted.
  for (int i = 0; i < ShapeCount(); ++i) {
    TdtpShape* s = GetShapes(i);
    if (s && s->ShapeId() == arg) {
      ShapeRemove(s);
      return;
    }
  }
}

// ---- pointer --------------------------------------------------------------------------

void TdtpDocument::MouseLeave() {
  HideHairLines();
  TsdBufferScrollbox::MouseLeave();
}

}  // namespace orv
