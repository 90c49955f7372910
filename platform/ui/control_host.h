// What a control asks of the window that shows it. The Qt host in qtbridge/ and the
// fake host of the tests implement it; a control without a host (no window yet)
// simply skips every call. All coordinates are the control's client pixels unless a
// name says screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/ui/color.h"
#include "platform/ui/cursors.h"

namespace orv {

class TCanvas;
class TControl;

enum TScrollBarKind { sbHorizontal, sbVertical };

// The scroll codes a scroll bar reports (line and page steps, thumb, ends).
enum TScrollCode {
  scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll
};

// A scroll bar as the controls see it: an inclusive range, the page (the part shown)
// and the thumb's position, which goes up to Max - Page + 1.
struct TScrollInfo {
  int32_t Min = 0, Max = 0, Page = 0, Pos = 0, TrackPos = 0;
  friend bool operator==(const TScrollInfo&, const TScrollInfo&) = default;

  int32_t LastPos() const { return std::max(Min, Max - std::max(Page - 1, 0)); }
  // A bar whose page covers its whole range is hidden.
  bool Shown() const { return Max > Min && Page <= Max - Min; }
  // What a host stores for a SetScrollInfo or a SetScrollPos.
  void Set(int32_t min, int32_t max, int32_t page, int32_t pos) {
    Min = min;
    Max = max;
    Page = std::max(page, 0);
    MoveTo(pos);
  }
  void MoveTo(int32_t pos) { Pos = TrackPos = std::clamp(pos, Min, LastPos()); }
};

class IControlHost {
public:
  virtual ~IControlHost() = default;

  // Painting. Invalidate marks an area to be painted later through the control's Paint;
  // UpdateNow paints what is marked before it returns. ScrollWindow moves the pixels
  // already painted by (dx, dy) and marks the uncovered strips.
  virtual void Invalidate(const TRect& rect) = 0;
  virtual void UpdateNow() = 0;
  virtual void ScrollWindow(int32_t dx, int32_t dy) = 0;
  // Marks drawn at once outside a paint (a dragged guide, hair lines, drag outlines):
  // a canvas onto the window's overlay, or nullptr when the window cannot be drawn on.
  // The overlay is composited last, as an XOR mask (TWindowPixels): marks must be
  // inverting (XOR, NOT or NOT-XOR pens, InvertRect), so that drawing one again takes
  // it off. A later paint of the area keeps the marks over it; a control that forgets a
  // mark must draw it once more to remove it. End shows the result.
  virtual TCanvas* BeginDirectPaint() = 0;
  virtual void EndDirectPaint() = 0;

  // The window's own scroll bars. A bar whose page covers its whole range is hidden;
  // showing or hiding one may change the client size (the host then calls SetClientSize).
  virtual void SetScrollInfo(TScrollBarKind bar, int32_t min, int32_t max, int32_t page, int32_t pos) = 0;
  virtual TScrollInfo GetScrollInfo(TScrollBarKind bar) const = 0;
  virtual void SetScrollPos(TScrollBarKind bar, int32_t pos) = 0;  // limited to the range by the host

  // The cursor shown over the window now (the screen cursor), and setting it at once.
  virtual void SetCursor(TCursor id) = 0;
  virtual TCursor CurrentCursor() const = 0;

  // Mouse capture: while held, every mouse event goes to this control.
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture() const = 0;

  virtual void SetFocus() = 0;
  virtual bool HasFocus() const = 0;

  // A hint window with its top-left corner at a screen position, at most maxWidth
  // pixels wide (0: the host's choice). One hint at a time: a new one replaces it.
  virtual void ShowHint(const std::string& text, TPoint screenPos, TColor color, int32_t maxWidth) = 0;
  virtual void HideHint() = 0;

  // Repeating timers by id: the control's TimerFired(id) every ms milliseconds until
  // stopped. Starting a running id restarts it with the new interval.
  virtual void StartTimer(int32_t id, uint32_t ms) = 0;
  virtual void StopTimer(int32_t id) = 0;

  virtual TPoint ScreenToClient(TPoint p) const = 0;
  virtual TPoint ClientToScreen(TPoint p) const = 0;
  virtual TPoint CursorPos() const = 0;            // the pointer, in screen pixels
  virtual TRect ScreenRect() const = 0;            // the screen (work area) the window is on
  virtual TRect ParentClientRect() const = 0;      // the parent's client area, in this control's client pixels

  // A drag-and-drop of the control starts now (no threshold), carrying the control's
  // DragRecord; the drop goes to whichever control or window takes it.
  virtual void BeginDrag() = 0;
  // Whether the control takes drops changed (it got or lost its OnDragOver handler), and
  // once when the control is attached. A window that takes none lets drags through to
  // the window around it; a host without drops ignores this.
  virtual void AcceptDropsChanged(bool /*accepts*/) {}

  // Calls the control's DeferredCall(id, arg) once the current event has been handled.
  // The argument is a number (a shape id, say), never a pointer.
  virtual void PostDeferred(int32_t id, int64_t arg) = 0;

  // Keyboard and system state.
  virtual bool IsKeyDown(uint16_t vk) const = 0;   // held now (Alt for snapping, say)
  virtual int32_t WheelScrollLines() const = 0;    // lines one wheel notch scrolls (3 by default)
  virtual void ProcessMessages() = 0;              // lets pending events run (long operations)

  // The control's outer size changed from its side (SetBounds); the host resizes the
  // window and reports the client size back through SetClientSize.
  virtual void BoundsChanged(TControl& control) = 0;
};

}  // namespace orv
