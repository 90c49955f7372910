// The base of the engine's controls (scroll boxes, the document, rulers): bounds and
// client size, colour, cursor, focus, enabled and visible state, and its input as
// virtual calls. A host (IControlHost) shows the control and feeds it events through
// the Dispatch* calls, which add what every control shares: disabled controls ignore
// input, a pressed button captures the mouse, a press and release inside is a click,
// a right-button release shows the control's popup menu.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/color.h"
#include "platform/ui/control_host.h"
#include "platform/ui/cursors.h"
#include "platform/ui/drag_record.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup_menu.h"

namespace orv {

class TCanvas;
class TControl;

enum TBorderStyle { bsNone, bsSingle };
enum TDragKind { dkDrag, dkDock };

// The steps of a drag over a control: the pointer comes in, moves over it, leaves.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// What is dragged over a control and where. The host fills the item and the point; a
// control that knows a finer place (the document: the page) adds it before its events
// run.
struct TDragInfo {
  std::optional<TDragRecord> Record;  // an item dragged inside the program,
  std::vector<std::string> Files;     // or else files from outside, as local paths
  TPoint Point;                       // client pixels
  bool HasPagePoint = false;          // the point on the current page, when there is one
  TFloatPoint PagePoint;              // in page millimetres
  TShiftState Shift;                  // keys and buttons held
};

// Tells the control that a watched handler was set or cleared (see TWatchedEvent).
void WatchedEventChanged(TControl& owner);

// A handler slot used like a std::function member, which lets its control know when a
// handler comes or goes: the window must know whether the control takes drops at all,
// since one that takes none leaves them to the window around it.
template <class... Args> class TWatchedEvent {
public:
  using THandler = std::function<void(Args...)>;
  explicit TWatchedEvent(TControl& owner) : FOwner(owner) {}
  TWatchedEvent(const TWatchedEvent&) = delete;
  TWatchedEvent& operator=(const TWatchedEvent&) = delete;
  TWatchedEvent& operator=(THandler handler) {
    const bool had = static_cast<bool>(FHandler);
    FHandler = std::move(handler);
    if (had != static_cast<bool>(FHandler)) WatchedEventChanged(FOwner);
    return *this;
  }
  explicit operator bool() const noexcept { return static_cast<bool>(FHandler); }
  void operator()(Args... args) const { FHandler(args...); }

private:
  TControl& FOwner;
  THandler FHandler;
};

class TControl {
public:
  TControl();
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // The window that shows the control; nullptr while it has none. Attaching or
  // detaching calls HostChanged.
  IControlHost* Host() const { return FHost; }
  void SetHost(IControlHost* host);
  bool HandleAllocated() const { return FHost != nullptr; }

  // Outer bounds in the parent's pixels, and the client area (origin 0, 0) inside them.
  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  void SetLeft(int32_t v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int32_t v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int32_t v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int32_t v) { SetBounds(FLeft, FTop, FWidth, v); }
  int32_t ClientWidth() const { return FClientWidth; }
  int32_t ClientHeight() const { return FClientHeight; }
  TRect ClientRect() const { return {0, 0, FClientWidth, FClientHeight}; }
  // Set by the host (scroll bars take room) or, without one, from the bounds less the
  // border. A change calls Resize.
  void SetClientSize(int32_t width, int32_t height);
  // Pixels the frame takes on each side; the client area is the bounds less these.
  virtual int32_t BorderWidth() const { return 0; }

  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor v);  // shown at once when the control has a window
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor v) { FDragCursor = v; }
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind v) { FDragKind = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool v) { FParentShowHint = v; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v) { FHint = v; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& v) { FName = v; }
  // Shown when the right button is released over the control (not owned; nullptr for
  // none). The handler of that release may take it away or give it back: the menu shown
  // is the one set before the release, and only while the handler leaves it in place.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t v) { FTag = v; }

  // Focus: Focused is what the host last reported; SetFocus asks for it.
  bool Focused() const { return FFocused; }
  bool CanFocus() const { return FHost != nullptr && FEnabled && FVisible; }
  void SetFocus();

  bool MouseCapture() const { return FHost != nullptr && FHost->HasCapture(); }
  void SetMouseCapture(bool v);

  // Repaint requests: the whole client area, a part of it (clipped to it), and at once.
  void Invalidate();
  void InvalidateRect(const TRect& r);
  void Update();
  void Repaint() { Invalidate(); Update(); }

  // Host services with a control-side guard (nothing without a host).
  void ScrollWindow(int32_t dx, int32_t dy);
  void ChangeScreenCursor(TCursor id);
  TCursor ScreenCursor() const;
  void StartTimer(int32_t id, uint32_t ms);
  void StopTimer(int32_t id);
  void PostDeferred(int32_t id, int64_t arg = 0);
  // Starts a drag-and-drop of the control's DragRecord (OnStartDrag first).
  void BeginDrag();
  // What a drag the control starts carries: its Name as the source; a shape without an
  // index unless a control says more.
  virtual TDragRecord DragRecord() const;
  // A control takes drops while it has an OnDragOver handler.
  bool AcceptsDrops() const { return static_cast<bool>(OnDragOver); }
  TPoint ScreenToClient(TPoint p) const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint MousePos() const;                // the pointer in client pixels ((0, 0) without a host)
  TRect ParentClientRect() const;         // in client pixels; the client area without a host
  TRect ScreenRect() const;               // empty without a host
  bool IsKeyDown(uint16_t vk) const;
  int32_t WheelScrollLines() const;       // 3 without a host
  void ProcessMessages();
  void ShowHintWindow(const std::string& text, TPoint screenPos, TColor color, int32_t maxWidth);
  void HideHintWindow();
  void SetScrollInfo(TScrollBarKind bar, int32_t min, int32_t max, int32_t page, int32_t pos);
  TScrollInfo GetScrollInfo(TScrollBarKind bar) const;  // all zero without a host
  void SetScrollPos(TScrollBarKind bar, int32_t pos);
  // To be called when BorderWidth changes: the client area is worked out again.
  void BorderChanged();

  // ---- Entry points for hosts -------------------------------------------------------
  // A double click arrives as a press with ssDouble in the shift state: DblClick runs
  // first, then MouseDown; its release gives no Click.
  void DispatchPaint(TCanvas& canvas, const TRect& clip);
  void DispatchMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void DispatchMouseMove(TShiftState shift, int32_t x, int32_t y);
  void DispatchMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  bool DispatchMouseWheel(int32_t delta, TShiftState shift, TPoint pos);
  void DispatchKeyDown(uint16_t& key, TShiftState shift);
  void DispatchKeyPress(char16_t& key);
  void DispatchKeyUp(uint16_t& key, TShiftState shift);
  void DispatchFocus(bool focused);      // the host's focus moved to or from the control
  void DispatchCaptureLost();            // capture taken away by the system, not released by us
  void DispatchMouseEnter();
  void DispatchMouseLeave();
  void DispatchTimer(int32_t id) { TimerFired(id); }
  void DispatchDeferred(int32_t id, int64_t arg) { DeferredCall(id, arg); }
  void DispatchScroll(TScrollBarKind bar, TScrollCode code, int32_t pos) { Scroll(bar, code, pos); }
  // A drag over the control: returns whether a drop there would be taken. Refused
  // while disabled, without an OnDragOver handler, and unless the handler says yes.
  bool DispatchDragOver(TDragInfo& info, TDragState state);
  // The drop itself, after a drag-over that was accepted; nothing while disabled.
  void DispatchDragDrop(TDragInfo& info);

  // ---- Overridables -----------------------------------------------------------------
  // Paint fills the clip with Color; controls that paint every pixel replace it.
  virtual void Paint(TCanvas& canvas, const TRect& clip);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void Click();
  virtual void DblClick();
  // Returns whether the wheel was handled: OnMouseWheel first, then OnMouseWheelDown
  // (delta below 0) or OnMouseWheelUp.
  virtual bool MouseWheel(int32_t delta, TShiftState shift, TPoint pos);
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char16_t& key);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  // Whether a navigation key (arrows, Tab, ...) comes to KeyDown instead of moving the
  // focus between the window's controls.
  virtual bool WantsSpecialKey(uint16_t /*key*/) const { return false; }
  virtual void Resize();
  virtual void FocusChanged(bool focused);
  virtual void CaptureLost() {}
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void TimerFired(int32_t /*id*/) {}
  virtual void DeferredCall(int32_t /*id*/, int64_t /*arg*/) {}
  virtual void Scroll(TScrollBarKind /*bar*/, TScrollCode /*code*/, int32_t /*pos*/) {}
  virtual void HostChanged() {}
  // Raise OnDragOver (accept starts false) and OnDragDrop.
  virtual void DragOver(TDragInfo& info, TDragState state, bool& accept);
  virtual void DragDrop(TDragInfo& info);

  // Events, raised by the base implementations above.
  std::function<void(TControl* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)> OnMouseDown;
  std::function<void(TControl* sender, TShiftState shift, int32_t x, int32_t y)> OnMouseMove;
  std::function<void(TControl* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)> OnMouseUp;
  std::function<void(TControl* sender)> OnClick;
  std::function<void(TControl* sender)> OnDblClick;
  std::function<void(TControl* sender, TShiftState shift, int32_t delta, TPoint pos, bool& handled)> OnMouseWheel;
  std::function<void(TControl* sender, TShiftState shift, TPoint pos, bool& handled)> OnMouseWheelDown;
  std::function<void(TControl* sender, TShiftState shift, TPoint pos, bool& handled)> OnMouseWheelUp;
  std::function<void(TControl* sender, uint16_t& key, TShiftState shift)> OnKeyDown;
  std::function<void(TControl* sender, char16_t& key)> OnKeyPress;
  std::function<void(TControl* sender, uint16_t& key, TShiftState shift)> OnKeyUp;
  std::function<void(TControl* sender)> OnResize;
  std::function<void(TControl* sender)> OnEnter;
  std::function<void(TControl* sender)> OnExit;
  std::function<void(TControl* sender)> OnMouseEnter;
  std::function<void(TControl* sender)> OnMouseLeave;
  std::function<void(TControl* sender)> OnStartDrag;
  TWatchedEvent<TControl* /*sender*/, const TDragInfo& /*info*/, TDragState /*state*/, bool& /*accept*/> OnDragOver{*this};
  std::function<void(TControl* sender, const TDragInfo& info)> OnDragDrop;

private:
  friend void WatchedEventChanged(TControl& owner);

  void UpdateClientFromBounds();

  IControlHost* FHost = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  int32_t FClientWidth = 0, FClientHeight = 0;
  TColor FColor = clBtnFace;
  TCursor FCursor = crDefault;
  TCursor FDragCursor = crDrag;
  TDragKind FDragKind = dkDrag;
  bool FEnabled = true;
  bool FVisible = true;
  bool FShowHint = false;
  bool FParentShowHint = true;
  bool FFocused = false;
  bool FClicked = false;      // a left press inside waits for its release to be a click
  bool FAutoCapture = false;  // the capture was taken by a press, so the release gives it back
  std::string FHint;
  std::string FName;
  intptr_t FTag = 0;
  TPopupMenu* FPopupMenu = nullptr;
};

// Draws marks at once on the control's window, outside a paint, for as long as it
// lives: inverting marks and drag outlines, kept on the window's overlay until a
// second drawing removes them (see IControlHost::BeginDirectPaint).
class TDirectPaint {
public:
  explicit TDirectPaint(TControl& control);
  ~TDirectPaint();
  TDirectPaint(const TDirectPaint&) = delete;
  TDirectPaint& operator=(const TDirectPaint&) = delete;
  TCanvas* Canvas() const { return FCanvas; }  // nullptr without a window

private:
  IControlHost* FHost;
  TCanvas* FCanvas;
};

}  // namespace orv
