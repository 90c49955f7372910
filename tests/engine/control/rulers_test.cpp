// The rulers: where the scale puts labels and ticks for each unit and zoom, the ticks as
// drawn, the hair line as an inverting mark that a repaint takes off, and the corner's
// unit names.
#include "engine/control/rulers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;

TEST(RulerScale, StepsByUnitAndResolution) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case { TRulerUnit unit; double dpm; bool valid; double step; int divisions, major; } cases[] = {
    {ruMilli, 3.5433, true, 10, 10, 5},    // 90 dpi: labels every 10 mm, a major tick every 5
    {ruCenti, 3.5433, true, 1, 10, 5},     // every cm, millimetre ticks
    {ruCenti, 14.17, true, 1, 10, 5},      // the same at 400 %
    {ruInch, 3.5433, true, 1, 16, 4},      // 90 pixels an inch: 16 divisions, quarters major
    {ruMilli, 0.5, true, 100, 10, 5},      // far out the labels step by powers of ten
    {ruMilli, 1.5, true, 50, 10, 2},
    {ruMilli, 0, false, 0, 0, 0},          // no resolution: no scale (and no endless step search)
    {ruMilli, -2, false, 0, 0, 0},
    {ruMilli, kInf, false, 0, 0, 0},
    {ruMilli, kNan, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TdtpRsRuler r;
    r.SetUnits(c.unit);
    r.SetScreenDpm(c.dpm);
    const TRulerScale s = RulerScaleFor(c.unit, r.PixelsPerUnit());
    EXPECT_EQ(s.Valid, c.valid) << c.unit << " " << c.dpm;
    if (!c.valid) continue;
    EXPECT_DOUBLE_EQ(s.Step, c.step) << c.unit << " " << c.dpm;
    EXPECT_EQ(s.Divisions, c.divisions) << c.unit << " " << c.dpm;
    EXPECT_EQ(s.MajorEvery, c.major) << c.unit << " " << c.dpm;
  }
}

// A top ruler on a window of its own, millimetres at 90 dpi.
struct RulerWindow : ::testing::Test {
  TdtpRsRuler ruler;
  FakeControlHost host{ruler, 400, 33};
  void SetUp() override {
    ruler.SetUnits(ruMilli);
    ruler.SetHairLine(true);
    host.PaintAll();
  }
  // How many pixels of the tick column at x are black, counted up from the bottom edge.
  int TickLength(int32_t x) {
    int n = 0;
    for (int32_t y = ruler.Height() - 1; y >= 0 && host.Surface().Pixel(x, y) == clBlack32; --y) ++n;
    return n;
  }
};

TEST_F(RulerWindow, TicksSitAtTheirValuesLongOnTheMajorOnes) {
  struct Case { double mm; int length; } cases[] = {{0, 7}, {1, 5}, {4, 5}, {5, 7}, {10, 7}, {23, 5}, {-5, 7}};
  for (double offset : {0.0, 37.3}) {
    ruler.SetOffset(offset);
    host.PaintPending();
    for (const auto& c : cases) {
      const int32_t x = ruler.PositionOf(c.mm);
      EXPECT_EQ(x, static_cast<int32_t>(std::floor(c.mm * 3.543307086614173 - offset + 0.5)) + 16);
      if (x < 0 || x >= ruler.Width()) continue;
      EXPECT_EQ(TickLength(x), c.length) << c.mm << " mm at offset " << offset;
      EXPECT_EQ(TickLength(x + 1), 0) << c.mm << " mm at offset " << offset;  // one pixel wide
    }
  }
}

TEST_F(RulerWindow, NoScaleWithoutAUsableResolution) {
  for (double dpm : {0.0, std::numeric_limits<double>::infinity()}) {
    ruler.SetScreenDpm(dpm);
    host.PaintPending();  // returns: no endless step search
    for (int32_t x = 0; x < ruler.Width(); ++x) ASSERT_EQ(TickLength(x), 0) << x;
  }
}

TEST_F(RulerWindow, TheHairLineIsAMarkThatARepaintTakesOff) {
  auto shown = [this]() -> const TBitmap32& { return host.Surface(); };
  const int32_t bandTop = ruler.Height() - ruler.TextHeight() - 7;
  const TColor32 under = host.PaintedPixels().Pixel(100, bandTop);
  ruler.SetHairLinePos(100);
  ruler.SetHairLinePos(100);  // the same place: drawn once
  EXPECT_EQ(host.DirectPaints, 1);
  EXPECT_EQ(shown().Pixel(100, bandTop), under ^ 0x00FFFFFFu);  // under the pointer's pixel
  EXPECT_EQ(shown().Pixel(99, bandTop), host.PaintedPixels().Pixel(99, bandTop));
  ruler.SetHairLinePos(150);
  EXPECT_EQ(shown().Pixel(100, bandTop), under);
  host.PaintAll();
  EXPECT_EQ(ruler.HairLinePos(), -1);
  EXPECT_TRUE(host.MarksEmpty());
  ruler.SetHairLinePos(150);  // shown again at the next new position
  EXPECT_FALSE(host.MarksEmpty());
  ruler.SetHairLine(false);
  host.PaintPending();
  EXPECT_TRUE(host.MarksEmpty());
}

TEST(Ruler, TurningItFromTopToLeftSwapsItsSides) {
  TdtpRsRuler r;
  EXPECT_EQ((TPoint{r.Width(), r.Height()}), (TPoint{200, 33}));
  r.SetDirection(rdLeft);
  EXPECT_EQ((TPoint{r.Width(), r.Height()}), (TPoint{33, 200}));
  r.SetDirection(rdRight);  // vertical to vertical: unchanged
  EXPECT_EQ((TPoint{r.Width(), r.Height()}), (TPoint{33, 200}));
}

TEST(RulerCorner, NamesTheUnit) {
  struct Case { TRulerUnit unit; const char* caption; const char* hint; } cases[] = {
    {ruMilli, "mm", "millimeter"}, {ruInch, "in", "inch"}, {ruPixel, "px", "pixel"},
    {ruNone, "", ""}, {ruCenti, "cm", "centimeter"},
  };
  TdtpRsRulerCorner corner;
  EXPECT_EQ(corner.Caption(), "cm");
  EXPECT_EQ((TPoint{corner.Width(), corner.Height()}), (TPoint{24, 24}));
  for (const auto& c : cases) {
    corner.SetUnits(c.unit);
    EXPECT_EQ(corner.Caption(), c.caption);
    EXPECT_EQ(corner.Hint(), c.hint);
  }
}

TEST(Ruler, PassesOnWhatTheLeftButtonDoes) {
  TdtpRsRuler ruler;
  FakeControlHost host(ruler, 200, 33);
  std::vector<TRulerMessage::TKind> seen;
  ruler.OnRulerMessage = [&](TdtpRsRuler*, const TRulerMessage& m) { seen.push_back(m.Kind); };
  host.Move(10, 10);                 // no button: nothing
  host.Click(10, 10, mbRight);       // another button alone: nothing
  host.Drag({10, 10}, {40, 60}, 2);  // down, two moves, up
  host.Press(5, 5);
  host.LoseCapture();
  using M = TRulerMessage;
  EXPECT_EQ(seen, (std::vector<M::TKind>{M::rmMouseDown, M::rmMouseMove, M::rmMouseMove, M::rmMouseUp,
                                          M::rmMouseDown, M::rmCaptureLost}));
}

}  // namespace
}  // namespace orv
