/*
 * Tests the in-place pixel operations from several sides: settings that should do nothing, rules
 * that hold whatever the settings, results worked out by hand, and a plain floating-point version
 * of the 3 x 3 filter. Since the operations overwrite their bitmap, each test keeps an untouched
 * one to compare with or start again from. The last test covers arguments that must be refused and
 * rectangles far outside the picture.
 */
#include "platform/imaging/image_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/rtl/exception.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using Op = std::function<void(TBitmap32&)>;

// Some entries are neutral by arithmetic. The filter multiplies the centre by 3 and divides by 3,
// and a hue turn of 360 is a full circle. The threshold replaces 0 with 0 and 255 with 255,
// leaving the values between them alone.
TEST(ImageOps, NeutralSettingsChangeNothing) {
  const std::pair<const char*, Op> ops[] = {
      {"contrast 0", [](TBitmap32& b) { ContrastOp(b, 0); }},
      {"intensity 0", [](TBitmap32& b) { IntensityRGBall(b, 0, 0, 0); }},
      {"hsv 0", [](TBitmap32& b) { HSVvar(b, 0, 0, 0); }},
      {"hsv 360", [](TBitmap32& b) { HSVvar(b, 360, 0, 0); }},
      {"hsl 0", [](TBitmap32& b) { HSLvar(b, 0, 0, 0); }},
      {"identity filter", [](TBitmap32& b) { ApplyFilter(b, {0, 0, 0, 0, 3, 0, 0, 0, 0}, 3); }},
      {"threshold outside", [](TBitmap32& b) { Threshold(b, 0, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF); }},
      {"lens 1", [](TBitmap32& b) { Lens(b, 5, 5, 30, 20, 1.0); }},
      {"wave 0", [](TBitmap32& b) { Wave(b, 0, 10, 0, true); }},
      {"gamma 1", [](TBitmap32& b) { GammaCorrect(b, 1.0, true, true, true); }},
      {"gamma none", [](TBitmap32& b) { GammaCorrect(b, 2.0, false, false, false); }},
  };
  for (const auto& [name, op] : ops) {
    TBitmap32 b, copy;
    test::MakePhotoLike(b, 48, 32, 4);
    copy.Assign(b);
    op(b);
    // HSV and HSL go through floats and back: within one level.
    EXPECT_LE(test::MaxChannelDifference(b, copy), 1) << name;
  }
}

// Two rules for every operation listed: alpha stays as it was, and a pixel with alpha 0 keeps its
// colour bits as well.
TEST(ImageOps, AlphaKeptAndTransparentPixelsUntouched) {
  const std::pair<const char*, Op> ops[] = {
      {"contrast", [](TBitmap32& b) { ContrastOp(b, 50); }},
      {"intensity", [](TBitmap32& b) { IntensityRGBall(b, 30, -30, 10); }},
      {"hsv", [](TBitmap32& b) { HSVvar(b, 90, 20, 10); }},
      {"hsl", [](TBitmap32& b) { HSLvar(b, 90, 20, 10); }},
      {"filter", [](TBitmap32& b) { ApplyFilter(b, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16); }},
      {"threshold", [](TBitmap32& b) { Threshold(b, 0xFF404040, 0xFF808080, 0xFF000000, 0xFFFFFFFF); }},
      {"equalize", [](TBitmap32& b) { HistEqualize(b, 0xFF000000, 0xFFFFFFFF); }},
      {"auto equalize", [](TBitmap32& b) { HistAutoEqualize(b); }},
      {"bump", [](TBitmap32& b) { BumpMapping(b, 20, 10, 30, 30, 100, 0xFFFFFFFF); }},
      {"gamma", [](TBitmap32& b) { GammaCorrect(b, 0.5, true, true, true); }},
  };
  for (const auto& [name, op] : ops) {
    TBitmap32 b, copy;
    b.SetSize(40, 30);
    test::FillRandomMixed(b, 8);
    copy.Assign(b);
    op(b);
    int changed = 0;
    for (int64_t i = 0; i < b.PixelCount(); ++i) {
      ASSERT_EQ(AlphaComponent(b.Bits()[i]), AlphaComponent(copy.Bits()[i])) << name;
      if (AlphaComponent(copy.Bits()[i]) == 0) {
        ASSERT_EQ(b.Bits()[i], copy.Bits()[i]) << name;
      }
      changed += b.Bits()[i] != copy.Bits()[i];
    }
    // Without this an operation that did nothing would pass both rules.
    EXPECT_GT(changed, 0) << name;
  }
}

TEST(ImageOps, WorkedValues) {
  TBitmap32 b(3, 1);
  b.SetPixel(0, 0, Color32(0, 100, 200));
  b.SetPixel(1, 0, Color32(128, 64, 255));
  b.SetPixel(2, 0, Color32(10, 20, 30));
  TBitmap32 c;
  c.Assign(b);
  ContrastOp(c, 100);  // (v - 128) x 2 + 128
  // 0 gives -128, held to 0; 100 gives (100 - 128) x 2 + 128 = 72; 200 gives 272, held to 255.
  EXPECT_EQ(c.Pixel(0, 0), Color32(0, 72, 255));
  c.Assign(b);
  IntensityRGBall(c, 10, -10, 100);
  // 128 + 10 = 138 and 64 - 10 = 54, while 255 + 100 is held to 255 instead of wrapping.
  EXPECT_EQ(c.Pixel(1, 0), Color32(138, 54, 255));
  c.Assign(b);
  Threshold(c, Color32(10, 10, 10), Color32(128, 128, 128), Color32(1, 2, 3), Color32(250, 251, 252));
  // Each channel is judged by itself: 0 is below 10 and takes the low colour's 1, 100 lies between
  // and stays, 200 is above 128 and takes the high colour's 252.
  EXPECT_EQ(c.Pixel(0, 0), Color32(1, 100, 252));
  // The red value 10 equals the lower bound and is replaced, so that bound is inclusive.
  EXPECT_EQ(c.Pixel(2, 0), Color32(1, 20, 30));
  c.Assign(b);
  GammaCorrect(c, 2.0, true, false, false);  // 255 x sqrt(128 / 255) = 180.6
  EXPECT_EQ(RedComponent(c.Pixel(1, 0)), 181);
  // Green keeps its 64 because only the red flag was set.
  EXPECT_EQ(GreenComponent(c.Pixel(1, 0)), 64);
}

TEST(ImageOps, FilterMatchesItsDefinition) {
  // Kernels that stress different steps. The third has weights summing to -14 over a divisor of
  // -7, so a flat area of 50 becomes -700 / -7 = 100. The last reaches sums of 65536 x 9 x 255 =
  // 150405120, far past 16 bits, and gives 255 wherever a neighbour is above 0.
  struct Case { std::array<int32_t, 9> k; int32_t divisor; } cases[] = {
    {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
    {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
    {{-3, 7, 2, 9, -40, 11, 5, 1, -6}, -7},
    {{65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536}, 3},
  };
  for (const auto& c : cases) {
    TBitmap32 b, src;
    test::MakePhotoLike(b, 37, 23, 6);
    src.Assign(b);
    ApplyFilter(b, c.k, c.divisor);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          int64_t sum = 0;
          for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
              // Outside the picture the nearest edge pixel counts. The neighbours come from the
              // copy, because b already holds filtered values.
              const TColor32 p = src.Pixel(std::clamp(x + i - 1, 0, 36), std::clamp(y + j - 1, 0, 22));
              sum += int64_t(c.k[j * 3 + i]) * ((p >> (16 - 8 * ch)) & 0xFF);
            }
          const double q = double(sum) / c.divisor;
          // Rounds halves away from zero and then clamps: a sum of 40 over 16 is 2.5 and gives 3,
          // while a negative quotient ends at 0.
          const int want = int(std::clamp(std::floor(std::fabs(q) + 0.5) * (q < 0 ? -1 : 1), 0.0, 255.0));
          ASSERT_EQ(int((b.Pixel(x, y) >> (16 - 8 * ch)) & 0xFF), want) << c.divisor << " " << x << "," << y;
        }
  }
}

TEST(ImageOps, UnusableParametersRaiseBeforeTouchingAPixel) {
  TBitmap32 b, copy;
  test::MakePhotoLike(b, 16, 16, 1);
  copy.Assign(b);
  EXPECT_THROW(ApplyFilter(b, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0), EInvalidArgument);
  EXPECT_THROW(Wave(b, 5, 0, 0, false), EInvalidArgument);
  EXPECT_THROW(GammaCorrect(b, 0, true, true, true), EInvalidArgument);
  EXPECT_THROW(GammaCorrect(b, -2, true, true, true), EInvalidArgument);
  EXPECT_THROW(Lens(b, 0, 0, 8, 8, 0), EInvalidArgument);
  // One comparison after all the refused calls is enough, since a pixel changed by any of them
  // would still differ here.
  EXPECT_TRUE(test::SamePixels(b, copy));
  // Rectangles reaching outside the picture are clipped to it.
  Lens(b, -1000000, -5, 2000000, 2000000000, 2.5);
  // Adding two of these values of 1 << 30 makes 2147483648, one past the largest int32_t, so an
  // edge worked out from them needs a wider type.
  BumpMapping(b, 1 << 30, -(1 << 30), 1 << 30, 1 << 30, 1000, 0xFFFFFFFF);
  Wave(b, 2000000000, 1, 359, true);
  // These calls are only required to return and to leave the width as it was; their pixels are not
  // compared.
  EXPECT_EQ(b.Width(), 16);
}

}  // namespace
}  // namespace orv
