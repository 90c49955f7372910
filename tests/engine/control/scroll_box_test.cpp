// The scroll box on a window: the origin clamped or centred, the bar scale for large
// areas, the bar codes, scrolls that move the pixels and paint only what they uncover.
#include "engine/control/scroll_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/canvas.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;

// Counts its notifications and paints a pattern that shows where its area lies.
class TBox : public TsdVirtualScrollBox {
public:
  int Notified = 0;
  void UpdateScrollPosition() override {
    ++Notified;
    TsdVirtualScrollBox::UpdateScrollPosition();
  }
  void Paint(TCanvas& canvas, const TRect& clip) override {
    TsdVirtualScrollBox::Paint(canvas, clip);
    // Each area row its own colour, so that moved pixels can be checked.
    for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
      const int64_t row = int64_t(y) + ScrollY();
      if (row < 0 || row >= ScrollHeight()) continue;
      canvas.Brush().SetColor(static_cast<TColor>(row * 2654435761u & 0xFFFFFF));
      canvas.FillRect({clip.Left, y, clip.Right, y + 1});
    }
  }
};

struct ScrollBox : ::testing::Test {
  TBox box;
  FakeControlHost host{box, 1000, 800};
  void SetUp() override {
    box.SetBorderStyle(bsNone);
    host.ClearRecords();
  }
};

TEST_F(ScrollBox, ASmallAreaIsCentredAndALargeOneClamped) {
  struct Case { int32_t w, h, x, y; TPoint origin; } cases[] = {
    {400, 300, 0, 0, {-300, -250}},       // centred: minus half the free space
    {400, 300, 50, 50, {-300, -250}},
    {3000, 2000, 5000, 9000, {2000, 1200}},  // held at Size - Client
    {3000, 2000, -40, -1, {0, 0}},
    {0, 0, 7, 7, {0, 0}},                 // no area: the top-left
  };
  for (const auto& c : cases) {
    box.SetScrollArea(c.x, c.y, c.w, c.h);
    EXPECT_EQ((TPoint{box.ScrollX(), box.ScrollY()}), c.origin) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

TEST_F(ScrollBox, BarsOfALargeAreaAreScaledBelow30000) {
  box.SetScrollArea(0, 0, 800, 60000);
  EXPECT_FLOAT_EQ(box.ScrollScale(), 0.5f);
  const TScrollInfo v = host.GetScrollInfo(sbVertical);
  EXPECT_EQ(v.Min, 0);
  EXPECT_EQ(v.Max, 30000);
  EXPECT_EQ(v.Page, 400);
  EXPECT_FALSE(host.ScrollBarVisible(sbHorizontal));  // its page covers the range
  box.DispatchScroll(sbVertical, scPosition, 1000);
  EXPECT_EQ(box.ScrollY(), 2000);
  EXPECT_EQ(host.GetScrollInfo(sbVertical).Pos, 1000);
}

TEST_F(ScrollBox, BarCodesMoveByTheirSteps) {
  box.SetScrollArea(0, 0, 1000, 5000);
  struct Case { TScrollCode code; int32_t pos; int32_t expect; } cases[] = {
    {scLineDown, 0, 9}, {scLineDown, 0, 18}, {scLineUp, 0, 9}, {scPageDown, 0, 809}, {scPageUp, 0, 9},
    {scBottom, 0, 4200}, {scLineDown, 0, 4200}, {scTop, 0, 0}, {scLineUp, 0, 0},
    {scTrack, 1234, 1234}, {scPosition, 99999, 4200}, {scEndScroll, 7, 4200},
  };
  for (const auto& c : cases) {
    box.DispatchScroll(sbVertical, c.code, c.pos);
    EXPECT_EQ(box.ScrollY(), c.expect) << c.code;
  }
  box.SetThumbTracking(false);
  box.DispatchScroll(sbVertical, scTrack, 100);
  EXPECT_EQ(box.ScrollY(), 4200);  // the view waits for the thumb's release
}

TEST_F(ScrollBox, ScrollByStopsAtTheEndAndIsSilentWithoutAChange) {
  box.SetScrollArea(0, 0, 3000, 2000);
  box.Notified = 0;
  box.ScrollBy(5000, 700);
  EXPECT_EQ((TPoint{box.ScrollX(), box.ScrollY()}), (TPoint{2000, 700}));
  EXPECT_EQ(box.Notified, 1);
  EXPECT_EQ(host.Scrolls, (std::vector<TPoint>{{-2000, -700}}));
  EXPECT_EQ(host.GetScrollInfo(sbHorizontal).Pos, 2000);
  box.ScrollBy(10, 0);  // already at the end
  EXPECT_EQ(box.Notified, 1);
  EXPECT_EQ(host.Scrolls.size(), 1u);
}

TEST_F(ScrollBox, ALineStepPaintsOnlyTheStripItUncovers) {
  box.SetScrollArea(0, 0, 1000, 5000);
  host.PaintAll();
  TBitmap32 before;
  before.Assign(host.Surface());
  host.ClearRecords();
  box.DispatchScroll(sbVertical, scLineDown, 0);
  host.PaintPending();
  EXPECT_EQ(host.Scrolls, (std::vector<TPoint>{{0, -9}}));
  EXPECT_EQ(host.Painted, (std::vector<TRect>{{0, 791, 1000, 800}}));
  for (int32_t y : {0, 400, 790})
    EXPECT_EQ(host.Surface().Pixel(500, y), before.Pixel(500, y + 9)) << y;
  // And what shows is what a whole paint gives.
  TBitmap32 moved;
  moved.Assign(host.Surface());
  host.PaintAll();
  for (int32_t y = 0; y < 800; y += 13) ASSERT_EQ(moved.Pixel(3, y), host.Surface().Pixel(3, y)) << y;
}

TEST_F(ScrollBox, AutoScrollOffShowsTheTopLeftSilently) {
  box.SetScrollArea(300, 400, 3000, 2000);
  ASSERT_TRUE(host.ScrollBarVisible(sbVertical));
  box.Notified = 0;
  host.ClearRecords();
  box.SetAutoScroll(false);
  EXPECT_EQ((TPoint{box.ScrollX(), box.ScrollY()}), (TPoint{0, 0}));
  EXPECT_FALSE(host.ScrollBarVisible(sbVertical));
  EXPECT_FALSE(host.ScrollBarVisible(sbHorizontal));
  EXPECT_EQ(box.Notified, 0);
  EXPECT_TRUE(host.Invalidated.empty());
  box.DispatchScroll(sbVertical, scLineDown, 0);  // the bars do nothing now
  EXPECT_EQ(box.ScrollY(), 0);
  box.SetAutoScroll(true);
  EXPECT_TRUE(host.ScrollBarVisible(sbVertical));
}

TEST(ScrollBoxFrame, ASingleBorderTakesTwoPixelsOnEachSide) {
  TBox box;
  FakeControlHost host(box, 300, 200);
  EXPECT_EQ(box.BorderStyle(), bsSingle);
  EXPECT_EQ(box.ClientRect(), (TRect{0, 0, 296, 196}));
  box.SetBorderStyle(bsNone);
  EXPECT_EQ(box.ClientRect(), (TRect{0, 0, 300, 200}));
}

TEST(ScrollBoxFrame, BarsThatTakeRoomAreSetFromTheFinalClientSize) {
  TBox box;
  FakeControlHost host(box, 300, 200);
  box.SetBorderStyle(bsNone);
  host.SetScrollBarSize(17);
  // Taller than the window: the vertical bar takes 17 pixels, after which the area
  // is wider than the client too, and the horizontal bar comes as well.
  box.SetScrollArea(0, 0, 290, 1000);
  EXPECT_TRUE(host.ScrollBarVisible(sbVertical));
  EXPECT_TRUE(host.ScrollBarVisible(sbHorizontal));
  EXPECT_EQ(box.ClientRect(), (TRect{0, 0, 283, 183}));
  EXPECT_EQ(host.GetScrollInfo(sbVertical).Page, 183);
  EXPECT_EQ(host.GetScrollInfo(sbHorizontal).Page, 283);
}

}  // namespace
}  // namespace orv
