// The document on a window with a manual clock: zoom steps and fitting, the scroll
// area, the wheel, shape hints, the automatic thumbnails, hot-zone scrolling and the
// posted removal of shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::MakeFill;

// A 600 x 400 window; its single border leaves a 596 x 396 client area.
struct View : ::testing::Test {
  TdtpDocument doc;
  FakeControlHost host{doc, 600, 400};
  TdtpPage* page() { return doc.CurrentPage(); }
  TPoint Scroll() const { return {doc.ScrollX(), doc.ScrollY()}; }
  // A scale at which the page is larger than the window both ways.
  void Enlarge(float dpm = 4) {
    doc.SetScreenDpm(dpm);
    doc.AdjustScrollRange();
  }
};

TEST_F(View, ZoomStepsStopAtTheirBoundsAfterTheStep) {
  doc.SetZoomPercent(399);  // relative: 3.99 times the scale it had
  const float scale = doc.ScreenDpm();
  doc.ZoomIn();
  EXPECT_FLOAT_EQ(doc.ZoomPercent(), 399 * 1.1f);
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), scale * 1.1f);
  doc.ZoomIn();  // 438.9 is not below 400: nothing
  EXPECT_FLOAT_EQ(doc.ZoomPercent(), 399 * 1.1f);
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), scale * 1.1f);
  doc.ZoomOut();
  EXPECT_NEAR(doc.ZoomPercent(), 399, 1e-3);
  EXPECT_NEAR(doc.ScreenDpm(), scale, 1e-5);
}

TEST_F(View, ZoomByKeepsTheCentreOrTheTopLeft) {
  Enlarge(4);
  ASSERT_EQ(Scroll(), (TPoint{0, 0}));
  doc.ZoomBy(2);
  EXPECT_EQ(Scroll(), (TPoint{0, 0}));
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), 8);

  doc.ScrollBy(200, 300);
  const TFloatPoint centre{doc.ClientWidth() / 2.0f, doc.ClientHeight() / 2.0f};
  const TFloatPoint p = doc.ScreenToDoc(centre);
  doc.ZoomBy(2);
  const TFloatPoint q = doc.DocToScreen(p);
  EXPECT_NEAR(q.X, centre.X, 1);
  EXPECT_NEAR(q.Y, centre.Y, 1);
  EXPECT_FLOAT_EQ(doc.WindowLeft(), doc.ScrollX() / 16.0f);  // the window follows the origin
}

TEST_F(View, ZoomToFitLeavesTheMarginOfTheViewStyle) {
  host.SetScrollBarSize(17);
  struct Case { TdtpViewStyleType style; float s; } cases[] = {{vsPrintLayout, 23}, {vsNormal, 1}};
  for (const auto& c : cases) {
    doc.SetViewStyle(c.style);
    Enlarge(8);  // scroll bars showing: the second pass sees them gone
    ASSERT_TRUE(host.ScrollBarVisible(sbVertical));
    doc.ZoomToFit();
    EXPECT_FALSE(host.ScrollBarVisible(sbVertical));
    const float scale = std::min((396 - c.s) / 297, (596 - c.s) / 210);
    EXPECT_FLOAT_EQ(doc.ScreenDpm(), scale) << c.style;
    EXPECT_FLOAT_EQ(doc.ZoomPercent(), 210 * scale / (596 - c.s) * 100) << c.style;
  }
}

TEST_F(View, FitsIntoAClientNoLargerThanTheMarginKeepTheScale) {
  doc.SetScreenDpm(3);
  for (int32_t side : {26, 5}) {  // clients of 22 and 1 pixels
    host.ResizeWindow(side, side);
    doc.ZoomToFit();
    EXPECT_FLOAT_EQ(doc.ScreenDpm(), 3) << side;
    doc.FitPageWidth();
    EXPECT_FLOAT_EQ(doc.ScreenDpm(), 3) << side;
  }
}

TEST_F(View, FitPageWidthIsRedoneWhenAScrollBarComes) {
  host.SetScrollBarSize(17);
  doc.SetScreenDpm(1);
  doc.AdjustScrollRange();
  ASSERT_FALSE(host.ScrollBarVisible(sbVertical));
  doc.FitPageWidth();
  // 596 - 22 pixels for the page first; the page is then taller than the window, the
  // vertical bar takes 17 pixels and the fit is made again for 579.
  EXPECT_TRUE(host.ScrollBarVisible(sbVertical));
  EXPECT_FALSE(host.ScrollBarVisible(sbHorizontal));
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), (579.0f - 22) / 210);
  doc.SetViewStyle(vsNormal);
  doc.FitPageWidth();
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), (579.0f - 2) / 210);
  doc.ZoomToWidth();
  EXPECT_FLOAT_EQ(doc.ZoomPercent(), 100);
}

TEST_F(View, ZoomPercentIsRelativeAndOnlyUnderAutoWidth) {
  doc.SetScreenDpm(2);
  doc.SetZoomPercent(200);
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), 4);
  doc.SetZoomPercent(200);
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), 8);
  doc.SetAutoWidth(false);
  doc.SetZoomPercent(50);
  EXPECT_FLOAT_EQ(doc.ScreenDpm(), 8);
  EXPECT_FLOAT_EQ(doc.ZoomPercent(), 200);
}

TEST_F(View, TheScaleIsAFiniteNumberAboveZero) {
  doc.SetScreenDpm(2);
  for (float v : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::denorm_min()}) {
    doc.SetScreenDpm(v);
    EXPECT_FLOAT_EQ(doc.ScreenDpm(), 2) << v;
  }
}

TEST_F(View, TheScrollAreaHoldsThePageWithAGapInPrintLayout) {
  doc.SetScreenDpm(2);
  doc.AdjustScrollRange();
  EXPECT_EQ(doc.ScrollWidth(), 210 * 2 + 20);
  EXPECT_EQ(doc.ScrollHeight(), 297 * 2 + 20);
  // The page's corner 10 pixels in.
  const TFloatPoint corner = page()->LocalToScreen({0, 0});
  EXPECT_FLOAT_EQ(corner.X, 10 - doc.ScrollX());
  EXPECT_FLOAT_EQ(corner.Y, 10 - doc.ScrollY());
  doc.SetViewStyle(vsNormal);
  EXPECT_EQ(doc.ScrollWidth(), 420);
  EXPECT_EQ(page()->DocLeft(), 0);
}

TEST_F(View, TheWheelScrollsFivePixelsALineInGrowingSteps) {
  Enlarge();
  struct Case { int lines; int32_t delta; TShiftState shift; TPoint by; } cases[] = {
    {3, -120, {}, {0, 120}}, {3, -120, ssShift, {120, 0}}, {3, 120, {}, {0, -120}},
    {1, -120, {}, {0, 15}}, {3, -1, {}, {0, 120}},  // whatever the size of the delta
  };
  for (const auto& c : cases) {
    host.WheelLines = c.lines;
    const TPoint before = Scroll();
    host.Scrolls.clear();
    EXPECT_TRUE(host.Wheel(c.delta, c.shift));
    EXPECT_EQ((TPoint{doc.ScrollX() - before.X, doc.ScrollY() - before.Y}), c.by) << c.lines << " " << c.delta;
    EXPECT_EQ(host.Scrolls.size(), size_t(c.lines * 5));
  }
}

// Two named shapes at one pixel per millimetre, the page at the client's corner.
struct Hints : View {
  TdtpShape* a = nullptr;
  TdtpShape* b = nullptr;
  void SetUp() override {
    doc.SetViewStyle(vsNormal);
    doc.SetScreenDpm(1);
    doc.AdjustScrollRange();
    doc.SetWindowLeft(0);
    doc.SetWindowTop(0);
    doc.SetShowHint(true);
    a = doc.GetShapes(doc.ShapeAdd(MakeFill(10, 10, 40, 40)));
    b = doc.GetShapes(doc.ShapeAdd(MakeFill(100, 10, 40, 40)));
    a->SetName("Photo A");
    b->SetName("Photo B");
    for (TdtpShape* s : {a, b}) s->SetParentShowHint(true);  // as the document says
    host.ClearRecords();
  }
  bool Showing(const std::string& text) const {
    return host.HintVisible && !host.Hints.empty() && host.Hints.back().Text == text;
  }
};

TEST_F(Hints, ShownAfterAPauseMovedOnQuicklyAndHiddenAgain) {
  host.Move(20, 30);
  host.Advance(499);
  EXPECT_FALSE(host.HintVisible);
  host.Advance(1);
  ASSERT_TRUE(Showing("Photo A"));
  const TPoint screen = doc.ClientToScreen({20, 30});
  EXPECT_EQ(host.Hints.back().ScreenPos, (TPoint{screen.X, screen.Y + 24}));
  EXPECT_EQ(host.Hints.back().Color, TdtpDocument::HintColor);
  EXPECT_EQ(host.Hints.back().MaxWidth, host.Screen.Width() / 2);
  host.Move(25, 30);  // the same shape: nothing changes
  host.Advance(2499);
  EXPECT_TRUE(Showing("Photo A"));
  host.Advance(1);
  EXPECT_FALSE(host.HintVisible);  // 2500 ms after showing

  host.Move(110, 30);  // the next shape follows after the short pause
  host.Advance(49);
  EXPECT_FALSE(host.HintVisible);
  host.Advance(1);
  EXPECT_TRUE(Showing("Photo B"));
  host.Move(200, 200);  // empty page: gone and forgotten
  EXPECT_FALSE(host.HintVisible);
  EXPECT_EQ(doc.HintShape(), nullptr);
  host.Move(20, 30);
  host.Advance(50);
  EXPECT_FALSE(host.HintVisible);  // the long pause again
  host.Advance(450);
  EXPECT_TRUE(Showing("Photo A"));
}

TEST_F(Hints, AShapeFreedWhileItsHintWaitsShowsNothing) {
  host.Move(20, 30);
  doc.ShapeRemove(a);
  host.Advance(600);
  EXPECT_FALSE(host.HintVisible);
  EXPECT_FALSE(host.TimerRunning(TdtpDocument::HintTimerId));
}

// Three pages whose thumbnails wait for a quiet document.
struct Thumbnails : View {
  void SetUp() override {
    doc.SetPageCount(3);
    doc.SetAutoPageUpdate(true);
    for (int i = 0; i < 3; ++i) doc.GetPages(i)->SetThumbnail(nullptr);
  }
  int Dirty() const {
    int n = 0;
    for (int i = 0; i < doc.PageCount(); ++i) n += doc.GetPages(i)->ThumbnailDirty();
    return n;
  }
};

TEST_F(Thumbnails, RebuiltAfterTheQuietIntervalOnePageATick) {
  EXPECT_EQ(doc.PageUpdateInterval(), 2000);
  for (int i = 0; i < 3; ++i) doc.GetPages(i)->SetModified(true);  // a change now
  host.Advance(1500);
  EXPECT_EQ(Dirty(), 3);
  host.ProcessMessagesCount = 0;
  host.Advance(550);
  // The ticks 2000 and 2050 ms after the change each rebuilt one page, and none ran
  // the event loop.
  EXPECT_EQ(Dirty(), 1);
  host.Advance(100);
  EXPECT_EQ(Dirty(), 0);
  EXPECT_EQ(host.ProcessMessagesCount, 0);
}

// A shape that fails to draw anywhere but on the screen.
class TFailingPreviewShape : public TdtpShape {
public:
  void Paint(TBitmap32&, TDeviceContext& device) override {
    if (device.DeviceType != dtScreen) throw Exception("the shape failed to draw");
  }
};

TEST_F(Thumbnails, APageThatFailsToDrawIsLeftWithoutOneAndTheOthersStillComeBack) {
  auto failing = std::make_unique<TFailingPreviewShape>();
  failing->SetDocBounds(10, 10, 20, 20);
  ASSERT_EQ(doc.CurrentPage(), doc.GetPages(0));
  doc.ShapeAdd(std::move(failing));
  for (int i = 0; i < 3; ++i) doc.GetPages(i)->SetModified(true);
  // The failing page's tick passes without an error, and the next ticks rebuild the
  // other two.
  EXPECT_NO_THROW(host.Advance(2150));
  EXPECT_EQ(Dirty(), 0);
}

TEST_F(Thumbnails, NeverDuringADrag) {
  doc.GetPages(1)->SetModified(true);
  host.Press(300, 200);
  host.Advance(5000);
  EXPECT_EQ(Dirty(), 1);
  host.Release(300, 200);
  host.Advance(1950);
  EXPECT_EQ(Dirty(), 1);
  host.Advance(100);
  EXPECT_EQ(Dirty(), 0);
}

TEST_F(View, HotZoneRampsUpNearTheEdgeForARestingPointer) {
  Enlarge(10);
  doc.SetHotZoneScrolling(hzsAlways);
  host.Move(590, 200);  // arriving from nowhere is fast: nothing starts
  host.Advance(100);
  EXPECT_EQ(doc.ScrollX(), 0);
  host.Move(590, 200);  // at rest: f = 1 - 6 / (0.07 x 600)
  // round(dt x min(f squared, elapsed / 700) x 2): 100 ms first, then the 50 ms timer.
  const int32_t steps[] = {3, 9, 16, 23, 30, 37, 44, 51, 59, 66, 73, 73, 73};
  int32_t x = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (i > 0) host.Advance(50);
    x += steps[i];
    ASSERT_EQ(doc.ScrollX(), x) << i;
  }
  EXPECT_EQ(doc.ScrollY(), 0);
  host.Move(300, 200);  // out of the band: it stops
  const int32_t stopped = doc.ScrollX();
  host.Advance(500);
  EXPECT_EQ(doc.ScrollX(), stopped);
  EXPECT_FALSE(doc.HotZoneActive());
}

TEST_F(View, HotZoneStartsNothingForAFastPointerOrWhenMerelyAllowed) {
  Enlarge(10);
  doc.SetHotZoneScrolling(hzsAlways);
  host.Move(560, 200);
  host.Advance(10);
  host.Move(590, 200);  // 30 pixels in 10 ms
  host.Advance(1000);
  EXPECT_EQ(doc.ScrollX(), 0);
  doc.SetHotZoneScrolling(hzsWhenMouseDown);  // scrolls only with shapes dragged
  host.Advance(100);
  host.Move(590, 200);
  host.Advance(1000);
  EXPECT_EQ(doc.ScrollX(), 0);
  doc.SetHotZoneScrolling(hzsNoScroll);
  EXPECT_FALSE(host.TimerRunning(TdtpDocument::HotZoneTimerId));
}

TEST_F(View, APostedRemovalTouchesOnlyTheShapeStillThere) {
  host.AutoRunDeferred = false;
  TdtpShape* a = doc.GetShapes(doc.ShapeAdd(MakeFill(10, 10, 10, 10)));
  TdtpShape* b = doc.GetShapes(doc.ShapeAdd(MakeFill(30, 10, 10, 10)));
  doc.PostDeleteShape(a);
  doc.ShapeRemove(a);  // freed before the call runs; a new shape may take its memory
  TdtpShape* c = doc.GetShapes(doc.ShapeAdd(MakeFill(50, 10, 10, 10)));
  host.RunDeferred();
  EXPECT_EQ(doc.ShapeCount(), 2);
  doc.PostDeleteShape(b);
  host.RunDeferred();
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(doc.GetShapes(0), c);
  doc.SetAutoDeleteShape(false);
  doc.PostDeleteShape(c);
  host.RunDeferred();
  EXPECT_EQ(doc.ShapeCount(), 1);
}

}  // namespace
}  // namespace orv
