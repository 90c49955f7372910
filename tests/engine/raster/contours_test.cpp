#include "engine/raster/contours.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace orv {
namespace {

// The size whose arc length L = size x pi / 2 is l.
float SizeOfLength(double l) { return static_cast<float>(l * 2 / M_PI); }

TEST(QuarterArc, SegmentCountAtEachBoundary) {
  struct Case { float size; size_t segments; } cases[] = {
    {0, 1},
    {-5, 1},
    {std::numeric_limits<float>::quiet_NaN(), 1},
    {SizeOfLength(0.499), 1},
    {SizeOfLength(0.501), 2},   // up to 0.5 one segment
    {SizeOfLength(2.99), 2},
    {SizeOfLength(3.01), 3},    // from 3 three
    {SizeOfLength(6.99), 3},
    {SizeOfLength(7.01), 2},    // from 7 one per 5 pixels, rounded up: ceil(7.01 / 5)
    {SizeOfLength(99.99), 20},
    {SizeOfLength(100.01), 11}, // from 100 one per 10 pixels
    {100, 16},                  // L = 157.08
    {1e30f, MaxQuarterArcSegments},
    {std::numeric_limits<float>::infinity(), MaxQuarterArcSegments},
  };
  for (const auto& c : cases) EXPECT_EQ(GetQuarterArc(c.size).size(), c.segments + 1) << "size " << c.size;
}

TEST(QuarterArc, RunsFromTheXAxisToTheYAxisOnTheUnitCircle) {
  const TArrayOfFloatPoint arc = GetQuarterArc(100);
  ASSERT_EQ(arc.size(), 17u);
  EXPECT_EQ(arc.front().X, 1.0f);
  EXPECT_EQ(arc.front().Y, 0.0f);
  EXPECT_EQ(arc.back().X, 0.0f);
  EXPECT_EQ(arc.back().Y, 1.0f);
  for (size_t i = 1; i + 1 < arc.size(); ++i) {
    const double theta = double(static_cast<float>(double(i) / 16 * M_PI / 2));
    EXPECT_FLOAT_EQ(arc[i].X, static_cast<float>(std::cos(theta))) << i;
    EXPECT_FLOAT_EQ(arc[i].Y, static_cast<float>(std::sin(theta))) << i;
  }
}

TEST(Contours, RectangleAppendsToTheLastContour) {
  TArrayOfArrayOfFloatPoint contours;
  AddRectPoints(contours, 1, 2, 10, 5);  // begins a contour when there is none
  contours.emplace_back();
  AddRectPoints(contours, 0, 0, 1, 1);
  ASSERT_EQ(contours.size(), 2u);
  const TArrayOfFloatPoint want = {{1, 2}, {11, 2}, {11, 7}, {1, 7}};
  ASSERT_EQ(contours[0].size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(contours[0][i].X, want[i].X) << i;
    EXPECT_EQ(contours[0][i].Y, want[i].Y) << i;
  }
  EXPECT_EQ(contours[1].size(), 4u);
}

TEST(Contours, RoundRectangleRunsClockwiseFromTheLeftEdge) {
  // Scale 2 and radius 1.9099 give an arc of length 6 pixels: three segments a corner.
  TArrayOfArrayOfFloatPoint contours(1);
  const float r = SizeOfLength(6) / 2;
  AddRoundRectPoints(contours, 10, 20, 40, 30, r, r / 2, 2);
  const TArrayOfFloatPoint& c = contours[0];
  ASSERT_EQ(c.size(), 16u);  // 4 corners of N + 1 = 4 points
  auto at = [&](size_t i, float x, float y) {
    EXPECT_NEAR(c[i].X, x, 1e-4) << "point " << i;
    EXPECT_NEAR(c[i].Y, y, 1e-4) << "point " << i;
  };
  at(0, 10, 20 + r / 2);       // top-left corner, from the left edge
  at(3, 10 + r, 20);           //   to the top edge
  at(4, 50 - r, 20);           // top-right corner
  at(7, 50, 20 + r / 2);
  at(8, 50, 50 - r / 2);       // bottom-right
  at(11, 50 - r, 50);
  at(12, 10 + r, 50);          // bottom-left
  at(15, 10, 50 - r / 2);
}

TEST(Contours, RoundRectangleWithHalfSideRadiiSharesCornerEnds) {
  TArrayOfArrayOfFloatPoint contours(1);
  AddRoundRectPoints(contours, 0, 0, 20, 10, 10, 5, 1);
  const TArrayOfFloatPoint& c = contours[0];
  const size_t n = c.size() / 4;
  for (size_t corner = 0; corner < 4; ++corner) {
    const TFloatPoint last = c[corner * n + n - 1], next = c[(corner + 1) % 4 * n];
    EXPECT_NEAR(last.X, next.X, 1e-4) << "corner " << corner;
    EXPECT_NEAR(last.Y, next.Y, 1e-4) << "corner " << corner;
  }
}

TEST(Contours, PointsToPolygonMapsEveryContourInto16Dot16) {
  TArrayOfArrayOfFloatPoint contours = {{{0, 0}, {1, 0.5f}}, {}, {{2, 3}}};
  TdtpTransform m;
  m.Scale(2, 4);
  m.Translate(0.25, -1);
  const auto polygon = PointsToPolygon32(contours, m, false);
  EXPECT_FALSE(polygon->Closed());
  EXPECT_EQ(polygon->FillMode(), pfAlternate);
  const TArrayOfArrayOfFixedPoint& p = polygon->Points();
  ASSERT_EQ(p.size(), 4u);  // each contour closes its polygon contour: one empty after
  ASSERT_EQ(p[0].size(), 2u);
  EXPECT_EQ(p[0][0], (TFixedPoint{FixedOne / 4, -FixedOne}));
  EXPECT_EQ(p[0][1], (TFixedPoint{FixedOne * 9 / 4, FixedOne}));
  EXPECT_TRUE(p[1].empty());
  ASSERT_EQ(p[2].size(), 1u);
  EXPECT_EQ(p[2][0], (TFixedPoint{FixedOne * 17 / 4, FixedOne * 11}));
  EXPECT_TRUE(p[3].empty());
}

TEST(Contours, PointsPastTheFixedRangeStopAtItsEnds) {
  TArrayOfArrayOfFloatPoint contours = {{{1e9f, -1e9f}, {std::numeric_limits<float>::quiet_NaN(), 5}}};
  const auto polygon = PointsToPolygon32(contours, TdtpTransform(), true);
  const auto& p = polygon->Points()[0];
  EXPECT_EQ(p[0], (TFixedPoint{std::numeric_limits<TFixed>::max(), std::numeric_limits<TFixed>::min()}));
  EXPECT_EQ(p[1], (TFixedPoint{0, 0}));  // not a number spreads to both through the matrix
}

}  // namespace
}  // namespace orv
