/*
 * Tests the fake host itself, since other tests take its behaviour for granted. A probe control
 * paints itself red and logs sizes, timers and deferred calls; some of its timer and deferred
 * handlers start, stop or post further work, so that changes made from inside a callback are
 * covered. The tests drive the host by hand, moving its clock, painting what is pending and
 * sending input, and then read its surface and its records.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace orv {

namespace {

// Paints its colour, and reports sizes, timers and deferred calls.
class TProbe : public TControl {
public:
  std::vector<std::string> Log;
  // Red makes painted pixels easy to tell from those cleared to 0.
  TProbe() { SetColor(clRed); }
  void Resize() override { Log.push_back("resize " + std::to_string(ClientWidth()) + "x" + std::to_string(ClientHeight())); }
  void TimerFired(int32_t id) override {
    // Takes the time from the process-wide source, which is the host's clock while a host exists,
    // so the log shows the moment at which each timer ran.
    Log.push_back("timer " + std::to_string(id) + " at " + std::to_string(TimeSource().TickCount()));
    if (id == 1) StopTimer(1);           // a one-shot timer
    if (id == 2) StartTimer(2, 30);      // restarts itself slower
    if (id == 3) PostDeferred(30, 0);
  }
  void DeferredCall(int32_t id, int64_t arg) override {
    Log.push_back("deferred " + std::to_string(id));
    // The argument counts the calls still to come: posting 5 with argument 2 gives 5, 6 and 7.
    if (arg > 0) PostDeferred(id + 1, arg - 1);  // a call posted from a call runs in the same round
  }
};

}  // namespace

TEST(FakeHost, PaintsTheUnionOfWhatWasMarked) {
  TProbe c;
  test::FakeControlHost host(c, 40, 30);
  host.PaintPending();
  EXPECT_EQ(host.Painted, (std::vector<TRect>{{0, 0, 40, 30}}));  // a new window is painted whole
  host.ClearRecords();
  // Wiped behind the control's back, so that red afterwards can only come from the new paint.
  host.Surface().Clear(0);
  c.InvalidateRect({1, 2, 5, 6});
  c.InvalidateRect({10, 4, 12, 20});
  // The smallest left and top with the largest right and bottom, so the area between the two
  // marked rectangles is painted as well.
  EXPECT_EQ(host.PendingPaint(), (TRect{1, 2, 12, 20}));
  c.Update();
  EXPECT_EQ(host.Painted, (std::vector<TRect>{{1, 2, 12, 20}}));
  EXPECT_EQ(host.Surface().Pixel(1, 2), 0xFFFF0000u);
  EXPECT_EQ(host.Surface().Pixel(11, 19), 0xFFFF0000u);
  EXPECT_EQ(host.Surface().Pixel(12, 20), 0u);
  EXPECT_TRUE(host.PendingPaint().IsEmpty());
  c.Update();  // nothing pending: no paint
  EXPECT_EQ(host.Painted.size(), 1u);
}

TEST(FakeHost, ScrollWindowMovesPixelsAndMarksTheUncoveredStrip) {
  TProbe c;
  test::FakeControlHost host(c, 8, 6);
  host.PaintPending();
  host.Surface().SetPixel(2, 3, 0xFF00FF00);
  host.ClearRecords();
  c.ScrollWindow(-2, 1);
  // The green pixel goes from (2, 3) to (2 - 2, 3 + 1).
  EXPECT_EQ(host.Surface().Pixel(0, 4), 0xFF00FF00u);
  EXPECT_EQ(host.Scrolls, (std::vector<TPoint>{{-2, 1}}));
  // Moving left by 2 uncovers the two right-hand columns, and moving down by 1 the top row. The
  // strips are full length and overlap in the corner.
  EXPECT_EQ(host.Invalidated, (std::vector<TRect>{{6, 0, 8, 6}, {0, 0, 8, 1}}));
}

TEST(FakeHost, MarksStayOverRepaintsUntilDrawnAgain) {
  TProbe c;
  test::FakeControlHost host(c, 8, 6);
  host.PaintPending();
  // The direct paint lasts for the scope of the lambda, so it has ended before the surface is
  // looked at. A failed ASSERT leaves the lambda, not the test.
  auto invert = [&c] {
    TDirectPaint paint(c);
    ASSERT_NE(paint.Canvas(), nullptr);
    paint.Canvas()->InvertRect({0, 0, 2, 2});
  };
  invert();
  EXPECT_EQ(host.DirectPaints, 1);
  EXPECT_EQ(host.Surface().Pixel(1, 1), 0xFF00FFFFu);
  EXPECT_TRUE(host.PendingPaint().IsEmpty());  // drawing at once marks nothing
  EXPECT_FALSE(host.MarksEmpty());
  host.PaintAll();  // the repaint goes under the mark
  EXPECT_EQ(host.Surface().Pixel(1, 1), 0xFF00FFFFu);
  // Surface() shows the marks on top, while PaintedPixels() shows what the control painted without
  // them.
  EXPECT_EQ(host.PaintedPixels().Pixel(1, 1), 0xFFFF0000u);
  // Inverting the same rectangle again cancels the mark, and the red below appears without a
  // repaint.
  invert();
  EXPECT_TRUE(host.MarksEmpty());
  EXPECT_EQ(host.Surface().Pixel(1, 1), 0xFFFF0000u);
}

TEST(FakeHost, ABorderTakesRoomOnEachSide) {
  struct TFramed : TProbe {
    int32_t Border = 0;
    int32_t BorderWidth() const override { return Border; }
  } c;
  test::FakeControlHost host(c, 100, 80);
  c.Border = 2;
  // The border changes after the host was attached, so the host has to be told; 100 x 80 then
  // loses 2 on each side.
  c.BorderChanged();
  EXPECT_EQ(c.ClientRect(), (TRect{0, 0, 96, 76}));
  EXPECT_EQ(host.Surface().Width(), 96);
}

TEST(FakeHost, ScrollBarsTakeRoomFromTheClientArea) {
  TProbe c;
  test::FakeControlHost host(c, 100, 80);
  host.SetScrollBarSize(17);
  c.Log.clear();
  // The arguments are the range 0 to 300, a page of 80 and position 250. The last position that
  // still shows a full page is 300 - 80 + 1 = 221.
  host.SetScrollInfo(sbVertical, 0, 300, 80, 250);
  EXPECT_TRUE(host.ScrollBarVisible(sbVertical));
  EXPECT_EQ(host.GetScrollInfo(sbVertical).Pos, 221);  // the thumb stays within the range
  host.SetScrollInfo(sbHorizontal, 0, 50, 83, 0);      // the page covers the range: hidden
  EXPECT_FALSE(host.ScrollBarVisible(sbHorizontal));
  // An empty range hides the bar again and gives back its 17 pixels: the width goes from 83 to
  // 100.
  host.SetScrollInfo(sbVertical, 0, 0, 0, 0);
  host.ResizeWindow(120, 90);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"resize 83x80", "resize 100x80", "resize 120x90"}));
}

TEST(FakeHost, TimersFireInTimeOrderAndFollowRestarts) {
  TProbe c;
  test::FakeControlHost host(c);
  c.Log.clear();
  const uint32_t t0 = host.Clock().Now;
  c.StartTimer(1, 25);
  c.StartTimer(2, 10);
  // Timer 2 fires at 10 and restarts with 30, so it is due at 40 and then at 70, beyond this step.
  // Timer 1 fires at 25 and stops itself.
  host.Advance(60);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"timer 2 at " + std::to_string(t0 + 10),
                                             "timer 1 at " + std::to_string(t0 + 25),
                                             "timer 2 at " + std::to_string(t0 + 40)}));
  EXPECT_FALSE(host.TimerRunning(1));
  EXPECT_EQ(host.TimerInterval(2), 30u);
  EXPECT_EQ(host.Clock().Now, t0 + 60);
  host.Clock().Sleep(100);  // time passes, no timer runs
  EXPECT_EQ(c.Log.size(), 3u);
  c.Log.clear();
  // The sleep went past the time when timer 2 was due, so it is stopped before the clock is
  // advanced again. Timer 3 starts at t0 + 160 and fires at t0 + 165.
  c.StopTimer(2);
  c.StartTimer(3, 5);
  host.Advance(5);  // a timer's deferred call runs right after it
  EXPECT_EQ(c.Log, (std::vector<std::string>{"timer 3 at " + std::to_string(t0 + 165), "deferred 30"}));
}

TEST(FakeHost, DeferredCallsRunAfterTheEvent) {
  TProbe c;
  test::FakeControlHost host(c);
  c.Log.clear();
  // Holds the queue back, so that the click cannot run it and the order can be seen.
  host.AutoRunDeferred = false;
  c.PostDeferred(5, 2);
  host.Click(1, 1);
  EXPECT_TRUE(c.Log.empty());
  host.RunDeferred();
  EXPECT_EQ(c.Log, (std::vector<std::string>{"deferred 5", "deferred 6", "deferred 7"}));
  EXPECT_TRUE(host.DeferredQueue.empty());
}

TEST(FakeHost, RecordsCursorsHintsDragsAndKeyState) {
  TProbe c;
  test::FakeControlHost host(c);
  host.ClearRecords();
  c.SetCursor(crHandPoint);
  c.ChangeScreenCursor(crDtpRotation);
  EXPECT_EQ(host.CursorChanges, (std::vector<TCursor>{crHandPoint, crDtpRotation}));
  // The cursor on screen and the control's own cursor are separate: changing the first leaves the
  // second alone.
  EXPECT_EQ(c.ScreenCursor(), crDtpRotation);
  EXPECT_EQ(c.Cursor(), crHandPoint);
  host.ShowHint("Photo 1", c.ClientToScreen({10, 34}), TColorFromBits(0xE0FFFF), 960);
  EXPECT_TRUE(host.HintVisible);
  // The host places the client area at (100, 80) on the screen, so (10, 34) becomes (110, 114).
  EXPECT_EQ(host.Hints.at(0).ScreenPos, (TPoint{110, 114}));
  host.HideHint();
  EXPECT_FALSE(host.HintVisible);

  bool altSeen = false;
  c.OnMouseMove = [&](TControl* sender, TShiftState, int32_t, int32_t) { altSeen = sender->IsKeyDown(VK_MENU); };
  host.Press(5, 5);
  // The shift state given with a move also sets the key state, so the handler sees Alt as held.
  host.Move(6, 6, ssAlt);
  EXPECT_TRUE(altSeen);
  EXPECT_TRUE(c.IsKeyDown(VK_LBUTTON));
  int ups = 0;
  c.OnMouseUp = [&](TControl*, TMouseButton, TShiftState, int32_t, int32_t) { ++ups; };
  c.BeginDrag();  // the drag takes the mouse from the control
  EXPECT_EQ(host.Drags, 1);
  EXPECT_FALSE(host.Captured);
  // With the drag under way, the move and the release belong to it: they end in a drop, and the
  // control gets no mouse-up. The move has no ssAlt, so Alt counts as released too.
  host.Move(300, 300);
  host.Release(300, 300);
  EXPECT_EQ(host.Drops, 1);
  EXPECT_EQ(ups, 0);
  EXPECT_FALSE(c.IsKeyDown(VK_MENU));
  EXPECT_EQ(c.ScreenToClient({100, 80}), (TPoint{0, 0}));
}

TEST(FakeHost, DetachesOnDestruction) {
  TProbe c;
  // The host puts its own clock in place of the time source, and its destructor must bring back
  // this very object.
  ITimeSource* before = &TimeSource();
  {
    test::FakeControlHost host(c);
    EXPECT_TRUE(c.HandleAllocated());
  }
  EXPECT_FALSE(c.HandleAllocated());
  EXPECT_EQ(&TimeSource(), before);
  c.Invalidate();  // safe without a window
}

}  // namespace orv
