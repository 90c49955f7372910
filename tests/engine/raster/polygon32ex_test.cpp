#include "engine/raster/polygon32ex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "tests/support/compare.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using test::SamePixels;

TFixedPoint Fx(double x, double y) { return {TFixed(std::lround(x * 65536)), TFixed(std::lround(y * 65536))}; }

TPolygon32Ex MakePolygon(std::initializer_list<std::initializer_list<TFloatPoint>> contours) {
  TPolygon32Ex p;
  bool first = true;
  for (const auto& c : contours) {
    if (!first) p.NewLine();
    first = false;
    for (const auto& q : c) p.Add(Fx(q.X, q.Y));
  }
  return p;
}

TPolygon32Ex Pentagram(double cx, double cy, double r) {
  TPolygon32Ex p;
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    p.Add(Fx(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  return p;
}

bool AllPixels(const TBitmap32& b, TColor32 c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != c) return false;
  return true;
}

// Lengths of the alternating runs of painted and unpainted pixels along a row, from
// the first painted pixel to the last.
std::vector<int> Runs(const TBitmap32& b, int y, TColor32 background) {
  auto painted = [&](int x) { return b.Pixel(x, y) != background; };
  std::vector<int> runs;
  int x = 0;
  while (x < b.Width() && !painted(x)) ++x;
  while (x < b.Width()) {
    const bool p = painted(x);
    const int start = x;
    while (x < b.Width() && painted(x) == p) ++x;
    if (p || x < b.Width()) runs.push_back(x - start);
  }
  return runs;
}

constexpr TColor32 kGround = 0xFFFFFFFF;
constexpr TColor32 kLine = 0xFF000000;
constexpr TColor32 kFill = 0xFF3050E0;

TEST(Polygon32Ex, ContoursAndOffsets) {
  TPolygon32Ex p;
  ASSERT_EQ(p.Points().size(), 1u);  // created with one empty contour
  EXPECT_TRUE(p.Points()[0].empty());
  EXPECT_TRUE(p.Closed());
  EXPECT_EQ(p.FillMode(), pfAlternate);
  p.Add({1, 2});
  p.NewLine();
  const TFixedPoint more[] = {{3, 4}, {5, 6}};
  p.AddPoints(more, 2);
  p.AddPoints(more, 0);
  ASSERT_EQ(p.Points().size(), 2u);
  EXPECT_EQ(p.Points()[1], (TArrayOfFixedPoint{{3, 4}, {5, 6}}));
  p.Offset(FixedOne, -FixedHalf);
  EXPECT_EQ(p.Points()[0][0], (TFixedPoint{1 + FixedOne, 2 - FixedHalf}));
  EXPECT_EQ(p.Points()[1][1], (TFixedPoint{5 + FixedOne, 6 - FixedHalf}));
  // Past the 16.16 range a coordinate stops at its end instead of wrapping round.
  p.Offset(std::numeric_limits<TFixed>::max(), std::numeric_limits<TFixed>::min());
  EXPECT_EQ(p.Points()[0][0], (TFixedPoint{std::numeric_limits<TFixed>::max(), std::numeric_limits<TFixed>::min()}));
  p.Clear();
  ASSERT_EQ(p.Points().size(), 1u);
  EXPECT_TRUE(p.Points()[0].empty());

  const auto f = FixedToFloatContours({{{FixedOne, -3 * FixedHalf}, {1, 0}}, {}});
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0][0], (TFloatPoint{1.0f, -1.5f}));
  EXPECT_EQ(f[0][1].X, 1.0f / 65536);
  EXPECT_TRUE(f[1].empty());
}

TEST(Polygon32Ex, FillRules) {
  TPolygon32Ex star = Pentagram(20, 20, 18);
  TBitmap32 a(40, 40), w(40, 40), styled(40, 40);
  for (TBitmap32* b : {&a, &w, &styled}) b->Clear(kGround);
  star.Draw(a, kLine, kFill, 0, false, false, true);
  star.SetFillMode(pfWinding);
  star.Draw(w, kLine, kFill, 0, false, false, true);
  star.DrawStyled(styled, kLine, kFill, 0, 2, 1, false, false, true, false);
  EXPECT_EQ(a.Pixel(20, 21), kGround);  // even-odd leaves the centre open
  EXPECT_EQ(w.Pixel(20, 21), kFill);    // non-zero fills it
  EXPECT_EQ(a.Pixel(20, 6), kFill);
  EXPECT_TRUE(SamePixels(styled, a));   // the styled drawing always fills even-odd
}

TEST(Polygon32Ex, FillBeforeOrAfterTheOutline) {
  const TPolygon32Ex square = MakePolygon({{{10, 10}, {30, 10}, {30, 30}, {10, 30}}});
  TBitmap32 under(40, 40), over(40, 40);
  under.Clear(kGround);
  over.Clear(kGround);
  square.Draw(under, kLine, kFill, 4, true, false, true);
  square.Draw(over, kLine, kFill, 4, true, true, true);
  EXPECT_EQ(under.Pixel(11, 20), kLine);  // inner half of the outline
  EXPECT_EQ(over.Pixel(11, 20), kFill);
  EXPECT_EQ(under.Pixel(8, 20), kLine);   // outer half: the fill does not reach it
  EXPECT_EQ(over.Pixel(8, 20), kLine);
  EXPECT_EQ(under.Pixel(20, 20), kFill);
}

TEST(Polygon32Ex, OutlineWidthThreshold) {
  const TPolygon32Ex square = MakePolygon({{{10.5, 10.5}, {30.5, 10.5}, {30.5, 30.5}, {10.5, 30.5}}});
  TBitmap32 b(40, 40);
  for (float style : {0.0f, 1.0f, 2.0f}) {
    b.Clear(kGround);
    square.DrawStyled(b, kLine, kFill, 0.05f, style, 1, true, false, false, false);
    EXPECT_TRUE(AllPixels(b, kGround)) << style;  // below 0.1 pixel: no outline at all
    square.DrawStyled(b, kLine, kFill, 0.1f, style, 1, true, false, false, false);
    EXPECT_FALSE(AllPixels(b, kGround)) << style;
  }
  // Styles other than 0, 1 and 2 draw no outline.
  for (float style : {3.0f, 0.5f, -1.0f, 1.5f}) {
    b.Clear(kGround);
    square.DrawStyled(b, kLine, kFill, 2, style, 1, true, false, false, false);
    EXPECT_TRUE(AllPixels(b, kGround)) << style;
  }
  // Draw itself outlines anything wider than 0.
  b.Clear(kGround);
  square.Draw(b, kLine, kFill, 0.05f, true, false, false);
  EXPECT_FALSE(AllPixels(b, kGround));
  b.Clear(kGround);
  square.Draw(b, kLine, kFill, 0, true, false, false);
  EXPECT_TRUE(AllPixels(b, kGround));
}

TEST(Polygon32Ex, OpenLeavesOnlyDashesOffTheClosingEdge) {
  // The closing edge runs from (30, 40) up to (10, 10); (20, 25) is its middle.
  const TPolygon32Ex triangle = MakePolygon({{{10, 10}, {50, 10}, {30, 40}}});
  auto closingEdgePainted = [&](float style, bool open) {
    TBitmap32 b(60, 50);
    b.Clear(kGround);
    triangle.DrawStyled(b, kLine, kFill, 2, style, 1, true, false, false, open);
    int painted = 0;
    for (int i = 3; i <= 17; ++i) {  // sample the edge away from its corners
      const double t = i / 20.0;
      painted += b.Pixel(int(30 - 20 * t), int(40 - 30 * t)) != kGround;
    }
    return painted;
  };
  EXPECT_EQ(closingEdgePainted(2, true), 15);  // solid outlines are always closed
  EXPECT_EQ(closingEdgePainted(2, false), 15);
  EXPECT_GT(closingEdgePainted(0, false), 0);
  EXPECT_EQ(closingEdgePainted(0, true), 0);
  EXPECT_GT(closingEdgePainted(1, false), 0);
  EXPECT_EQ(closingEdgePainted(1, true), 0);
}

TEST(Polygon32Ex, DashAndDotLengths) {
  // A horizontal line 2 pixels wide on rows 19 and 20, from x = 10 to 90.
  const TPolygon32Ex line = MakePolygon({{{10, 20}, {90, 20}}});
  struct Case {
    float style;
    std::vector<int> runs;
  } cases[] = {
      {0, {10, 10, 10, 10, 10, 10, 10}},  // dashes and gaps of 5 widths: 4 dashes
      {1, std::vector<int>(39, 2)},       // dots and gaps of one width: 20 dots
      {2, {80}},
  };
  for (const auto& c : cases) {
    TBitmap32 b(100, 30);
    b.Clear(kGround);
    line.DrawStyled(b, kLine, kFill, 2, c.style, 1, true, false, false, true);
    for (int y : {19, 20}) EXPECT_EQ(Runs(b, y, kGround), c.runs) << c.style << " row " << y;
    EXPECT_EQ(b.Pixel(10, 19), kLine);
    EXPECT_EQ(b.Pixel(50, 18), kGround);
    EXPECT_EQ(b.Pixel(50, 21), kGround);
  }
}

TEST(Polygon32Ex, DashesOfAContourFarLargerThanTheBitmap) {
  // The top edge crosses the bitmap on row 10; it starts 8,000 dot periods to the left.
  const TPolygon32Ex huge = MakePolygon({{{-32000, 10}, {32000, 10}, {0, 32000}}});
  TBitmap32 b(20, 20);
  b.Clear(kGround);
  huge.DrawStyled(b, kLine, kFill, 2, LineStyleDotted, 1, true, false, false, false);
  EXPECT_EQ(Runs(b, 9, kGround), std::vector<int>(9, 2));  // five dots and the gaps between
  EXPECT_EQ(b.Pixel(0, 10), kLine);
  EXPECT_EQ(b.Pixel(2, 10), kGround);
  EXPECT_EQ(b.Pixel(5, 11), kGround);
}

TEST(Polygon32Ex, DegeneratePolygonsDrawNothing) {
  const struct {
    const char* name;
    TPolygon32Ex polygon;
  } cases[] = {
      {"empty", TPolygon32Ex()},
      {"one point", MakePolygon({{{5, 5}}})},
      {"two equal points", MakePolygon({{{5, 5}, {5, 5}}})},
      {"empty contours", MakePolygon({{}, {}, {}})},
      {"far outside", MakePolygon({{{-30000, -30000}, {-29000, -30000}, {-29000, -29000}}})},
  };
  for (const auto& c : cases) {
    TBitmap32 b(16, 16);
    b.Clear(kGround);
    for (float style : {0.0f, 1.0f, 2.0f}) {
      c.polygon.DrawStyled(b, kLine, kFill, 2, style, 1, true, false, true, false);
      c.polygon.DrawStyled(b, kLine, kFill, 2, style, 1, true, true, true, true);
    }
    c.polygon.Draw(b, kLine, kFill, 2, true, false, true);
    EXPECT_TRUE(AllPixels(b, kGround)) << c.name;
  }
}

// A picture to look at: a filled star outlined solid, dashed and dotted, over a
// half-transparent ring, written to the test output folder.
TEST(Polygon32Ex, RenderStarPicture) {
  TBitmap32 b(480, 170);
  b.Clear(kGround);
  const double radii[] = {72, 32};
  for (int panel = 0; panel < 3; ++panel) {
    const double cx = 80 + panel * 160, cy = 85;
    TPolygon32Ex ring;  // two contours running opposite ways
    for (int k = 0; k < 2; ++k) {
      if (k) ring.NewLine();
      const double r = k ? 62 : 78;
      for (int i = 0; i < 96; ++i) {
        const double a = (k ? -1 : 1) * i * 2 * M_PI / 96;
        ring.Add(Fx(cx + r * std::cos(a), cy + r * std::sin(a)));
      }
    }
    ring.Draw(b, kLine, 0x80E08020, 0, false, false, true);
    TPolygon32Ex star;
    for (int i = 0; i < 10; ++i) {
      const double a = -M_PI / 2 + i * M_PI / 5;
      star.Add(Fx(cx + radii[i % 2] * std::cos(a), cy + radii[i % 2] * std::sin(a)));
    }
    star.DrawStyled(b, 0xFF202020, kFill, 3.0f, float(panel == 0 ? 2 : panel == 1 ? 0 : 1), 1, true, false, true,
                    false);
  }
  EXPECT_TRUE(std::filesystem::exists(test::WriteTestPng(b, "polygon32ex_star")));
  // Spot checks: the star's middle filled, its outline dark, the ring half-covering the
  // ground, and the ring's inside and outside left white.
  EXPECT_EQ(b.Pixel(80, 85), kFill);
  EXPECT_EQ(b.Pixel(80, 14), 0xFF202020);  // just below the top point, solid panel
  EXPECT_EQ(b.Pixel(80 + 70, 85), BlendColor32(0x80E08020, kGround));
  EXPECT_EQ(b.Pixel(80 + 55, 85), kGround);
  EXPECT_EQ(b.Pixel(80 + 79, 85), kGround);
}

}  // namespace
}  // namespace orv
