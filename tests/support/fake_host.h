// A window for one control in tests: it records what the control asks of its window
// (invalidations, scrolling, cursors, capture, focus, hints, timers, deferred calls,
// drags), keeps the window's pixels so that painting and inverting marks can be
// checked, runs a manual clock that fires due timers, and scripts gestures (press,
// move, release, wheel, keys) as a window system would deliver them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/canvas.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control.h"
#include "platform/ui/control_host.h"
#include "platform/ui/overlay.h"
#include "platform/ui/time_source.h"

namespace orv::test {

class FakeClipboard : public IClipboard {
public:
  bool HasText() const override { return FText.has_value(); }
  std::string GetText() const override { return FText.value_or(std::string()); }
  void SetText(const std::string& utf8) override { FPicture.Clear(); FText = utf8; ++SetCount; }
  bool HasPicture() const override { return FPicture.HasPicture(); }
  bool GetPicture(TBitmap32& out) const override { return FPicture.GetPicture(out); }
  void SetPicture(const TBitmap32& picture) override { FText.reset(); FPicture.SetPicture(picture); ++SetCount; }
  void Clear() override { FText.reset(); FPicture.Clear(); ++ClearCount; }

  int SetCount = 0;    // SetText and SetPicture calls
  int ClearCount = 0;  // Clear calls

private:
  std::optional<std::string> FText;
  TMemoryClipboard FPicture;  // holds only the picture
};

// Time that moves only when a test says so. Sleep moves it without running timers,
// as a blocked message loop would.
class FakeTimeSource : public ITimeSource {
public:
  uint32_t TickCount() const override { return Now; }
  void Sleep(uint32_t ms) override { Now += ms; }
  uint32_t Now = 1000;  // away from 0, so that "ticks since" of a fresh stamp is not special
};

class FakeControlHost : public IControlHost {
public:
  // Attaches itself to the control as its window, width by height pixels outside, and
  // installs its clock as the process time source (pass another host's clock to share
  // one). The destructor detaches and puts the previous time source back.
  explicit FakeControlHost(TControl& control, int32_t width = 320, int32_t height = 240,
                           FakeTimeSource* sharedClock = nullptr);
  ~FakeControlHost() override;
  FakeControlHost(const FakeControlHost&) = delete;
  FakeControlHost& operator=(const FakeControlHost&) = delete;

  TControl& Control() const { return FControl; }
  FakeTimeSource& Clock() { return *FClock; }

  // ---- The window --------------------------------------------------------------------
  void ResizeWindow(int32_t width, int32_t height);  // the outer size, as a user drag would
  // Pixels a visible scroll bar takes from the client area (0: bars take no room).
  void SetScrollBarSize(int32_t pixels);
  bool ScrollBarVisible(TScrollBarKind bar) const;
  TPoint ScreenOrigin{100, 80};                  // screen position of client pixel (0, 0)
  TRect Screen{0, 0, 1920, 1080};
  std::optional<TRect> ParentClient;             // default: the control's client rectangle
  int32_t WheelLines = 3;

  // ---- Records -----------------------------------------------------------------------
  std::vector<TRect> Invalidated;                // every Invalidate, in order
  std::vector<TPoint> Scrolls;                   // every ScrollWindow (dx, dy)
  std::vector<TRect> Painted;                    // the clip of every Paint the host ran
  std::vector<TCursor> CursorChanges;            // every SetCursor
  TCursor ShownCursor = crDefault;
  bool Captured = false;
  int CaptureCount = 0, ReleaseCount = 0;
  bool Focused = false;
  struct THint { std::string Text; TPoint ScreenPos; TColor Color; int32_t MaxWidth; };
  std::vector<THint> Hints;                      // every ShowHint
  bool HintVisible = false;
  int HintHides = 0;
  int Drags = 0;                                 // BeginDrag calls
  int Drops = 0;                                 // drags ended by releasing the button
  bool Dragging = false;                         // moves and the release go to the drag, not the control
  int DirectPaints = 0;
  int ProcessMessagesCount = 0;
  std::vector<std::pair<int32_t, int64_t>> DeferredQueue;  // posted and not yet run
  std::vector<int32_t> TimerLog;                 // ids in the order they fired
  void ClearRecords();                           // empties the lists and counters above

  // The area marked and not yet painted (bounding box; empty when none).
  TRect PendingPaint() const { return FPending; }
  // Runs the control's Paint for the pending area onto the window's pixels.
  void PaintPending();
  void PaintAll() { Invalidate(FControl.ClientRect()); PaintPending(); }
  TBitmap32& Surface() { return FPixels.Visible(); }  // what the window shows (client size)
  TBitmap32& PaintedPixels() { return FPixels.Painted(); }  // what the paints drew, without the marks
  TWindowPixels& Pixels() { return FPixels; }
  bool MarksEmpty() const { return FPixels.MarksEmpty(); }  // no mark left on the overlay

  // ---- Timers and deferred calls -----------------------------------------------------
  bool TimerRunning(int32_t id) const { return FTimers.count(id) != 0; }
  uint32_t TimerInterval(int32_t id) const;      // 0 when not running
  size_t TimerCount() const { return FTimers.size(); }
  // Moves the clock, firing each timer as it falls due, in time order (ties by id).
  void Advance(uint32_t ms);
  // Runs posted calls until none is left (calls posted meanwhile run too).
  void RunDeferred();
  bool AutoRunDeferred = true;                   // each scripted event runs them after itself

  // ---- Gestures (client pixels) ------------------------------------------------------
  // The shift state sent is the given one plus the buttons held.
  void Press(int32_t x, int32_t y, TMouseButton button = mbLeft, TShiftState shift = {});
  void Move(int32_t x, int32_t y, TShiftState shift = {});
  void Release(int32_t x, int32_t y, TMouseButton button = mbLeft, TShiftState shift = {});
  void Click(int32_t x, int32_t y, TMouseButton button = mbLeft, TShiftState shift = {});
  // Press, release, then the second press with ssDouble and its release.
  void DoubleClick(int32_t x, int32_t y, TShiftState shift = {});
  // Press at from, moves in steps to to, release there.
  void Drag(TPoint from, TPoint to, int steps = 4, TShiftState shift = {}, TMouseButton button = mbLeft);
  bool Wheel(int32_t delta, TShiftState shift = {});  // at the pointer
  // Key down, the character it types (letters follow Shift; with Ctrl a letter types its
  // control code, Ctrl+C = 3), key up.
  void Key(uint16_t vk, TShiftState shift = {});
  uint16_t KeyDown(uint16_t vk, TShiftState shift = {});  // returns the key as the control left it
  void KeyUp(uint16_t vk, TShiftState shift = {});
  void Char(char16_t ch);
  void Type(const std::u16string& text);          // one KeyPress per unit
  void Focus();                                   // the window gains the focus
  void Blur();                                    // and loses it
  void LoseCapture();                             // the system takes the capture away
  TPoint Pointer{-1, -1};                         // last pointer position
  TShiftState Buttons;                            // buttons held now

  // ---- IControlHost ------------------------------------------------------------------
  void Invalidate(const TRect& rect) override;
  void UpdateNow() override { PaintPending(); }
  void ScrollWindow(int32_t dx, int32_t dy) override;
  TCanvas* BeginDirectPaint() override;
  void EndDirectPaint() override;
  void SetScrollInfo(TScrollBarKind bar, int32_t min, int32_t max, int32_t page, int32_t pos) override;
  TScrollInfo GetScrollInfo(TScrollBarKind bar) const override { return FBars[bar]; }
  void SetScrollPos(TScrollBarKind bar, int32_t pos) override;
  void SetCursor(TCursor id) override;
  TCursor CurrentCursor() const override { return ShownCursor; }
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override { return Captured; }
  void SetFocus() override;
  bool HasFocus() const override { return Focused; }
  void ShowHint(const std::string& text, TPoint screenPos, TColor color, int32_t maxWidth) override;
  void HideHint() override;
  void StartTimer(int32_t id, uint32_t ms) override;
  void StopTimer(int32_t id) override { FTimers.erase(id); }
  TPoint ScreenToClient(TPoint p) const override { return {p.X - ScreenOrigin.X, p.Y - ScreenOrigin.Y}; }
  TPoint ClientToScreen(TPoint p) const override { return {p.X + ScreenOrigin.X, p.Y + ScreenOrigin.Y}; }
  TPoint CursorPos() const override { return ClientToScreen(Pointer); }
  TRect ScreenRect() const override { return Screen; }
  TRect ParentClientRect() const override;
  void BeginDrag() override;
  void PostDeferred(int32_t id, int64_t arg) override { DeferredQueue.emplace_back(id, arg); }
  bool IsKeyDown(uint16_t vk) const override;
  int32_t WheelScrollLines() const override { return WheelLines; }
  void ProcessMessages() override;
  void BoundsChanged(TControl& control) override;

private:
  struct TTimer { uint32_t Interval; uint32_t Due; };
  void UpdateClientSize();
  void AfterEvent();
  void Track(int32_t x, int32_t y);  // pointer position, with enter and leave

  TControl& FControl;
  FakeTimeSource FOwnClock;
  FakeTimeSource* FClock;
  ITimeSource* FPreviousTimeSource;
  TWindowPixels FPixels;
  int FDirectDepth = 0;
  TCanvas* FDirectCanvas = nullptr;
  TRect FPending;
  TScrollInfo FBars[2];
  int32_t FScrollBarSize = 0;
  std::map<int32_t, TTimer> FTimers;
  TShiftState FModifiers;            // modifiers of the event being delivered
  std::set<uint16_t> FKeysHeld;
  bool FInside = false;
};

}  // namespace orv::test
