#include "platform/gfx/blur.h"

#include <gtest/gtest.h>

#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::FillRandom;
using test::SamePixels;

// A white dot on opaque black.
void Dot(TBitmap32& b, int w, int h, int x, int y) {
  b.SetSize(w, h);
  b.Clear(clBlack32);
  b.SetPixel(x, y, clWhite32);
}

TEST(FastBlur, SmallRadiusOrEmptyBoundsChangeNothing) {
  TBitmap32 b(9, 7), copy;
  FillRandom(b, 1);
  copy.Assign(b);
  FastBlur(b, 0.99f, b.BoundsRect());
  FastBlur(b, 5, TRect{3, 3, 3, 7});
  FastBlur(b, 5, TRect{20, 0, 30, 7});
  EXPECT_TRUE(SamePixels(b, copy));
}

TEST(FastBlur, ConstantStaysConstant) {
  for (float radius : {1.0f, 2.5f, 7.0f, 40.0f, 1000.0f}) {
    TBitmap32 b(21, 13);
    b.Clear(Color32(12, 200, 99, 173));
    FastBlur(b, radius);
    for (int64_t i = 0; i < b.PixelCount(); ++i) ASSERT_EQ(b.Bits()[i], Color32(12, 200, 99, 173)) << radius;
  }
}

TEST(FastBlur, SpreadsADotEvenlyAndFurtherWithTheRadius) {
  int lastReach = 0;
  for (float radius : {2.0f, 6.0f, 12.0f}) {
    TBitmap32 b;
    Dot(b, 41, 41, 20, 20);
    FastBlur(b, radius);
    // Symmetric in all four directions, brightest at the dot.
    for (int d = 1; d < 20; ++d) {
      const TColor32 c = b.Pixel(20 + d, 20);
      ASSERT_EQ(b.Pixel(20 - d, 20), c) << d;
      ASSERT_EQ(b.Pixel(20, 20 + d), c) << d;
      ASSERT_EQ(b.Pixel(20, 20 - d), c) << d;
      ASSERT_LE(RedComponent(c), RedComponent(b.Pixel(20 + d - 1, 20)));
    }
    int reach = 0;
    while (reach < 20 && RedComponent(b.Pixel(20 + reach + 1, 20)) > 0) ++reach;
    EXPECT_GT(reach, lastReach) << radius;
    EXPECT_LE(reach, int(radius) + 1) << radius;
    lastReach = reach;
    EXPECT_EQ(AlphaComponent(b.Pixel(0, 0)), 255);
  }
}

TEST(FastBlur, StaysInsideItsBounds) {
  TBitmap32 b(30, 20);
  b.Clear(clBlack32);
  b.SetPixel(4, 10, clWhite32);   // outside the bounds: must not leak in
  b.SetPixel(15, 10, clWhite32);  // inside
  TBitmap32 before;
  before.Assign(b);
  const TRect bounds{8, 2, 24, 18};
  FastBlur(b, 6, bounds);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 8 && x < 24 && y >= 2 && y < 18;
      if (!inside) {
        ASSERT_EQ(b.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
      }
    }
  EXPECT_EQ(b.Pixel(8, 10), clBlack32);  // 11 pixels from the inner dot, 4 from the outer one
  EXPECT_GT(RedComponent(b.Pixel(14, 10)), 0);
}

TEST(FastBlur, TransparentSurroundDoesNotDarkenTheEdge) {
  // Transparent black around an opaque red square: wherever some alpha arrives, the
  // colour is still pure red.
  TBitmap32 b(24, 24);
  b.Clear(0);
  b.FillRect(TRect{8, 8, 16, 16}, Color32(255, 0, 0));
  FastBlur(b, 5);
  int faded = 0;
  for (int64_t i = 0; i < b.PixelCount(); ++i) {
    const TColor32 c = b.Bits()[i];
    if (AlphaComponent(c) == 0) continue;
    ASSERT_EQ(c & 0x00FFFFFF, 0x00FF0000u) << i;
    faded += AlphaComponent(c) < 255;
  }
  EXPECT_GT(faded, 0);
}

TEST(MotionBlur, SmearsAlongTheAngleOnly) {
  struct Case { float angle; int dx, dy; } cases[] = {{0, 1, 0}, {90, 0, 1}, {180, 1, 0}, {45, 1, -1}};
  for (const auto& c : cases) {
    TBitmap32 b;
    Dot(b, 31, 31, 15, 15);
    MotionBlur(b, 10, c.angle, b.BoundsRect(), true);
    for (int d = 1; d <= 3; ++d) {
      ASSERT_GT(RedComponent(b.Pixel(15 + d * c.dx, 15 + d * c.dy)), 0) << c.angle << " " << d;
      ASSERT_EQ(b.Pixel(15 + d * c.dx, 15 + d * c.dy), b.Pixel(15 - d * c.dx, 15 - d * c.dy)) << c.angle;
    }
    // Across the direction nothing arrives.
    ASSERT_EQ(b.Pixel(15 - 2 * c.dy, 15 + 2 * c.dx), clBlack32) << c.angle;
    ASSERT_EQ(b.Pixel(15 + 8 * c.dx, 15 + 8 * c.dy), clBlack32) << c.angle;  // beyond half the length
  }
}

TEST(MotionBlur, OneSidedTrailsBehind) {
  TBitmap32 b;
    Dot(b, 31, 5, 15, 2);
  MotionBlur(b, 6, 0, b.BoundsRect(), false);
  // Pixels ahead of the dot (to the right) read it from behind them; pixels before it do not.
  EXPECT_GT(RedComponent(b.Pixel(18, 2)), 0);
  EXPECT_EQ(b.Pixel(14, 2), clBlack32);
}

TEST(MotionBlur, KeepsConstantsBoundsAndShortLengths) {
  TBitmap32 b(19, 11);
  b.Clear(Color32(40, 50, 60, 70));
  MotionBlur(b, 7, 33, b.BoundsRect(), true);
  for (int64_t i = 0; i < b.PixelCount(); ++i) ASSERT_EQ(b.Bits()[i], Color32(40, 50, 60, 70));

  TBitmap32 r(12, 12), copy;
  FillRandom(r, 7);
  copy.Assign(r);
  MotionBlur(r, 0.5f, 0, r.BoundsRect(), true);
  EXPECT_TRUE(SamePixels(r, copy));
  MotionBlur(r, 8, 20, TRect{2, 2, 6, 6}, true);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      if (x < 2 || x >= 6 || y < 2 || y >= 6) {
        ASSERT_EQ(r.Pixel(x, y), copy.Pixel(x, y));
      }
}

}  // namespace
}  // namespace orv
