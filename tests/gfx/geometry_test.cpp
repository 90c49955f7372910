#include "platform/gfx/geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

namespace orv {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

TFloatRect ToFloat(const TRect& r) {
  return {float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
}

// Every edge a float holds exactly.
bool FloatExact(const TRect& r) {
  for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom})
    if (std::llabs(v) > (1 << 24)) return false;
  return true;
}

// The three readings of a pair: the overlap as a clip (empty at the inner edges where
// there is none), whether they share area, and whether they at least touch. Each holds
// for either order, and in floats wherever the edges fit.
TEST(RectIntersection, ClipAreaAndTouching) {
  struct Case {
    const char* name;
    TRect a, b, both;
    bool overlaps, touches;
  } cases[] = {
      {"nested", {0, 0, 10, 10}, {2, 3, 5, 7}, {2, 3, 5, 7}, true, true},
      {"crossing", {0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, true, true},
      {"touching edge", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false, true},
      {"touching corner", {0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}, false, true},
      {"apart across", {0, 0, 10, 10}, {20, 0, 30, 10}, {20, 0, 20, 10}, false, false},
      {"apart below", {0, 0, 10, 10}, {0, 20, 10, 30}, {0, 20, 10, 20}, false, false},
      {"no width, inside", {0, 0, 10, 10}, {5, 2, 5, 8}, {5, 2, 5, 8}, true, true},  // a line's extent
      {"no width, on the edge", {0, 0, 10, 10}, {0, 2, 0, 8}, {0, 2, 0, 8}, false, true},
      {"both empty", {}, {}, {}, false, true},
      {"inverted", {10, 10, 0, 0}, {0, 0, 20, 20}, {10, 10, 10, 10}, false, false},
      {"inverted across the inside", {0, 0, 20, 20}, {15, 5, 5, 15}, {15, 5, 15, 15}, true, false},
      {"whole range", {kMin, kMin, kMax, kMax}, {-5, -5, 5, 5}, {-5, -5, 5, 5}, true, true},
      {"wider than int", {-2000000000, 0, 2000000000, 10}, {1999999990, 5, kMax, 20},
       {1999999990, 5, 2000000000, 10}, true, true},
      {"far ends", {kMax - 10, 0, kMax, 10}, {kMin, 0, kMin + 10, 10}, {kMax - 10, 0, kMax - 10, 10}, false,
       false},
  };
  for (const Case& c : cases) {
    for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      EXPECT_EQ(IntersectOf(a, b), c.both) << c.name;
      EXPECT_EQ(Overlaps(a, b), c.overlaps) << c.name;
      EXPECT_EQ(OverlapsOrTouches(a, b), c.touches) << c.name;
      if (!FloatExact(a) || !FloatExact(b)) continue;
      EXPECT_EQ(IntersectOf(ToFloat(a), ToFloat(b)), ToFloat(c.both)) << c.name;
      EXPECT_EQ(Overlaps(ToFloat(a), ToFloat(b)), c.overlaps) << c.name;
      EXPECT_EQ(OverlapsOrTouches(ToFloat(a), ToFloat(b)), c.touches) << c.name;
    }
  }
}

TEST(RectIntersection, FloatEdgesPastEveryInteger) {
  const TFloatRect all{-kInf, -kInf, kInf, kInf}, unit{-5, -5, 5, 5};
  EXPECT_EQ(IntersectOf(all, unit), unit);
  EXPECT_TRUE(Overlaps(all, unit));
  EXPECT_EQ(IntersectOf(TFloatRect{0, 0, 1e30f, 1e30f}, TFloatRect{1e29f, -1, 2e30f, 1e29f}),
            (TFloatRect{1e29f, 0, 1e30f, 1e29f}));
  // A broken edge never makes a rectangle count as drawn on.
  const TFloatRect broken{std::nanf(""), 0, 10, 10};
  EXPECT_FALSE(Overlaps(broken, unit));
  EXPECT_FALSE(Overlaps(unit, broken));
}

}  // namespace
}  // namespace orv
