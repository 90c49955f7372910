#include "effects/pixel_ops.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/raster/bitmap_utils.h"  // InvertAlpha, beside the colour passes
#include "tests/gfx/pixel_pass_kit.h"
#include "tests/support/pictures.h"

namespace orv {

// ------------------------------------------------------------------ colour passes

TEST(ColourPasses, MatchPlainLoops) {
  TBitmap32 picture(BigW, BigH);
  FillRandomMixed(picture, 5);
  const auto src = PixelsOf(picture);
  auto expectEach = [&](const std::vector<TColor32>& got, auto reference) {
    for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(got[i], reference(src[i])) << std::hex << src[i];
  };
  expectEach(SameForAllWorkerCounts(picture, [](TBitmap32& b) { InvertAlpha(b); }),
             [](TColor32 c) { return (c & 0x00FFFFFF) | (255 - (c >> 24)) << 24; });
  expectEach(SameForAllWorkerCounts(picture, [](TBitmap32& b) { InvertRGB(b); }), [](TColor32 c) {
    return (c & 0xFF000000) | (255 - ((c >> 16) & 0xFF)) << 16 | (255 - ((c >> 8) & 0xFF)) << 8 | (255 - (c & 0xFF));
  });
  expectEach(SameForAllWorkerCounts(picture, [](TBitmap32& b) { ConvertToGrayscale(b); }), [](TColor32 c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if ((c >> 24) == 0 || (r == g && g == b)) return c;
    const TColor32 v = TColor32(std::clamp(std::nearbyint(0.299 * r + 0.587 * g + 0.114 * b), 0.0, 255.0));
    return (c & 0xFF000000) | v * 0x010101;
  });
  InvertAlpha(static_cast<TBitmap32*>(nullptr));
}

TEST(ColourPasses, GreyscaleRoundsToNearest) {
  TBitmap32 b;
  // 0.299 x 10 + 0.587 x 0 + 0.114 x 0 = 2.99 -> 3; pure blue 255: 29.07 -> 29
  MakeBitmap(b, 3, 1, {0xFF0A0000, 0xFF0000FF, 0x000A0000});
  ConvertToGrayscale(b);
  EXPECT_EQ(PixelsOf(b), (std::vector<TColor32>{0xFF030303, 0xFF1D1D1D, 0x000A0000}));
}

TEST(Noise, RepeatableBySeedAndSkipsTransparentPixels) {
  TBitmap32 a;
  MakeBitmap(a, 3, 1, {0xFF808080, 0x00808080, 0x80000000});
  TBitmap32 b;
  b.Assign(a);
  TNoiseRandom r1(1234), r2(1234);
  AddColorNoise(a, 40, r1);
  AddColorNoise(b, 40, r2);
  EXPECT_EQ(PixelsOf(a), PixelsOf(b));
  EXPECT_EQ(a.Pixel(1, 0), 0x00808080u);  // transparent: untouched and draws no numbers
  TNoiseRandom r3(1234);
  TBitmap32 c;
  MakeBitmap(c, 1, 1, {0xFF808080});
  AddColorNoise(c, 40, r3);
  EXPECT_EQ(c.Pixel(0, 0), a.Pixel(0, 0));
  for (int shift : {0, 8, 16}) EXPECT_NEAR(int((a.Pixel(0, 0) >> shift) & 0xFF), 128, 20);

  TBitmap32 m;
  MakeBitmap(m, 64, 1, std::vector<TColor32>(64, 0xFF605040));
  TNoiseRandom r4(99);
  AddMonoNoise(m, 30, r4);
  bool varied = false;
  for (int x = 0; x < 64; ++x) {
    const int r = (m.Pixel(x, 0) >> 16) & 0xFF, g = (m.Pixel(x, 0) >> 8) & 0xFF, bl = m.Pixel(x, 0) & 0xFF;
    EXPECT_EQ(r - 0x60, g - 0x50);  // one number for all three channels
    EXPECT_EQ(g - 0x50, bl - 0x40);
    EXPECT_GE(r - 0x60, -15);
    EXPECT_LT(r - 0x60, 15);
    varied |= r != 0x60;
  }
  EXPECT_TRUE(varied);
}

TEST(Noise, ChannelsAreLimitedToBytes) {
  TBitmap32 b;
  MakeBitmap(b, 2, 1, {0xFFFFFFFF, 0xFF000000});
  TNoiseRandom r(7);
  for (int k = 0; k < 20; ++k) AddColorNoise(b, 500, r);
  for (int x = 0; x < 2; ++x) EXPECT_EQ(b.Pixel(x, 0) >> 24, 0xFFu);  // alpha kept, no wrap-around into it
}

// ------------------------------------------------------------------ relief

TEST(Relief, Helpers) {
  EXPECT_FLOAT_EQ(CosAngle({1, 0, 0}, {0, 1, 0}), 0.0f);
  EXPECT_FLOAT_EQ(CosAngle({2, 0, 0}, {3, 0, 0}), 1.0f);
  EXPECT_FLOAT_EQ(CosAngle({1, 0, 0}, {-1, 1, 0}), float(-1 / std::sqrt(2.0)));
  EXPECT_FLOAT_EQ(CosAngle({0, 0, 0}, {1, 2, 3}), 1.0f);  // no direction: taken as lit

  EXPECT_EQ(ScaleAlpha(0xC8112233, 0.5f), 0x64112233u);
  EXPECT_EQ(ScaleAlpha(0xC8112233, 1.0f), 0xC8112233u);
  EXPECT_EQ(ScaleAlpha(0xC8112233, 3.0f), 0xC8112233u);
  EXPECT_EQ(ScaleAlpha(0xC8112233, 0.0f), 0x00112233u);

  EXPECT_EQ(PremultiplyByAlpha(0x00FFFFFF), 0u);
  EXPECT_EQ(PremultiplyByAlpha(0xFF123456), 0xFF123456u);
  EXPECT_EQ(PremultiplyByAlpha(0x80FF8040), 0x80804020u);  // 255 x 128 / 255 = 128; 128 x 128 / 255 = 64

  EXPECT_EQ(AdjustHSL(0x80FF0000, 0, 0, 0), 0x80FF0000u);
  EXPECT_EQ(AdjustHSL(0x40FF0000, 0, 0, 1), 0x40FFFFFFu);   // lightness up to 1: white, own alpha
  EXPECT_EQ(AdjustHSL(0xFFFF0000, 0, -1, 0), 0xFF808080u);  // no saturation: grey of L 0.5
}

TEST(BevelFromAlpha, LightsInsideAndKeepsTheLastRowAndColumn) {
  TBitmap32 b(40, 30);
  b.Clear(0);
  b.FillRect(TRect{5, 5, 35, 25}, 0xFF4080C0);
  b.FillRect(TRect{30, 20, 35, 25}, 0x80FF0000);
  b.SetPixel(39, 29, 0x80123456);
  b.SetPixel(10, 29, 0x80123456);
  TBitmap32 before;
  before.Assign(b);
  BevelFromAlpha(b, 30, 0, 2, 0);
  EXPECT_EQ(PixelsOf(b), PixelsOf(before));  // amount 0: nothing
  BevelFromAlpha(b, 30, 0, 2, 3);
  EXPECT_EQ(b.Pixel(39, 29), 0x80123456u);
  EXPECT_EQ(b.Pixel(10, 29), 0x80123456u);
  EXPECT_EQ(b.Pixel(1, 1), 0u);                 // transparent stays transparent
  EXPECT_EQ(b.Pixel(32, 22) >> 24, 128u * 128 / 255);  // half transparent loses alpha
  // A flat inside faces up, across the light: unchanged but for the HSL round trip.
  EXPECT_EQ(b.Pixel(20, 15), AdjustHSL(before.Pixel(20, 15), 0, 0, 0));
  int changed = 0;  // the slopes of the blurred edge catch the light
  for (int y = 5; y < 25; ++y)
    for (int x = 5; x < 30; ++x) changed += b.Pixel(x, y) != before.Pixel(x, y);
  EXPECT_GT(changed, 20);

  TBitmap32 big(BigW, BigH);
  FillRandomMixed(big, 15);
  SameForAllWorkerCounts(big, [](TBitmap32& x) { BevelFromAlpha(x, 120, 2, 3, 4); });
}

TEST(BuildReflection, MirrorsFromTheStartRowFadingIn) {
  TBitmap32 b(2, 50);
  for (int y = 0; y < 50; ++y) {
    b.SetPixel(0, y, 0xFF000000 | TColor32(y));
    b.SetPixel(1, y, 0x80000000 | TColor32(y));  // not opaque enough to be mirrored
  }
  TBitmap32 original;
  original.Assign(b);
  BuildReflection(&b, 2, 10);  // f = 1: starts at row 10; alpha +1 at every even row
  for (int y = 40; y < 50; ++y) EXPECT_EQ(b.Pixel(0, y), original.Pixel(0, y)) << y;
  // Row i goes to row 49 - i with alpha j: j is 0 at row 10, 1 after it, 2 after row 12...
  EXPECT_EQ(b.Pixel(0, 39), 0x0000000Au);
  EXPECT_EQ(b.Pixel(0, 38), 0x0100000Bu);
  EXPECT_EQ(b.Pixel(0, 37), 0x0100000Cu);
  EXPECT_EQ(b.Pixel(0, 36), 0x0200000Du);
  EXPECT_EQ(b.Pixel(0, 0), 0x14000031u);  // row 49: 20 increments (rows 10, 12, ..., 48)
  for (int y = 0; y < 50; ++y) EXPECT_EQ(b.Pixel(1, y), original.Pixel(1, y));
  BuildReflection(nullptr, 1, 0);
  TBitmap32 past;
  past.Assign(original);
  BuildReflection(&past, 1, 500);  // starts below the picture: nothing to mirror
  EXPECT_EQ(PixelsOf(past), PixelsOf(original));
}

// ------------------------------------------------------------------ shifts

TEST(ShiftBitmap, MovesMemoryAndClearsWhatIsUncovered) {
  TBitmap32 b;
  MakeBitmap(b, 3, 2, {1, 2, 3, 4, 5, 6});
  ShiftBitmap(b, 1, 0);  // the last pixel of row 0 becomes the first of row 1
  EXPECT_EQ(PixelsOf(b), (std::vector<TColor32>{0, 1, 2, 3, 4, 5}));
  MakeBitmap(b, 3, 2, {1, 2, 3, 4, 5, 6});
  ShiftBitmap(b, 1, -1);  // n = 1 - 3 = -2
  EXPECT_EQ(PixelsOf(b), (std::vector<TColor32>{3, 4, 5, 6, 0, 0}));
  ShiftBitmap(b, 0, 3);  // |n| = 9 > 6: nothing
  EXPECT_EQ(PixelsOf(b), (std::vector<TColor32>{3, 4, 5, 6, 0, 0}));
  ShiftBitmap(b, -6, 0);  // all of it
  EXPECT_EQ(PixelsOf(b), std::vector<TColor32>(6, 0));
}

}  // namespace orv
