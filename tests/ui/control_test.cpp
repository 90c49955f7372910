/*
 * Checks how a control turns host events into handler calls, and in which order. A logging control
 * overrides the handlers and writes a line for each call; a fake host attached to it plays mouse,
 * keys, timers and focus, and the test compares the whole log. Tests with a host clear the log
 * after attaching, so that entries from the set-up do not count. Two tests run a control with no
 * host, and the last two cover cursor names and the system clock.
 */
#include "platform/ui/control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "tests/support/fake_host.h"

namespace orv {

namespace {

// Writes every call it gets into a log, so that a test can compare call orders.
class TLogControl : public TControl {
public:
  std::vector<std::string> Log;
  // Read through BorderWidth() when the client size is worked out, so a test sets it before
  // SetBounds.
  int32_t Border = 0;
  int32_t BorderWidth() const override { return Border; }
  // Logs first and then calls the base, so this entry stands before whatever the base call sets
  // off.
  void MouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
    Log.push_back("down" + Desc(b, s, x, y));
    TControl::MouseDown(b, s, x, y);
  }
  // A move has no button of its own; mbLeft is a filler, so the log says "move L" whatever is
  // held. The held buttons are in the shift part at the end.
  void MouseMove(TShiftState s, int32_t x, int32_t y) override { Log.push_back("move" + Desc(mbLeft, s, x, y)); }
  void MouseUp(TMouseButton b, TShiftState s, int32_t x, int32_t y) override { Log.push_back("up" + Desc(b, s, x, y)); }
  void Click() override { Log.push_back("click"); }
  void DblClick() override { Log.push_back("dblclick"); }
  void KeyDown(uint16_t& key, TShiftState s) override {
    Log.push_back("keydown " + std::to_string(key) + Shift(s));
    // Setting the key to 0 marks it as consumed: the host then sends no character for it.
    if (key == VK_TAB) key = 0;
  }
  void KeyPress(char16_t& key) override { Log.push_back("char " + std::to_string(int(key))); }
  void KeyUp(uint16_t& key, TShiftState) override { Log.push_back("keyup " + std::to_string(key)); }
  void Resize() override { Log.push_back("resize " + std::to_string(ClientWidth()) + "x" + std::to_string(ClientHeight())); }
  void FocusChanged(bool f) override { Log.push_back(f ? "enter" : "exit"); }
  void CaptureLost() override { Log.push_back("capturelost"); }
  void TimerFired(int32_t id) override { Log.push_back("timer " + std::to_string(id)); }
  void DeferredCall(int32_t id, int64_t arg) override { Log.push_back("deferred " + std::to_string(id) + ":" + std::to_string(arg)); }

  // The letters stand in the order of TShiftStateItem, and the loop runs up to and including
  // ssDouble, so a new or moved item needs a change here too. The result brings its own leading
  // space, or is empty, and can be appended as it is.
  static std::string Shift(TShiftState s) {
    std::string r;
    const char* names[] = {"S", "A", "C", "L", "R", "M", "D"};
    for (int i = 0; i <= ssDouble; ++i)
      if (s.Contains(TShiftStateItem(i))) r += names[i];
    return r.empty() ? "" : " " + r;
  }
  static std::string Desc(TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    // The button's value indexes "LRM", so left has to be 0 and right 1. A right press at (1, 1)
    // with both buttons held gives " R 1,1 LR".
    return std::string(" ") + "LRM"[b] + " " + std::to_string(x) + "," + std::to_string(y) + Shift(s);
  }
};

}  // namespace

TEST(Control, ShiftStateIsASetOfFlags) {
  TShiftState s = ssShift | ssCtrl;
  EXPECT_TRUE(s.Contains(ssShift));
  EXPECT_TRUE(s.Contains(ssCtrl));
  EXPECT_FALSE(s.Contains(ssAlt));
  s -= ssShift;
  EXPECT_EQ(s, TShiftState(ssCtrl));
  // Only Ctrl is left in the set, so masking with the mouse buttons leaves nothing.
  EXPECT_TRUE((s & ssButtons).Empty());
  EXPECT_EQ(ButtonShift(mbRight), ssRight);
}

TEST(Control, ClientSizeFollowsBoundsLessBorderWithoutHost) {
  TLogControl c;
  c.Border = 2;
  c.SetBounds(5, 6, 100, 50);
  // The border counts on both sides: 100 - 2 * 2 = 96 and 50 - 2 * 2 = 46.
  EXPECT_EQ(c.ClientRect(), (TRect{0, 0, 96, 46}));
  EXPECT_EQ(c.BoundsRect(), (TRect{5, 6, 105, 56}));
  c.SetBounds(5, 6, 100, 50);  // unchanged: no second resize
  // 3 - 4 would be -1, which has to become 0.
  c.SetWidth(3);
  EXPECT_EQ(c.ClientWidth(), 0);  // never negative
  EXPECT_EQ(c.Log, (std::vector<std::string>{"resize 96x46", "resize 0x46"}));
}

TEST(Control, WithoutHostEveryHostCallIsSkipped) {
  TLogControl c;
  c.Invalidate();
  c.Update();
  c.StartTimer(1, 10);
  c.PostDeferred(1, 2);
  c.SetMouseCapture(true);
  c.SetFocus();
  c.BeginDrag();
  EXPECT_FALSE(c.MouseCapture());
  EXPECT_FALSE(c.HandleAllocated());
  // With no window to give an origin, the point comes back unchanged.
  EXPECT_EQ(c.ClientToScreen({3, 4}), (TPoint{3, 4}));
}

TEST(Control, PressReleaseIsAClickAndCapturesTheMouseMeanwhile) {
  TLogControl c;
  test::FakeControlHost host(c, 100, 80);
  c.Log.clear();
  // The host adds the pressed button to the shift state it is given, so the log shows "SL".
  host.Press(10, 20, mbLeft, ssShift);
  EXPECT_TRUE(host.Captured);
  host.Move(200, 30);  // outside, still captured
  host.Release(200, 30);
  EXPECT_FALSE(host.Captured);
  host.Click(5, 5);
  // A click is reported before its "up" entry, and the released button is already gone from the
  // shift state.
  EXPECT_EQ(c.Log, (std::vector<std::string>{
                       "down L 10,20 SL", "move L 200,30 L", "up L 200,30",  // released outside: no click
                       "down L 5,5 L", "click", "up L 5,5"}));
}

TEST(Control, DoubleClickOrderAndButtonStates) {
  TLogControl c;
  test::FakeControlHost host(c, 100, 80);
  c.Log.clear();
  host.DoubleClick(7, 8);
  // The second press brings "dblclick" ahead of its own "down", which carries the D flag, and its
  // release makes no second click.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"down L 7,8 L", "click", "up L 7,8", "dblclick",
                                             "down L 7,8 LD", "up L 7,8"}));
  c.Log.clear();
  host.Press(1, 1, mbLeft);
  host.Press(1, 1, mbRight);   // both held
  host.Release(1, 1, mbLeft);  // the right button keeps the capture
  EXPECT_TRUE(host.Captured);
  host.Release(1, 1, mbRight);
  EXPECT_FALSE(host.Captured);
  // Releasing the left button gives the click although the right one is still down; releasing the
  // right button gives none.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"down L 1,1 L", "down R 1,1 LR", "click", "up L 1,1 R", "up R 1,1"}));
}

TEST(Control, DisabledControlIgnoresInput) {
  TLogControl c;
  test::FakeControlHost host(c, 100, 80);
  c.SetEnabled(false);
  // Cleared after disabling, so that entries from SetEnabled itself would not count.
  c.Log.clear();
  host.Click(5, 5);
  host.Key(VK_A);
  EXPECT_FALSE(host.Wheel(-120));
  EXPECT_TRUE(c.Log.empty());
  EXPECT_FALSE(host.Captured);
}

TEST(Control, KeysCharactersAndTheKeyAsLeftByTheHandler) {
  TLogControl c;
  test::FakeControlHost host(c, 100, 80);
  c.Log.clear();
  // Ctrl+C arrives as the control character 67 - 64 = 3. The letter A gives 65 with Shift and 97
  // without.
  host.Key(VK_C, ssCtrl);
  host.Key(VK_A, ssShift);
  host.Key(VK_A);
  EXPECT_EQ(host.KeyDown(VK_TAB), 0);  // the handler consumed it
  EXPECT_EQ(c.Log, (std::vector<std::string>{"keydown 67 C", "char 3", "keyup 67", "keydown 65 S", "char 65",
                                             "keyup 65", "keydown 65", "char 97", "keyup 65", "keydown 9"}));
}

TEST(Control, WheelEventsInOrderUntilHandled) {
  TLogControl c;
  test::FakeControlHost host(c, 100, 80);
  std::vector<std::string> log;
  // The general handler runs first, and the one for the direction follows only if the wheel is
  // still unhandled. So -120 is settled by "down", 120 passes both and stays unhandled, and 240
  // stops at the first handler.
  c.OnMouseWheel = [&](TControl*, TShiftState, int32_t delta, TPoint, bool& handled) {
    log.push_back("wheel " + std::to_string(delta));
    handled = delta > 200;
  };
  c.OnMouseWheelDown = [&](TControl*, TShiftState, TPoint, bool& handled) { log.push_back("down"); handled = true; };
  c.OnMouseWheelUp = [&](TControl*, TShiftState, TPoint, bool&) { log.push_back("up"); };
  EXPECT_TRUE(host.Wheel(-120));
  EXPECT_FALSE(host.Wheel(120));
  EXPECT_TRUE(host.Wheel(240));
  EXPECT_EQ(log, (std::vector<std::string>{"wheel -120", "down", "wheel 120", "up", "wheel 240"}));
}

TEST(Control, FocusCaptureLossTimersAndDeferredCalls) {
  TLogControl c;
  test::FakeControlHost host(c, 100, 80);
  c.Log.clear();
  c.SetFocus();
  EXPECT_TRUE(c.Focused());
  host.Blur();
  host.Press(1, 1);
  host.LoseCapture();
  host.Release(1, 1);  // no click after the capture was taken away
  c.StartTimer(7, 50);
  c.StartTimer(3, 20);
  // Timer 3 is due at 20, 40, 60, 80 and 100, timer 7 at 50 and 100. Both are due at 100, where
  // the log has 3 before 7.
  host.Advance(100);
  c.StopTimer(3);
  c.PostDeferred(9, 42);
  host.RunDeferred();
  EXPECT_EQ(c.Log, (std::vector<std::string>{"enter", "exit", "down L 1,1 L", "capturelost", "up L 1,1",
                                             "timer 3", "timer 3", "timer 7", "timer 3", "timer 3", "timer 3",
                                             "timer 7", "deferred 9:42"}));
  EXPECT_TRUE(host.TimerRunning(7));
  EXPECT_FALSE(host.TimerRunning(3));
  EXPECT_EQ(host.Clock().TickCount(), 1100u);
  EXPECT_EQ(TimeSource().TickCount(), 1100u);  // the host's clock is the process time source meanwhile
}

TEST(Control, InvalidateIsClippedToTheClientArea) {
  TLogControl c;
  test::FakeControlHost host(c, 100, 80);
  // A new window has its whole area waiting to be painted; that is dealt with first, so that the
  // records hold just the calls below.
  host.PaintPending();
  host.ClearRecords();
  c.InvalidateRect({-10, 70, 50, 200});
  c.InvalidateRect({200, 0, 300, 10});  // wholly outside: nothing asked
  // Hiding asks for the whole client area once, which is the second rectangle expected below.
  c.SetVisible(false);
  c.InvalidateRect({0, 0, 5, 5});       // hidden: nothing asked
  EXPECT_EQ(host.Invalidated, (std::vector<TRect>{{0, 70, 50, 80}, {0, 0, 100, 80}}));
}

}  // namespace orv

namespace orv {

TEST(Cursors, DocumentCursorNames) {
  EXPECT_STREQ(DocumentCursorName(crDtpRotation), "ROTATION");
  EXPECT_STREQ(DocumentCursorName(crDtpCrossText), "CRDTPCROSSTEXT");
  EXPECT_STREQ(DocumentCursorName(crDtpVertGuide), "CRDTPVERTGUIDE");
  // -29 and -41 lie just outside the two ends of the range of document cursors.
  EXPECT_EQ(DocumentCursorName(-29), nullptr);
  EXPECT_EQ(DocumentCursorName(-41), nullptr);
  EXPECT_TRUE(IsApplicationCursor(crZoomMoved));
  EXPECT_FALSE(IsApplicationCursor(crHourGlass));
}

TEST(TimeSource, SystemClockAdvancesAndWrapsAsUnsigned) {
  TSystemTimeSource clock;
  const uint32_t t0 = clock.TickCount();
  clock.Sleep(3);
  // A sleep may last longer than asked, so there is a lower bound and no exact value.
  EXPECT_GE(TickDiff(t0, clock.TickCount()), 3u);
  // 16 ticks up to the wrap and 16 after it make 32; unsigned subtraction gives this without a
  // special case.
  EXPECT_EQ(TickDiff(0xFFFFFFF0u, 0x10u), 0x20u);
}

}  // namespace orv
