#include "platform/ui/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "tests/support/fake_host.h"

namespace orv {

namespace {

// A control with a menu on a fake window whose client origin is at screen (100, 80).
struct PopupFixture : ::testing::Test {
  TControl Control;
  test::FakeControlHost Host{Control, 200, 150};
  test::FakePopupMenu Menu;
  std::vector<std::string> Log;
  void SetUp() override {
    Control.SetPopupMenu(&Menu);
    Control.OnMouseUp = [this](TControl*, TMouseButton b, TShiftState, int32_t, int32_t) {
      Log.push_back(std::string("up ") + "LRM"[b] + " shown " + std::to_string(Menu.Shown.size()));
    };
  }
};

}  // namespace

TEST_F(PopupFixture, ARightClickPopsOnceAtTheReleasePointAfterTheReleaseHandler) {
  Host.Press(20, 30, mbRight);
  EXPECT_TRUE(Menu.Shown.empty());  // not on the press
  Host.Move(25, 33);
  Host.Release(40, 50, mbRight);
  EXPECT_EQ(Menu.Shown, (std::vector<TPoint>{{140, 130}}));
  EXPECT_EQ(Log, (std::vector<std::string>{"up R shown 0"}));  // OnMouseUp ran first
}

TEST_F(PopupFixture, OtherButtonsPopNothing) {
  Host.Click(20, 30, mbLeft);
  Host.Click(20, 30, mbMiddle);
  Host.DoubleClick(20, 30);
  EXPECT_TRUE(Menu.Shown.empty());
}

// A right-button pan takes the menu away while it moves and gives it back on the
// release: that release shows nothing, and the next right click has the menu again.
TEST_F(PopupFixture, AMenuTakenAwayDuringTheGestureAndRestoredOnReleasePopsOnlyNextTime) {
  Control.OnMouseMove = [](TControl* c, TShiftState s, int32_t, int32_t) {
    if (s.Contains(ssRight)) c->SetPopupMenu(nullptr);
  };
  Control.OnMouseUp = [this](TControl* c, TMouseButton, TShiftState, int32_t, int32_t) {
    if (!c->PopupMenu()) c->SetPopupMenu(&Menu);
  };
  Host.Press(20, 30, mbRight);
  Host.Move(60, 70, {});
  Host.Release(60, 70, mbRight);
  EXPECT_TRUE(Menu.Shown.empty());
  EXPECT_EQ(Control.PopupMenu(), &Menu);
  Host.Click(5, 6, mbRight);
  EXPECT_EQ(Menu.Shown, (std::vector<TPoint>{{105, 86}}));
}

// The release handler may swap or drop the menu (and free the old one): only a menu
// still in place is shown.
TEST_F(PopupFixture, AMenuTheReleaseHandlerReplacesOrRemovesIsNotShown) {
  test::FakePopupMenu other;
  Control.OnMouseUp = [&](TControl* c, TMouseButton, TShiftState, int32_t, int32_t) { c->SetPopupMenu(&other); };
  Host.Click(20, 30, mbRight);
  Control.OnMouseUp = [&](TControl* c, TMouseButton, TShiftState, int32_t, int32_t) { c->SetPopupMenu(nullptr); };
  Host.Click(20, 30, mbRight);
  EXPECT_TRUE(Menu.Shown.empty());
  EXPECT_TRUE(other.Shown.empty());
}

TEST_F(PopupFixture, NoMenuWhileDisabledOrWithoutAWindow) {
  Control.SetEnabled(false);
  Host.Click(20, 30, mbRight);
  EXPECT_TRUE(Menu.Shown.empty());
  TControl alone;
  alone.SetPopupMenu(&Menu);
  alone.DispatchMouseDown(mbRight, {}, 1, 1);
  alone.DispatchMouseUp(mbRight, ssRight, 1, 1);
  EXPECT_TRUE(Menu.Shown.empty());  // no screen to show it on
}

}  // namespace orv
