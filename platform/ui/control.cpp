/*
 * Links a control to its host and turns the host's input into virtual methods and events. Input
 * enters through the Dispatch methods, which keep the click, focus and automatic capture state and
 * then call a virtual method whose default raises the matching event. Requests going outward, such
 * as capture, timers, scrolling and hints, are passed to FHost; without a host they do nothing or
 * give a neutral answer. Bounds are reported to the host when there is one, otherwise the client
 * size is worked out here from the border width, and SetClientSize calls Resize when that size
 * changes.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/canvas.h"

namespace orv {

TControl::TControl() = default;

TControl::~TControl() = default;

// Focus, click and capture state belong to the window being left, so they are cleared directly,
// without FocusChanged or CaptureLost being called. A new host is told the bounds and drop
// acceptance at once, since changes made while there was no host were reported to nobody.
void TControl::SetHost(IControlHost* host) {
  if (host == FHost) return;
  FHost = host;
  FFocused = false;
  FClicked = false;
  FAutoCapture = false;
  if (FHost) {
    FHost->BoundsChanged(*this);
    FHost->AcceptDropsChanged(AcceptsDrops());
  } else {
    UpdateClientFromBounds();
  }
  HostChanged();
}

void WatchedEventChanged(TControl& owner) {
  if (owner.FHost) owner.FHost->AcceptDropsChanged(owner.AcceptsDrops());
}

// Negative sizes become 0 before the comparison, so setting -5 on a control already 0 wide counts
// as no change. Without a host, a pure move recomputes the same client size and SetClientSize
// stops there, so Resize does not run.
void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (FHost) FHost->BoundsChanged(*this);
  else UpdateClientFromBounds();
}

// A width of 100 with a border of 2 gives a client width of 96; a width of 3 gives -1, which
// SetClientSize raises to 0.
void TControl::UpdateClientFromBounds() {
  const int32_t b = BorderWidth();
  SetClientSize(FWidth - 2 * b, FHeight - 2 * b);
}

void TControl::SetClientSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FClientWidth && height == FClientHeight) return;
  FClientWidth = width;
  FClientHeight = height;
  // Called after both fields are stored, so a handler reads the new size.
  Resize();
}

void TControl::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Invalidate();
}

void TControl::SetCursor(TCursor v) {
  if (v == FCursor) return;
  FCursor = v;
  if (FHost) FHost->SetCursor(v);
}

void TControl::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  // A disabled control ignores DispatchMouseUp, which would otherwise end an automatic capture, so
  // the capture has to be given up here.
  if (!v && FHost && FHost->HasCapture()) {
    FAutoCapture = false;
    FHost->ReleaseCapture();
  }
  Invalidate();
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  // Goes straight to the host because InvalidateRect drops requests once FVisible is false, and
  // hiding must repaint the area too.
  if (FHost) FHost->Invalidate(ClientRect());
}

void TControl::SetFocus() {
  if (CanFocus()) FHost->SetFocus();
}

void TControl::SetMouseCapture(bool v) {
  if (!FHost) return;
  // FAutoCapture is left as it is: a capture taken outside a press outlasts button releases, while
  // one requested during a press that captured automatically still ends with the last button.
  if (v) FHost->SetCapture();
  else {
    FAutoCapture = false;
    FHost->ReleaseCapture();
  }
}

void TControl::Invalidate() { InvalidateRect(ClientRect()); }

void TControl::InvalidateRect(const TRect& r) {
  if (!FHost || !FVisible) return;
  // Cut to the client area: in a client of 100 by 20, (-10, 5)..(20, 30) becomes (0, 5)..(20, 20).
  const TRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, FClientWidth),
                std::min(r.Bottom, FClientHeight)};
  if (!c.IsEmpty()) FHost->Invalidate(c);
}

void TControl::Update() {
  if (FHost) FHost->UpdateNow();
}

void TControl::ScrollWindow(int32_t dx, int32_t dy) {
  if (FHost && (dx != 0 || dy != 0)) FHost->ScrollWindow(dx, dy);
}

void TControl::ChangeScreenCursor(TCursor id) {
  if (FHost) FHost->SetCursor(id);
}

TCursor TControl::ScreenCursor() const { return FHost ? FHost->CurrentCursor() : FCursor; }

// The request is not stored, so one made without a host is lost even if a host is attached later.
void TControl::StartTimer(int32_t id, uint32_t ms) {
  if (FHost) FHost->StartTimer(id, ms);
}

void TControl::StopTimer(int32_t id) {
  if (FHost) FHost->StopTimer(id);
}

void TControl::PostDeferred(int32_t id, int64_t arg) {
  if (FHost) FHost->PostDeferred(id, arg);
}

void TControl::BeginDrag() {
  if (!FHost) return;
  if (OnStartDrag) OnStartDrag(this);
  FHost->BeginDrag();
}

TDragRecord TControl::DragRecord() const { return {FName, dikShape, -1, {}}; }

TPoint TControl::ScreenToClient(TPoint p) const { return FHost ? FHost->ScreenToClient(p) : p; }
TPoint TControl::ClientToScreen(TPoint p) const { return FHost ? FHost->ClientToScreen(p) : p; }
bool TControl::IsKeyDown(uint16_t vk) const { return FHost && FHost->IsKeyDown(vk); }
TPoint TControl::MousePos() const { return FHost ? FHost->ScreenToClient(FHost->CursorPos()) : TPoint{}; }
TRect TControl::ParentClientRect() const { return FHost ? FHost->ParentClientRect() : ClientRect(); }
TRect TControl::ScreenRect() const { return FHost ? FHost->ScreenRect() : TRect{}; }
int32_t TControl::WheelScrollLines() const { return FHost ? FHost->WheelScrollLines() : 3; }

void TControl::ProcessMessages() {
  if (FHost) FHost->ProcessMessages();
}

void TControl::ShowHintWindow(const std::string& text, TPoint screenPos, TColor color, int32_t maxWidth) {
  if (FHost) FHost->ShowHint(text, screenPos, color, maxWidth);
}

void TControl::HideHintWindow() {
  if (FHost) FHost->HideHint();
}

void TControl::SetScrollInfo(TScrollBarKind bar, int32_t min, int32_t max, int32_t page, int32_t pos) {
  if (FHost) FHost->SetScrollInfo(bar, min, max, page, pos);
}

TScrollInfo TControl::GetScrollInfo(TScrollBarKind bar) const { return FHost ? FHost->GetScrollInfo(bar) : TScrollInfo{}; }

void TControl::SetScrollPos(TScrollBarKind bar, int32_t pos) {
  if (FHost) FHost->SetScrollPos(bar, pos);
}

// The outer bounds are unchanged here, so SetBounds would return early; the client size is brought
// up to date by this route instead.
void TControl::BorderChanged() {
  if (FHost) FHost->BoundsChanged(*this);
  else UpdateClientFromBounds();
  Invalidate();
}

// FCanvas is initialised from FHost, so FHost must stay declared before it in the class. Keeping
// the host pointer means the destructor ends the painting on the host that began it, even if the
// control has changed hosts meanwhile.
TDirectPaint::TDirectPaint(TControl& control)
    : FHost(control.Host()), FCanvas(FHost ? FHost->BeginDirectPaint() : nullptr) {}

TDirectPaint::~TDirectPaint() {
  if (FCanvas) FHost->EndDirectPaint();
}

// ---- Dispatch ---------------------------------------------------------------------------

void TControl::DispatchPaint(TCanvas& canvas, const TRect& clip) {
  if (FVisible) Paint(canvas, clip);
}

void TControl::DispatchMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (!FEnabled) return;
  const bool dbl = shift.Contains(ssDouble);
  shift |= ButtonShift(button);
  // Capture brings the release here even when the mouse has left the control. If capture is
  // already held, FAutoCapture is not touched, so an explicit capture is not mistaken for an
  // automatic one.
  if (FHost && !FHost->HasCapture()) {
    FHost->SetCapture();
    FAutoCapture = true;
  }
  // The second press of a double click does not set FClicked, so its release gives no further
  // Click.
  if (dbl) {
    if (button == mbLeft) DblClick();
  } else if (button == mbLeft) {
    FClicked = true;
  }
  MouseDown(button, shift, x, y);
}

void TControl::DispatchMouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (!FEnabled) return;
  MouseMove(shift, x, y);
}

void TControl::DispatchMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (!FEnabled) return;
  shift -= ButtonShift(button);
  // With left and right both down, releasing left leaves right in shift and the capture stays
  // until that is released too.
  if (FAutoCapture && (shift & ssButtons).Empty()) {
    FAutoCapture = false;
    if (FHost && FHost->HasCapture()) FHost->ReleaseCapture();
  }
  if (button == mbLeft && FClicked) {
    FClicked = false;
    // A release outside the client area cancels the click: at a client width of 100, x = 99 clicks
    // and x = 100 does not. Click runs before MouseUp.
    if (x >= 0 && y >= 0 && x < FClientWidth && y < FClientHeight) Click();
  }
  // The menu is noted before the release is handled: a gesture that took it away (a
  // right-button pan) shows none, and the handler that gives it back on this release
  // has it shown on the next one. One the handler replaced or removed is not shown, as
  // it may be freed by then.
  TPopupMenu* const menu = button == mbRight ? FPopupMenu : nullptr;
  MouseUp(button, shift, x, y);
  // FHost is tested again because the handler may have detached the control.
  if (menu && menu == FPopupMenu && FHost) menu->Popup(FHost->ClientToScreen({x, y}));
}

bool TControl::DispatchMouseWheel(int32_t delta, TShiftState shift, TPoint pos) {
  if (!FEnabled) return false;
  return MouseWheel(delta, shift, pos);
}

// The key is a reference, so the caller sees a change made by KeyDown; a disabled control leaves
// it as it came.
void TControl::DispatchKeyDown(uint16_t& key, TShiftState shift) {
  if (FEnabled) KeyDown(key, shift);
}

void TControl::DispatchKeyPress(char16_t& key) {
  if (FEnabled) KeyPress(key);
}

void TControl::DispatchKeyUp(uint16_t& key, TShiftState shift) {
  if (FEnabled) KeyUp(key, shift);
}

// Runs for a disabled control too, so FFocused stays in step with the host. Repeated notices are
// dropped, which keeps enter and exit events paired with real changes.
void TControl::DispatchFocus(bool focused) {
  if (focused == FFocused) return;
  FFocused = focused;
  FocusChanged(focused);
}

void TControl::DispatchCaptureLost() {
  FAutoCapture = false;
  // A press whose capture was taken away no longer counts as a click when the button comes up.
  FClicked = false;
  CaptureLost();
}

bool TControl::DispatchDragOver(TDragInfo& info, TDragState state) {
  if (!FEnabled) return false;
  bool accept = false;
  DragOver(info, state, accept);
  // DragOver is called on leaving as well, so a handler can tidy up, but its acceptance is then
  // ignored.
  return accept && state != dsDragLeave;
}

void TControl::DispatchDragDrop(TDragInfo& info) {
  if (FEnabled) DragDrop(info);
}

void TControl::DispatchMouseEnter() { MouseEnter(); }
void TControl::DispatchMouseLeave() { MouseLeave(); }

// ---- Default behaviour --------------------------------------------------------------

void TControl::Paint(TCanvas& canvas, const TRect& clip) {
  // Setting the colour also makes the brush solid, and it stays that way for whatever paints next
  // on this canvas.
  canvas.Brush().SetColor(FColor);
  canvas.FillRect(clip);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

// The general event comes first, and the directional ones run only if it left the turn unhandled.
// A delta of 0 reaches OnMouseWheel alone.
bool TControl::MouseWheel(int32_t delta, TShiftState shift, TPoint pos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, delta, pos, handled);
  if (!handled) {
    if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, shift, pos, handled);
    else if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, shift, pos, handled);
  }
  return handled;
}

void TControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TControl::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::FocusChanged(bool focused) {
  if (focused) {
    if (OnEnter) OnEnter(this);
  } else if (OnExit) {
    OnExit(this);
  }
}

void TControl::DragOver(TDragInfo& info, TDragState state, bool& accept) {
  accept = false;  // a handler has to say yes
  if (OnDragOver) OnDragOver(this, info, state, accept);
}

void TControl::DragDrop(TDragInfo& info) {
  if (OnDragDrop) OnDragDrop(this, info);
}

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

}  // namespace orv
