#include "panels/io/stop_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "effects/colour_stops.h"
#include "effects/gradient_effect.h"
#include "panels/io/gradient_presets.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numtext.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

constexpr TColor Grey(int v) { return TColor(v | (v << 8) | (v << 16)); }

std::vector<double> Positions(TdtpColorStopList& list) {
  std::vector<double> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetItems(i)->Position);
  return out;
}

std::vector<int32_t> Lefts(const StopBar& bar) {
  std::vector<int32_t> out;
  for (const TGradPoint& p : bar.Points()) out.push_back(p.Left);
  return out;
}

// x = Round(p x 400), Left = x + 3, Location = Left div 4, and the stop comes back at
// the sum of the widths before it / 400.
TEST(StopBar, GeometryOfAStop) {
  struct Case { double position; int32_t left, location; double back; } cases[] = {
    {0.5, 203, 50, 0.5},
    {0.25, 103, 25, 0.25},
    {0.30001, 123, 30, 0.3},
    {0.99, 399, 99, 0.99},
  };
  for (const Case& c : cases) {
    TdtpGradientEffect effect;
    effect.ColorStops().AddStop(0xFFFF0000, 0);
    effect.ColorStops().AddStop(0xFF00FF00, c.position);
    effect.ColorStops().AddStop(0xFF0000FF, 1);
    StopBar colours(gkColor), opacities(gkOpacity);
    LoadEffectStops(effect, colours, opacities);
    ASSERT_EQ(colours.Count(), 3) << c.position;
    EXPECT_EQ(colours.Point(2).Left, c.left) << c.position;
    EXPECT_EQ(colours.Location(2), c.location) << c.position;
    RoundTripStops(effect);
    EXPECT_EQ(Positions(effect.ColorStops()), (std::vector<double>{0, c.back, 0.9925})) << c.position;
    EXPECT_EQ(effect.ColorStops().GetItems(1)->Color, 0xFF00FF00u) << c.position;
  }
}

TEST(StopBar, ANewBarRunsWhiteToBlackAndOpaque) {
  StopBar colours(gkColor), opacities(gkOpacity);
  colours.EnsureEnds();
  opacities.EnsureEnds();
  EXPECT_EQ(Lefts(colours), (std::vector<int32_t>{3, 400}));
  ASSERT_EQ(colours.Segments().size(), 2u);
  EXPECT_EQ(colours.Segments()[0].StartColor, clWhite);
  EXPECT_EQ(colours.Segments()[0].EndColor, clBlack);
  EXPECT_EQ(colours.Segments()[0].Width, 397);
  EXPECT_EQ(colours.Segments()[1].Width, 0);
  EXPECT_EQ(GreyToOpacity(opacities.Point(0).Color), 100);
  EXPECT_EQ(GreyToOpacity(opacities.Point(1).Color), 100);

  TBitmap32 preview;
  RenderGradPreview(preview, colours.Segments(), opacities.Segments());
  EXPECT_EQ(preview.Width(), 400);
  EXPECT_EQ(preview.Height(), 50);
  EXPECT_EQ(preview.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(preview.Pixel(399, 49), 0xFF000000u);
  for (int32_t x = 0; x < 400; ++x) ASSERT_EQ(preview.Pixel(x, 20) >> 24, 255u) << x;
}

// A click at x 100 and the marker's later edits; the ends never move or go.
TEST(StopBar, AddMoveLocateAndDelete) {
  StopBar bar(gkColor);
  bar.EnsureEnds();
  const int clicked = bar.Add(100, clWhite);
  EXPECT_EQ(bar.Location(clicked), 25);
  EXPECT_FALSE(bar.IsEnd(clicked));
  EXPECT_TRUE(bar.MoveBy(clicked, 40));
  EXPECT_EQ(bar.Location(clicked), 35);
  EXPECT_TRUE(bar.SetLocation(clicked, 60));
  EXPECT_EQ(bar.Point(clicked).Left, 243);

  for (int end : {bar.FirstPoint(), bar.LastPoint()}) {
    EXPECT_FALSE(bar.MoveBy(end, 20));
    EXPECT_FALSE(bar.SetLocation(end, 50));
    EXPECT_FALSE(bar.Delete(end));
  }
  EXPECT_EQ(bar.Point(bar.FirstPoint()).Left, 3);
  EXPECT_EQ(bar.Point(bar.LastPoint()).Left, 400);

  // Deleting two inner markers one after the other keeps the rest in their order.
  const int b = bar.Add(200, Grey(1)), c = bar.Add(300, Grey(2)), d = bar.Add(50, Grey(3));
  EXPECT_TRUE(bar.Delete(c));
  EXPECT_TRUE(bar.Delete(b));
  (void)d;
  EXPECT_EQ(Lefts(bar), (std::vector<int32_t>{3, 400, 243, 53}));
  EXPECT_EQ(bar.Point(3).Color, Grey(3));
}

// Inner markers stay strictly between the ends however they get there, so every
// width is a real distance and every stop lies in 0..1.
TEST(StopBar, InnerMarkersStayBetweenTheEnds) {
  StopBar bar(gkColor);
  bar.EnsureEnds();
  const int typed = bar.Add(200, clWhite), dragged = bar.Add(200, clWhite), left = bar.Add(200, clWhite);
  bar.SetLocation(typed, 100);
  bar.MoveBy(dragged, 1000);
  bar.MoveBy(left, -1000);
  EXPECT_EQ(bar.Point(typed).Left, 399);
  EXPECT_EQ(bar.Location(typed), 99);
  EXPECT_EQ(bar.Point(dragged).Left, 399);
  EXPECT_EQ(bar.Point(left).Left, 4);
  EXPECT_EQ(bar.Point(bar.Add(415, clWhite)).Left, 399);  // a click past the end

  TdtpColorStopList stops;
  StoreStops(bar.Segments(), stops);
  ASSERT_EQ(stops.Count(), bar.Count());
  for (int i = 0; i < stops.Count(); ++i) {
    EXPECT_GE(stops.GetItems(i)->Position, 0) << i;
    EXPECT_LE(stops.GetItems(i)->Position, 0.9925) << i;
  }
  EXPECT_EQ(stops.GetItems(1)->Position, 1.0 / 400);
  EXPECT_EQ(stops.GetItems(stops.Count() - 1)->Position, 0.9925);
}

// Markers on one spot each give a stop, in list order, with zero widths between them.
TEST(StopBar, EqualLeftsKeepEveryStop) {
  StopBar bar(gkColor);
  bar.EnsureEnds();
  bar.Add(200, Grey(10));
  bar.Add(100, Grey(20));
  bar.Add(200, Grey(30));
  const TsGradArray segments = bar.Segments();
  std::vector<TColor> starts;
  std::vector<int> widths;
  for (const TsGradPie& s : segments) {
    starts.push_back(s.StartColor);
    widths.push_back(s.Width);
  }
  EXPECT_EQ(starts, (std::vector<TColor>{clWhite, Grey(20), Grey(10), Grey(30), clBlack}));
  EXPECT_EQ(widths, (std::vector<int>{100, 100, 0, 197, 0}));

  StopBar again(gkColor);
  again.Rebuild(segments);
  EXPECT_EQ(again.Segments().size(), segments.size());
  TdtpColorStopList stops;
  StoreStops(again.Segments(), stops);
  EXPECT_EQ(Positions(stops), (std::vector<double>{0, 0.25, 0.5, 0.5, 0.9925}));
}

TEST(StopBar, OpacityAsGrey) {
  struct Case { int opacity, grey; } cases[] = {{100, 0}, {50, 127}, {40, 153}, {60, 102}, {0, 255}, {1, 252}};
  for (const Case& c : cases) {
    EXPECT_EQ(OpacityToGrey(c.opacity), c.grey) << c.opacity;
    EXPECT_EQ(GreyToOpacity(Grey(c.grey)), c.opacity) << c.opacity;
  }
  for (int op = 0; op <= 100; ++op) ASSERT_EQ(GreyToOpacity(Grey(OpacityToGrey(op))), op) << op;
}

// End opacities below 100 come back from the segments as the colour ends do.
TEST(StopBar, EndOpacitiesSurviveAnUneditedRun) {
  TdtpGradientEffect effect;
  const uint8_t g40 = OpacityToGrey(40), g60 = OpacityToGrey(60), g80 = OpacityToGrey(80);
  effect.AlphaStops().AddStop(Color32(g40, g40, g40), 0);
  effect.AlphaStops().AddStop(Color32(g80, g80, g80), 0.5);
  effect.AlphaStops().AddStop(Color32(g60, g60, g60), 1);
  RoundTripStops(effect);
  TdtpColorStopList& alpha = effect.AlphaStops();
  ASSERT_EQ(alpha.Count(), 3);
  EXPECT_EQ(GreyToOpacity(Color32ToColor(alpha.GetItems(0)->Color)), 40);
  EXPECT_EQ(GreyToOpacity(Color32ToColor(alpha.GetItems(1)->Color)), 80);
  EXPECT_EQ(GreyToOpacity(Color32ToColor(alpha.GetItems(2)->Color)), 60);
  EXPECT_EQ(Positions(alpha), (std::vector<double>{0, 0.5, 0.9925}));
}

// Two colours, "Rainbow" (neither leaves colour stops) and one lone stop: the ends are
// the effect's two colours and no inner marker appears; a named preset gives its stops.
TEST(StopBar, FewerThanTwoStopsGiveTheTwoColours) {
  const TColor32 c1 = 0xFFC00000, c2 = 0xFF0000A0;
  struct Case { const char* name; uint8_t method; int preset; int stops; } cases[] = {
    {"two colours", pmTwoColors, 0, 0},
    {"Rainbow", pmPreset, gpRainbow, 0},
    {"one stop", pmStops, 0, 1},
  };
  for (const Case& c : cases) {
    TdtpGradientEffect effect;
    effect.SetColor1(c1);
    effect.SetColor2(c2);
    effect.SetPreset(c.preset);
    effect.SetPaletteMethod(c.method);
    effect.BuildPalette();
    for (int i = 0; i < c.stops; ++i) effect.ColorStops().AddStop(0xFF00FF00, 0.5);
    StopBar colours(gkColor), opacities(gkOpacity);
    LoadEffectStops(effect, colours, opacities);
    ASSERT_EQ(colours.Count(), 2) << c.name;
    EXPECT_EQ(colours.Point(colours.FirstPoint()).Color, Color32ToColor(c1)) << c.name;
    EXPECT_EQ(colours.Point(colours.LastPoint()).Color, Color32ToColor(c2)) << c.name;
    ASSERT_EQ(opacities.Count(), 2) << c.name;
    EXPECT_EQ(GreyToOpacity(opacities.Point(0).Color), 100) << c.name;
    EXPECT_EQ(GreyToOpacity(opacities.Point(1).Color), 100) << c.name;
  }

  TdtpGradientEffect named;
  named.SetPreset(0);
  named.SetPaletteMethod(pmPreset);
  named.BuildPalette();
  ASSERT_GE(named.ColorStops().Count(), 3);
  StopBar colours(gkColor), opacities(gkOpacity);
  LoadEffectStops(named, colours, opacities);
  EXPECT_EQ(colours.Count(), named.ColorStops().Count());
}

TEST(StopBar, RasterisersWalkTheSegments) {
  StopBar colours(gkColor), opacities(gkOpacity);
  colours.EnsureEnds();
  opacities.EnsureEnds();
  opacities.SetColor(opacities.LastPoint(), Grey(OpacityToGrey(0)));

  TBitmap32 row(400, 1);
  RasterSegments(row, row.BoundsRect(), colours.Segments());
  struct Pin { int32_t x; uint8_t v; } pins[] = {{0, 255}, {1, 254}, {100, 191}, {200, 127}, {396, 1}, {397, 0}, {399, 0}};
  for (const Pin& p : pins) EXPECT_EQ(row.Pixel(p.x, 0), Color32(p.v, p.v, p.v, 255)) << p.x;

  RasterSegmentsIE(row, row.BoundsRect(), opacities.Segments());
  EXPECT_EQ(row.Pixel(0, 0), 0xFFFFFFFFu);  // the colour kept, alpha 255
  for (const Pin& p : pins) EXPECT_EQ(row.Pixel(p.x, 0) >> 24, p.v) << p.x;

  // A rectangle reaching outside is clipped; an empty list or rectangle draws nothing.
  TBitmap32 small(40, 4);
  small.Clear(0x12345678);
  RasterSegments(small, {-10, -10, 0, 4}, colours.Segments());
  RasterSegments(small, small.BoundsRect(), {});
  EXPECT_EQ(small.Pixel(0, 0), 0x12345678u);
  RasterSegments(small, {20, 2, 400, 50}, colours.Segments());
  EXPECT_EQ(small.Pixel(19, 2), 0x12345678u);
  EXPECT_EQ(small.Pixel(20, 2), 0xFFFFFFFFu);
  EXPECT_EQ(small.Pixel(39, 3), 0xFF000000u);
  EXPECT_EQ(small.Pixel(30, 1), 0x12345678u);
}

// Stops of any position, and damaged ones, through the bars and back: every stop lies
// in 0..1, the list keeps its length, and a second pass changes nothing.
TEST(StopBar, RoundTripKeepsEveryStopInRange) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> position(-0.5, 1.5);
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300, 1e300};
  for (int run = 0; run < 200; ++run) {
    TdtpGradientEffect effect;
    const int n = int(random() % 12);
    for (int i = 0; i < n; ++i) {
      const double p = (run % 10 == 0 && i == 1) ? odd[run / 10 % 4] : position(random);
      effect.ColorStops().AddStop(0xFF000000 | (random() & 0xFFFFFF), p);
      effect.AlphaStops().AddStop(0xFF000000 | (random() & 0xFFFFFF), p);
    }
    RoundTripStops(effect);
    for (TdtpColorStopList* list : {&effect.ColorStops(), &effect.AlphaStops()}) {
      EXPECT_EQ(list->Count(), std::max(n, 2)) << run;
      for (double p : Positions(*list)) {
        ASSERT_GE(p, 0) << run;
        ASSERT_LE(p, 1) << run;
      }
    }
    const std::vector<double> once = Positions(effect.ColorStops());
    RoundTripStops(effect);
    EXPECT_EQ(Positions(effect.ColorStops()), once) << run;
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Long lists of stops cost n log n comparisons at most: a preset of 100,000 stops is read
// (its text parsed once), its stops go onto the bars and come back through StoreStops,
// whose positions only grow, so that each stop is appended after one comparison. They
// come back as the bars place them: the first at 0, the inner ones at their x / 400, the
// last at 397 / 400, opaque, in their order. Made here; too large for a fuzz seed.
TEST(StopBar, ALongPresetOfStopsGoesThroughTheBarsInLinearWork) {
  struct Case {
    const char* what;
    int stops;
    int sameX;  // stops that share each x
  } cases[] = {
      {"100,000 stops", 100000, 1},
      {"100,000 stops, 1,000 on each place", 100000, 1000},
  };
  for (const Case& c : cases) {
    std::string text = "<><PaletteMethod>2</PaletteMethod><ColorStops>";
    std::vector<std::pair<double, TColor32>> expected;
    for (int i = 0; i < c.stops; ++i) {
      // x from 1 to 396, the inner range of the bar; x / 400 is exact as decimal text.
      const int x = i == 0 ? 0 : i == c.stops - 1 ? 400 : 1 + (i / c.sameX) * 395 / ((c.stops - 1) / c.sameX);
      const TColor32 colour = uint32_t(i);  // each its own, transparent: made opaque on the way
      text += "<Stop Color=\"" + std::to_string(int32_t(colour)) + "\" Position=\"" + FloatToXmlText(x / 400.0) + "\"/>";
      expected.emplace_back(i == c.stops - 1 ? GradLastX / 400.0 : x / 400.0, colour | 0xFF000000u);
    }
    text += "</ColorStops></>";
    ASSERT_LT(text.size(), size_t(GradientPresetCap)) << c.what;
    const std::string what = std::string(c.what) + " (" + std::to_string(text.size()) + " bytes)";

    TdtpGradientEffect effect;
    int64_t parsed = 0, comparisons = 0;
    const TWorkUsage usage = MeasureWork([&] {
      const int64_t parsedBefore = GradientPresetBytesParsed();
      if (!ReadGradientPreset(text, effect)) throw Exception("refused");
      parsed = GradientPresetBytesParsed() - parsedBefore;
      if (effect.ColorStops().Count() != c.stops) throw Exception("stops read " + std::to_string(effect.ColorStops().Count()));
      StopBar colours(gkColor), opacities(gkOpacity);
      LoadEffectStops(effect, colours, opacities);
      const int64_t comparisonsBefore = effect.ColorStops().Comparisons();
      StoreStops(colours.Segments(), effect.ColorStops());
      comparisons = effect.ColorStops().Comparisons() - comparisonsBefore;
    });
    ASSERT_TRUE(usage.Finished) << what << ": " << usage.Failure;
    EXPECT_EQ(parsed, int64_t(text.size())) << what;
    EXPECT_LE(comparisons, int64_t(c.stops)) << what;
    EXPECT_LT(usage.PeakMegabytes, 512.0) << what;
    const TdtpColorStopList& back = effect.ColorStops();
    ASSERT_EQ(back.Count(), c.stops) << what;
    int wrong = 0;
    for (int i = 0; i < c.stops; ++i)
      if (back.GetItems(i)->Position != expected[size_t(i)].first || back.GetItems(i)->Color != expected[size_t(i)].second) {
        if (++wrong <= 3)
          ADD_FAILURE() << what << ": stop " << i << " at " << back.GetItems(i)->Position << " colour "
                        << back.GetItems(i)->Color;
      }
    EXPECT_EQ(wrong, 0) << what;
  }
}

}  // namespace
}  // namespace orv
