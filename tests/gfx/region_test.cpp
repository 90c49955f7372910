#include "platform/gfx/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace orv {
namespace {

TPolygonRegion Poly(std::vector<TPoint> p) { return TPolygonRegion(std::move(p)); }

TEST(PolygonRegion, PixelCentresAndEvenOdd) {
  const TPolygonRegion square = Poly({{10, 10}, {10, 20}, {20, 20}, {20, 10}});
  struct Case { TPoint p; bool in; } cases[] = {
      {{10, 10}, true}, {{19, 19}, true}, {{20, 15}, false}, {{15, 20}, false}, {{9, 15}, false}, {{15, 9}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(square.Contains(c.p), c.in) << c.p.X << "," << c.p.Y;
  EXPECT_EQ(square.Bounds(), (TRect{10, 10, 20, 20}));

  // A pentagram: by the even-odd rule its centre is a hole, its points are in.
  const TPolygonRegion star = Poly({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
  EXPECT_FALSE(star.Contains(50, 50));
  EXPECT_TRUE(star.Contains(50, 10));
  EXPECT_TRUE(star.Contains(10, 37));

  // Centres exactly on a sloped edge: in on the left side, out on the right.
  const TPolygonRegion tri = Poly({{0, 0}, {0, 4}, {4, 4}});  // left edge x = 0, hypotenuse x = y
  EXPECT_TRUE(tri.Contains(0, 2));   // centre (0.5, 2.5) inside
  EXPECT_FALSE(tri.Contains(2, 2));  // centre (2.5, 2.5) on the hypotenuse, its right side
  EXPECT_TRUE(tri.Contains(1, 2));
}

TEST(PolygonRegion, EmptyRegions) {
  struct Case { const char* name; std::vector<TPoint> pts; } cases[] = {
      {"no points", {}},
      {"two points", {{0, 0}, {10, 10}}},
      {"collinear", {{0, 0}, {5, 5}, {10, 10}}},
      {"flat", {{0, 3}, {10, 3}, {20, 3}, {5, 3}}},
      {"between centres", {{0, 0}, {1, 0}, {0, 1}}},  // covers no pixel centre
      {"all corners at one point", {{7, 7}, {7, 7}, {7, 7}, {7, 7}}},
  };
  for (const auto& c : cases) {
    const TPolygonRegion r = Poly(c.pts);
    EXPECT_TRUE(r.IsEmpty()) << c.name;
    EXPECT_EQ(r.Bounds(), TRect{}) << c.name;
    EXPECT_FALSE(r.Intersects({-100, -100, 100, 100})) << c.name;
  }
}

// Several polygons count together by the even-odd rule: a contour inside another is a
// hole, one across it turns the overlap into a hole, a flat or empty one adds nothing.
TEST(PolygonRegion, SeveralPolygonsAreOneEvenOddRegion) {
  const TPolygonRegion ring(std::vector<std::vector<TPoint>>{
      {{0, 0}, {0, 30}, {30, 30}, {30, 0}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, {}, {{5, 5}, {25, 25}}});
  EXPECT_TRUE(ring.Contains(5, 15));
  EXPECT_FALSE(ring.Contains(15, 15));  // the hole
  EXPECT_EQ(ring.Bounds(), (TRect{0, 0, 30, 30}));
  EXPECT_FALSE(ring.Intersects({12, 12, 18, 18}));
  EXPECT_TRUE(ring.Intersects({12, 12, 21, 18}));

  const TPolygonRegion apart(std::vector<std::vector<TPoint>>{{{0, 0}, {0, 4}, {4, 4}, {4, 0}},
                                                              {{10, 10}, {10, 14}, {14, 14}, {14, 10}}});
  EXPECT_TRUE(apart.Contains(12, 12));
  EXPECT_FALSE(apart.Contains(7, 7));
  EXPECT_EQ(apart.Bounds(), (TRect{0, 0, 14, 14}));
  EXPECT_TRUE(TPolygonRegion(std::vector<std::vector<TPoint>>{{}, {{1, 1}, {5, 5}}}).IsEmpty());
}

// Bounds and Intersects against a pixel-by-pixel scan through Contains, on random
// regions of one to three polygons of up to seven corners, self-crossing ones included.
TEST(PolygonRegion, AgreesWithAPixelScan) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-40, 40), count(3, 7), polys(1, 3);
  for (int iter = 0; iter < 300; ++iter) {
    std::vector<std::vector<TPoint>> all(size_t(polys(rng)));
    for (auto& pts : all) {
      pts.resize(size_t(count(rng)));
      for (auto& p : pts) p = {coord(rng), coord(rng)};
    }
    const TPolygonRegion r(all);
    TRect want{1000, 1000, -1000, -1000};
    for (int y = -42; y < 42; ++y)
      for (int x = -42; x < 42; ++x)
        if (r.Contains(x, y)) {
          want.Left = std::min(want.Left, x), want.Top = std::min(want.Top, y);
          want.Right = std::max(want.Right, x + 1), want.Bottom = std::max(want.Bottom, y + 1);
        }
    if (want.IsEmpty()) want = {};
    ASSERT_EQ(r.Bounds(), want) << "iteration " << iter;
    EXPECT_EQ(r.IsEmpty(), want.IsEmpty());
    for (int k = 0; k < 5; ++k) {
      TRect q{coord(rng), coord(rng), 0, 0};
      q.Right = q.Left + coord(rng) / 4 + 5;
      q.Bottom = q.Top + coord(rng) / 4 + 5;
      bool hit = false;
      for (int y = q.Top; y < q.Bottom && !hit; ++y)
        for (int x = q.Left; x < q.Right && !hit; ++x) hit = r.Contains(x, y);
      EXPECT_EQ(r.Intersects(q), hit) << "iteration " << iter;
    }
  }
}

// Corners at the far ends of the integer range (a shape way off at a huge zoom) neither
// overflow nor cost a scan of every row.
TEST(PolygonRegion, FarAndTallRegions) {
  const int32_t big = 2'000'000'000;
  const TPolygonRegion huge = Poly({{-big, -big}, {-big, big}, {big, big}, {big, -big}});
  EXPECT_TRUE(huge.Contains(0, 0));
  EXPECT_FALSE(huge.Contains(big, 0));
  EXPECT_EQ(huge.Bounds(), (TRect{-big, -big, big, big}));
  EXPECT_TRUE(huge.Intersects({0, 0, 10, 10}));

  // A leaning parallelogram a million rows tall.
  const TPolygonRegion tall = Poly({{0, 0}, {1000000, 1000000}, {1000010, 1000000}, {10, 0}});
  EXPECT_EQ(tall.Bounds(), (TRect{0, 0, 1000009, 1000000}));
  EXPECT_FALSE(tall.IsEmpty());
}

}  // namespace
}  // namespace orv
