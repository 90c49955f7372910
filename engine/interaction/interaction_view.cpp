// The live view around the pointer: shape hints, hot-zone scrolling near the edges, the
// mouse wheel, scrolling that takes a gesture's marks along, and the timers of hints,
// hot zones and in-place editing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/interaction/interaction.h"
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

TdtpShape* TdtpInteraction::HintShape() const { return FindById(FDoc.CurrentPage(), FHintShapeId); }

void TdtpInteraction::ShowShapeHint(TPoint pos, TdtpShape* shape, int pause) {
  FDoc.CancelHint();
  if (!shape || !shape->GetShowHint() || shape->GetHint().empty()) return;
  FHintShapeId = shape->ShapeId();
  FHintPos = pos;
  FDoc.StartTimer(TdtpDocument::HintTimerId, static_cast<uint32_t>(std::max(pause, 0)));
}

void TdtpInteraction::CancelHint() {
  if (FHintShowing) FDoc.HideHintWindow();
  FHintShowing = false;
  FDoc.StopTimer(TdtpDocument::HintTimerId);
}

// ---- timers -----------------------------------------------------------------------------

void TdtpInteraction::TimerFired(int32_t id) {
  switch (id) {
    case TdtpDocument::HintTimerId: {
      if (FHintShowing) {  // shown long enough
        FDoc.CancelHint();
        return;
      }
      TdtpShape* shape = HintShape();
      if (!shape) {
        FDoc.CancelHint();
        return;
      }
      const TPoint at = FDoc.ClientToScreen(FHintPos);
      const TRect screen = FDoc.ScreenRect();
      FDoc.ShowHintWindow(shape->GetHint(), {at.X, at.Y + 24}, TdtpDocument::HintColor, screen.Width() / 2);
      FHintShowing = true;
      FDoc.StartTimer(TdtpDocument::HintTimerId, static_cast<uint32_t>(std::max(FDoc.HintHidePause(), 0)));
      return;
    }
    case TdtpDocument::HotZoneTimerId:
      if (FHotZoneActive) DoHotZoneScroll();
      return;
    case TdtpDocument::EditTimerId:
      if (FEditedShape) FEditedShape->EditTimerTick();
      else FDoc.StopTimer(TdtpDocument::EditTimerId);  // its shape is gone: nobody is left to tick for
      return;
    default:
      return;
  }
}

void TdtpInteraction::HostChanged() {
  FHintShowing = false;
  FHotZoneActive = false;
  if (FDoc.Host()) FLastWidth = FDoc.Width();
}

// ---- hot zones ------------------------------------------------------------------------

void TdtpInteraction::DoHotZoneScroll() {
  if (FMouseState == msInsertRect || FMouseState == msEditing) return;
  const uint32_t now = TimeSource().TickCount();
  const uint32_t dt = std::clamp<uint32_t>(TickDiff(FHotZoneLastTick, now), 1, 200);
  FHotZoneLastTick = now;
  const TPoint p = FDoc.MousePos();
  const double speed = std::hypot(double(p.X) - FHotZoneLastPos.X, double(p.Y) - FHotZoneLastPos.Y) / dt * 1000;
  FHotZoneLastPos = p;
  // Only a pointer that rests or moves slowly starts it.
  if (!FHotZoneActive && speed > 30) return;
  const TRect parent = FDoc.ParentClientRect();
  double fx = 0, fy = 0;
  const bool inside = p.X >= parent.Left && p.Y >= parent.Top && p.X < parent.Right && p.Y < parent.Bottom;
  if (inside) {
    const double cw = FDoc.ClientWidth(), ch = FDoc.ClientHeight();
    if (p.X < 0.07 * cw) fx = p.X / (0.07 * cw) - 1;
    else if (p.X > cw - 0.07 * cw) fx = 1 - (cw - p.X) / (0.07 * FDoc.Width());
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
  if (FDoc.HotZoneScrolling() == hzsAlways) FDoc.ScrollBy(sx, sy);
  FHotZoneActive = true;
}

// ---- wheel, scrolling and the pointer leaving ------------------------------------------

bool TdtpInteraction::MouseWheel(int32_t delta, TShiftState shift, TPoint pos) {
  FDoc.TsdBufferScrollbox::MouseWheel(delta, shift, pos);
  const int32_t n = std::clamp(FDoc.WheelScrollLines(), 0, 100) * 5;
  const bool sideways = shift.Contains(ssShift);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t step = delta <= 0 ? i : i - n - 1;
    if (sideways) FDoc.ScrollBy(step, 0);
    else FDoc.ScrollBy(0, step);
  }
  return true;
}

void TdtpInteraction::ScrollBy(int32_t dx, int32_t dy) {
  // The marks follow the document: taken off at the old mapping, drawn at the new one.
  const bool outline = FOutlineShown, band = FBandShown, frame = FInsertFrameShown;
  if (outline) DrawDragOutlines(FOutlineDelta);
  if (band) DrawRubberBand(FBandDelta);
  if (frame) DrawInsertRect(FInsertFrameDelta);
  FDoc.TsdBufferScrollbox::ScrollBy(dx, dy);
  if (outline) DrawDragOutlines(FOutlineDelta);
  if (band) DrawRubberBand(FBandDelta);
  if (frame) DrawInsertRect(FInsertFrameDelta);
}

void TdtpInteraction::MouseLeave() {
  HideHairLines();
  FDoc.TsdBufferScrollbox::MouseLeave();
}

}  // namespace orv
