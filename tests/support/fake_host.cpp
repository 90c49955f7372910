/*
 * Stands between a control and a test. The test calls gesture, key and clock methods, which update
 * pointer, buttons and modifiers and dispatch to the control; the control calls back through the
 * host interface, where its requests are logged and applied to simulated state. Invalidated areas
 * gather in one pending rectangle until a paint is run. Dispatched gestures, keys and timers end
 * in AfterEvent, which drops the modifiers and may run posted calls. The control must outlive its
 * host, and nested hosts must be destroyed in reverse order, since each restores the time source
 * it found.
 */
#include "tests/support/fake_host.h"

#include <algorithm>
#include <cstring>

namespace orv::test {

namespace {

TRect Union(const TRect& a, const TRect& b) {
  // An empty operand is skipped, not merged: {0, 0, 0, 0} joined with {50, 50, 60, 60} would
  // otherwise stretch the box to the origin.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  // Disjoint inputs give crossed edges, such as left 20 and right 10; they are normalised to the
  // default rectangle.
  if (r.IsEmpty()) return {};
  return r;
}

// The character a key types, 0 for none.
char16_t CharOfKey(uint16_t vk, TShiftState shift) {
  if (vk >= VK_A && vk <= VK_Z) {
    // Ctrl is tested before Shift, so Ctrl+Shift+C gives 3 just as Ctrl+C does.
    if (shift.Contains(ssCtrl)) return static_cast<char16_t>(vk - VK_A + 1);
    // Letter key codes equal the ASCII capitals, so only the unshifted case needs the offset: 65
    // becomes 97.
    return static_cast<char16_t>(shift.Contains(ssShift) ? vk : vk + ('a' - 'A'));
  }
  if (shift.Contains(ssCtrl)) return 0;
  // Shift is ignored for digits: Shift+1 still types "1".
  if (vk >= VK_0 && vk <= VK_9) return static_cast<char16_t>(vk);
  switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    default: return 0;
  }
}

}  // namespace

FakeControlHost::FakeControlHost(TControl& control, int32_t width, int32_t height, FakeTimeSource* sharedClock)
    : FControl(control), FClock(sharedClock ? sharedClock : &FOwnClock), FPreviousTimeSource(&TimeSource()) {
  SetTimeSource(FClock);
  FControl.SetBounds(FControl.Left(), FControl.Top(), width, height);
  FControl.SetHost(this);
}

FakeControlHost::~FakeControlHost() {
  // Detaches first, while this host and its clock are still in place for whatever the control does
  // in response.
  FControl.SetHost(nullptr);
  SetTimeSource(FPreviousTimeSource);
}

// Resets logs and counters only; pending paint, timers, posted calls, focus, capture and a running
// drag carry on.
void FakeControlHost::ClearRecords() {
  Invalidated.clear();
  Scrolls.clear();
  Painted.clear();
  CursorChanges.clear();
  CaptureCount = ReleaseCount = 0;
  Hints.clear();
  HintHides = 0;
  Drags = Drops = 0;
  DirectPaints = 0;
  ProcessMessagesCount = 0;
  TimerLog.clear();
}

// ---- Window geometry ---------------------------------------------------------------------

void FakeControlHost::BoundsChanged(TControl&) { UpdateClientSize(); }

void FakeControlHost::ResizeWindow(int32_t width, int32_t height) {
  // The pixels are not resized here; that happens when the control reports back through
  // BoundsChanged.
  FControl.SetBounds(FControl.Left(), FControl.Top(), width, height);
}

void FakeControlHost::SetScrollBarSize(int32_t pixels) {
  FScrollBarSize = std::max(pixels, 0);
  UpdateClientSize();
}

bool FakeControlHost::ScrollBarVisible(TScrollBarKind bar) const { return FBars[bar].Shown(); }

void FakeControlHost::UpdateClientSize() {
  const int32_t b = FControl.BorderWidth();
  // With width 320, a border of 1 and a visible 16-pixel vertical bar, the client width is 320 - 2
  // - 16 = 302.
  const int32_t w = FControl.Width() - 2 * b - (ScrollBarVisible(sbVertical) ? FScrollBarSize : 0);
  const int32_t h = FControl.Height() - 2 * b - (ScrollBarVisible(sbHorizontal) ? FScrollBarSize : 0);
  const int32_t oldW = FPixels.Width(), oldH = FPixels.Height();
  const int32_t nw = std::max(w, 0), nh = std::max(h, 0);
  if (nw != oldW || nh != oldH) {
    // Keep what was painted; the strips the window gained need painting.
    FPixels.SetSize(nw, nh);
    // Growing from 300x200 to 320x220 marks a right and a bottom strip, but their bounding box
    // makes the whole client area pending.
    if (nw > oldW) Invalidate({oldW, 0, nw, nh});
    if (nh > oldH) Invalidate({0, oldH, nw, nh});
    FPending = Intersect(FPending, {0, 0, nw, nh});
  }
  // Comes after the pixels are resized, so that areas the control invalidates in response are
  // clipped to the new size.
  FControl.SetClientSize(nw, nh);
}

TRect FakeControlHost::ParentClientRect() const { return ParentClient.value_or(FControl.ClientRect()); }

// ---- Painting ----------------------------------------------------------------------------

void FakeControlHost::Invalidate(const TRect& rect) {
  const TRect r = Intersect(rect, {0, 0, FPixels.Width(), FPixels.Height()});
  // The log keeps the rectangle as asked; only the pending area uses the clipped one.
  Invalidated.push_back(rect);
  FPending = Union(FPending, r);
}

void FakeControlHost::PaintPending() {
  if (FPending.IsEmpty()) return;
  const TRect clip = FPending;
  // Cleared before the control paints, so an area invalidated during the paint stays pending for
  // the next one.
  FPending = {};
  Painted.push_back(clip);
  FPixels.Paint(clip, [this](TCanvas& canvas, const TRect& c) { FControl.DispatchPaint(canvas, c); });
}

void FakeControlHost::ScrollWindow(int32_t dx, int32_t dy) {
  Scrolls.push_back({dx, dy});
  const int32_t w = FPixels.Width(), h = FPixels.Height();
  if (w == 0 || h == 0) return;
  FPixels.Scroll(dx, dy);
  // Pending areas move with the pixels; the strips uncovered need painting.
  if (!FPending.IsEmpty()) FPending = Intersect({FPending.Left + dx, FPending.Top + dy, FPending.Right + dx, FPending.Bottom + dy}, {0, 0, w, h});
  // The strips are clamped to the window: with width 320, dx = 400 marks everything and dx = -30
  // marks columns 290 to 320. They also appear in Invalidated.
  if (dx > 0) Invalidate({0, 0, std::min(dx, w), h});
  if (dx < 0) Invalidate({std::max(w + dx, 0), 0, w, h});
  if (dy > 0) Invalidate({0, 0, w, std::min(dy, h)});
  if (dy < 0) Invalidate({0, std::max(h + dy, 0), w, h});
}

TCanvas* FakeControlHost::BeginDirectPaint() {
  // Nested direct paints share the one canvas; the outermost end shows the marks.
  if (FDirectDepth++ == 0) FDirectCanvas = &FPixels.BeginMarks();
  return FDirectCanvas;
}

void FakeControlHost::EndDirectPaint() {
  // An unmatched end is ignored, which keeps the depth from going negative.
  if (FDirectDepth == 0) return;
  if (--FDirectDepth == 0) {
    FDirectCanvas = nullptr;
    FPixels.EndMarks();
    ++DirectPaints;
  }
}

// ---- Scroll bars, cursor, capture, focus, hints ------------------------------------------

void FakeControlHost::SetScrollInfo(TScrollBarKind bar, int32_t min, int32_t max, int32_t page, int32_t pos) {
  FBars[bar].Set(min, max, page, pos);
  // New range values can show or hide the bar, which changes the client area.
  UpdateClientSize();
}

void FakeControlHost::SetScrollPos(TScrollBarKind bar, int32_t pos) { FBars[bar].MoveTo(pos); }

void FakeControlHost::SetCursor(TCursor id) {
  CursorChanges.push_back(id);
  ShownCursor = id;
}

void FakeControlHost::SetCapture() {
  ++CaptureCount;
  Captured = true;
}

void FakeControlHost::ReleaseCapture() {
  // Giving up the capture sends the control no notice; LoseCapture does send one but leaves this
  // count alone.
  ++ReleaseCount;
  Captured = false;
}

void FakeControlHost::SetFocus() {
  if (Focused) return;
  // Set before the dispatch, so a focus handler that calls SetFocus again returns at once.
  Focused = true;
  FControl.DispatchFocus(true);
}

void FakeControlHost::Focus() { SetFocus(); }

void FakeControlHost::Blur() {
  if (!Focused) return;
  Focused = false;
  FControl.DispatchFocus(false);
}

void FakeControlHost::LoseCapture() {
  if (!Captured) return;
  Captured = false;
  FControl.DispatchCaptureLost();
}

void FakeControlHost::ShowHint(const std::string& text, TPoint screenPos, TColor color, int32_t maxWidth) {
  Hints.push_back({text, screenPos, color, maxWidth});
  HintVisible = true;
}

void FakeControlHost::HideHint() {
  ++HintHides;
  HintVisible = false;
}

void FakeControlHost::BeginDrag() {
  ++Drags;
  DragRecord = FControl.DragRecord();
  Dragging = true;
  // The drag owns the mouse from here; the control gets no moves and no release.
  if (Captured) {
    Captured = false;
    FControl.DispatchCaptureLost();
  }
}

bool FakeControlHost::IsKeyDown(uint16_t vk) const {
  // KeyDown holds a key until KeyUp, whereas a modifier passed to a gesture counts as down only
  // while that event is delivered.
  if (FKeysHeld.count(vk)) return true;
  switch (vk) {
    case VK_SHIFT: return FModifiers.Contains(ssShift);
    case VK_CONTROL: return FModifiers.Contains(ssCtrl);
    case VK_MENU: return FModifiers.Contains(ssAlt);
    case VK_LBUTTON: return Buttons.Contains(ssLeft);
    case VK_RBUTTON: return Buttons.Contains(ssRight);
    case VK_MBUTTON: return Buttons.Contains(ssMiddle);
    default: return false;
  }
}

void FakeControlHost::ProcessMessages() {
  ++ProcessMessagesCount;
  // Posted calls run before the paint, so what they invalidate is painted in the same round.
  RunDeferred();
  PaintPending();
}

// ---- Timers and deferred calls -----------------------------------------------------------

void FakeControlHost::StartTimer(int32_t id, uint32_t ms) {
  // An interval of 0 would leave the timer due at the same tick forever, and Advance would never
  // finish.
  const uint32_t interval = std::max<uint32_t>(ms, 1);
  FTimers[id] = {interval, FClock->Now + interval};
}

uint32_t FakeControlHost::TimerInterval(int32_t id) const {
  const auto it = FTimers.find(id);
  return it == FTimers.end() ? 0 : it->second.Interval;
}

// A 100 ms timer started at 1000 and advanced by 250 fires at 1100 and 1200; the clock then stops
// at 1250 with the timer due at 1300.
void FakeControlHost::Advance(uint32_t ms) {
  const uint32_t end = FClock->Now + ms;
  for (;;) {
    // The earliest due timer at or before the end (unsigned distances from now).
    auto next = FTimers.end();
    for (auto it = FTimers.begin(); it != FTimers.end(); ++it) {
      // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to a due time
      // of 0x10 is 32.
      const uint32_t d = it->second.Due - FClock->Now;
      if (d > end - FClock->Now) continue;
      // The strict comparison keeps the first of equals, and the map is ordered by id.
      if (next == FTimers.end() || d < next->second.Due - FClock->Now) next = it;
    }
    if (next == FTimers.end()) break;
    const int32_t id = next->first;
    // The clock stands at the due time during the call, so the handler reads the tick at which it
    // fired.
    FClock->Now = next->second.Due;
    next->second.Due += next->second.Interval;  // before the call, which may stop or restart it
    TimerLog.push_back(id);
    FControl.DispatchTimer(id);
    AfterEvent();
  }
  FClock->Now = end;
}

void FakeControlHost::RunDeferred() {
  while (!DeferredQueue.empty()) {
    // Copied and removed before the dispatch, because the call may post more and reallocate the
    // queue.
    const auto call = DeferredQueue.front();
    DeferredQueue.erase(DeferredQueue.begin());
    FControl.DispatchDeferred(call.first, call.second);
  }
}

void FakeControlHost::AfterEvent() {
  // Cleared before the posted calls run, so they no longer see the modifiers of the event that
  // posted them.
  FModifiers = {};
  if (AutoRunDeferred) RunDeferred();
}

// ---- Gestures ----------------------------------------------------------------------------

void FakeControlHost::Track(int32_t x, int32_t y) {
  Pointer = {x, y};
  const bool inside = x >= 0 && y >= 0 && x < FControl.ClientWidth() && y < FControl.ClientHeight();
  // While the control has the capture, leaving is held back; the first tracked position outside
  // after the capture ends delivers it.
  if (inside && !FInside) {
    FInside = true;
    FControl.DispatchMouseEnter();
  } else if (!inside && FInside && !Captured) {
    FInside = false;
    FControl.DispatchMouseLeave();
  }
}

void FakeControlHost::Press(int32_t x, int32_t y, TMouseButton button, TShiftState shift) {
  Track(x, y);
  FModifiers = shift;
  // Taken before the button is added, so a plain left press does not carry ssLeft, though
  // IsKeyDown already reports the button.
  const TShiftState sent = shift | Buttons;
  Buttons |= ButtonShift(button);
  FControl.DispatchMouseDown(button, sent, x, y);
  AfterEvent();
}

void FakeControlHost::Move(int32_t x, int32_t y, TShiftState shift) {
  Track(x, y);
  // During a drag only the pointer position, with enter and leave, is followed.
  if (Dragging) return;
  FModifiers = shift;
  FControl.DispatchMouseMove(shift | Buttons, x, y);
  AfterEvent();
}

void FakeControlHost::Release(int32_t x, int32_t y, TMouseButton button, TShiftState shift) {
  Track(x, y);
  FModifiers = shift;
  // Taken before the button is removed, so the release still carries it, unlike the press.
  const TShiftState sent = (shift | Buttons) - TShiftState(ssDouble);
  Buttons -= ButtonShift(button);
  // The release becomes a drop and skips AfterEvent, so posted calls wait for a later event.
  if (Dragging) {
    Dragging = false;
    ++Drops;
    return;
  }
  FControl.DispatchMouseUp(button, sent, x, y);
  AfterEvent();
}

void FakeControlHost::Click(int32_t x, int32_t y, TMouseButton button, TShiftState shift) {
  Press(x, y, button, shift);
  Release(x, y, button, shift);
}

void FakeControlHost::DoubleClick(int32_t x, int32_t y, TShiftState shift) {
  Click(x, y, mbLeft, shift);
  Press(x, y, mbLeft, shift | ssDouble);
  Release(x, y, mbLeft, shift);
}

void FakeControlHost::Drag(TPoint from, TPoint to, int steps, TShiftState shift, TMouseButton button) {
  Press(from.X, from.Y, button, shift);
  // At least one step, which avoids a division by zero. From 0 to 10 in 4 steps the moves land on
  // 2, 5, 7 and 10, so the last one hits the target exactly.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i)
    Move(from.X + (to.X - from.X) * i / steps, from.Y + (to.Y - from.Y) * i / steps, shift);
  Release(to.X, to.Y, button, shift);
}

bool FakeControlHost::Wheel(int32_t delta, TShiftState shift) {
  FModifiers = shift;
  const bool handled = FControl.DispatchMouseWheel(delta, shift | Buttons, Pointer);
  AfterEvent();
  return handled;
}

uint16_t FakeControlHost::KeyDown(uint16_t vk, TShiftState shift) {
  FModifiers = shift;
  // Recorded before the dispatch, so IsKeyDown is already true inside the handler.
  FKeysHeld.insert(vk);
  uint16_t key = vk;
  FControl.DispatchKeyDown(key, shift);
  AfterEvent();
  return key;
}

void FakeControlHost::KeyUp(uint16_t vk, TShiftState shift) {
  FModifiers = shift;
  // Removed before the dispatch, so the handler sees the key as up.
  FKeysHeld.erase(vk);
  uint16_t key = vk;
  FControl.DispatchKeyUp(key, shift);
  AfterEvent();
}

void FakeControlHost::Char(char16_t ch) {
  FControl.DispatchKeyPress(ch);
  AfterEvent();
}

void FakeControlHost::Key(uint16_t vk, TShiftState shift) {
  KeyDown(vk, shift);
  // The character comes whatever the key-down handler did with the key, as a window
  // system translates it before the handler runs.
  if (const char16_t ch = CharOfKey(vk, shift)) {
    // Set again because the AfterEvent of KeyDown cleared them.
    FModifiers = shift;
    Char(ch);
  }
  KeyUp(vk, shift);
}

void FakeControlHost::Type(const std::u16string& text) {
  // No key-down or key-up is sent, and a character outside the BMP arrives as two surrogate calls.
  for (char16_t ch : text) Char(ch);
}

}  // namespace orv::test
