/*
 * Checks the small helpers for points, rectangles, colours, bitmap settings and temporary files
 * against values worked out by hand. Most tests run literals or a table of cases through a helper
 * and compare the result exactly, or within a small tolerance where floats are computed. The tests
 * share no state, but within one test the order can matter: the union checks reuse one output
 * rectangle, and the resampler checks build on what the bitmap already has installed.
 */
#include "engine/raster/graphics.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/resampler.h"

namespace orv {

TEST(GraphicsPoints, RoundingAndFixedPoint) {
  EXPECT_EQ(RoundFloatPoint(MakeFloatPoint(2.5f, -1.5f)), (TPoint{2, -2}));  // halves to even
  EXPECT_EQ(RoundFloatPoint(MakeFloatPoint(0.49f, 3.51f)), (TPoint{0, 4}));
  EXPECT_EQ(MakeFixedPoint(1.5f, -0.25f), (TFixedPoint{0x18000, -0x4000}));
  EXPECT_EQ(FloatToFixedPoint(MakeFloatPoint(1.0f / 131072, 3.0f / 131072)), (TFixedPoint{0, 2}));  // 0.5 and 1.5 units
  EXPECT_EQ(FixedMul(3 * FixedOne, FixedHalf), 0x18000);
  // 65536 / 3 is 21845.33, and the fraction is dropped to give 21845, which is 0x5555.
  EXPECT_EQ(FixedDiv(FixedOne, 3 * FixedOne), 0x5555);
  // 32767 times 2 is 65534, past the 16.16 range, so the kept low 32 bits read as -2.0: the
  // product wraps and does not stop at the maximum.
  EXPECT_EQ(FixedMul(0x7FFF0000, 0x20000), int32_t(0xFFFE0000));  // the 64-bit product, then truncated
}

TEST(GraphicsRects, OffsetInflateIntersectUnion) {
  TRect r{1, 2, 3, 4};
  OffsetIntRect(r, 10, -2);
  EXPECT_EQ(r, (TRect{11, 0, 13, 2}));
  TFloatRect f = MakeFloatRect(0, 0, 2, 2);
  OffsetFloatRect(f, 0.5f, 1);
  InflateFloatRect(f, 1, 0.5f);
  // The offset gives {0.5, 1, 2.5, 3}; inflating then moves each side outward by the full amount,
  // so the width grows by 2 and the height by 1.
  EXPECT_EQ(f, MakeFloatRect(-0.5f, 0.5f, 3.5f, 3.5f));
  EXPECT_EQ(FloatRectFromIntRect(TRect{-1, 2, 3, 4}), MakeFloatRect(-1, 2, 3, 4));

  struct Case { TRect a, b, overlap; bool any; } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, true},  // touching edges: no area, still true
      {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}, false},
      {{0, 0, 10, 10}, {5, 2, 5, 8}, {5, 2, 5, 8}, true},  // an empty B lying inside
      {{10, 10, 0, 0}, {0, 0, 20, 20}, {0, 0, 0, 0}, false},  // an inverted A
  };
  for (const auto& c : cases) {
    // Filled with nines so that a miss has to write zeros: leaving the output untouched would fail
    // the cases that return false.
    TRect out{9, 9, 9, 9};
    EXPECT_EQ(IntersectIntRect(out, c.a, c.b), c.any);
    EXPECT_EQ(out, c.overlap);
    TFloatRect fo;
    EXPECT_EQ(IntersectFloatRect(fo, FloatRectFromIntRect(c.a), FloatRectFromIntRect(c.b)), c.any);
    EXPECT_EQ(fo, FloatRectFromIntRect(c.overlap));
  }

  TRect u;
  // The union is the bounding box, so it also takes in the gap between x = 2 and x = 5.
  EXPECT_TRUE(UnionIntRect(u, TRect{0, 0, 2, 2}, TRect{5, -1, 6, 1}));
  EXPECT_EQ(u, (TRect{0, -1, 6, 2}));
  EXPECT_TRUE(UnionIntRect(u, TRect{0, 0, 2, 2}, TRect{5, 5, 5, 9}));  // an empty B adds nothing
  EXPECT_EQ(u, (TRect{0, 0, 2, 2}));
  // Both inputs are empty, one with no area and one inverted. The output still holds the previous
  // union here, so the next check proves it is reset.
  EXPECT_FALSE(UnionIntRect(u, TRect{3, 3, 3, 3}, TRect{7, 7, 6, 8}));
  EXPECT_EQ(u, TRect{});
}

TEST(GraphicsColours, WindowColoursAndAlpha) {
  EXPECT_EQ(WinColorToColor32(clRed), 0xFFFF0000u);
  // Window colours keep red in the lowest byte: 0x336699 is blue 33, green 66, red 99, so red and
  // blue swap places and the alpha becomes FF.
  EXPECT_EQ(WinColorToColor32(0x00336699), 0xFF996633u);
  EXPECT_EQ(WinColorToColor32(clWindow), 0xFFFFFFFFu);  // a system colour of the light scheme
  EXPECT_EQ(WinColorToColor32(clWindowText), 0xFF000000u);
  EXPECT_EQ(Color32ToWinColor(0x80996633), 0x00336699);
  EXPECT_EQ(RGBAToColor32(1, 2, 3, 4), 0x04010203u);
  // Alpha outside 0 to 255 is clamped, not wrapped: 300 becomes 255, where its low byte alone
  // would give 44.
  EXPECT_EQ(SetColorAlpha(0x12345678, 300), 0xFF345678u);
  EXPECT_EQ(SetColorAlpha(0x12345678, -1), 0x00345678u);
  EXPECT_EQ(SetColorAlpha(0x12345678, 128), 0x80345678u);
  EXPECT_EQ(AlphaOf(0x80345678), 0x80);
  EXPECT_EQ(BlueOf(0x80345678), 0x78);
  // The divisor is the first argument: 370 less one whole 360 leaves 10.
  EXPECT_DOUBLE_EQ(FloatMod(360, 370), 10);
  EXPECT_DOUBLE_EQ(FloatMod(360, -30), -30);  // truncating toward zero keeps the sign
  EXPECT_DOUBLE_EQ(FloatMod(360, 360), 0);
}

TEST(GraphicsColours, HueSaturationValue) {
  // Hue is in degrees here. The last case has red 128, green 64 and blue 32: saturation is (128 -
  // 32) / 128 = 0.75 and hue is 60 * (64 - 32) / 96 = 20. Its zero alpha plays no part.
  struct Case { TColor32 c; float h, s, v; } cases[] = {
      {0xFFFF0000, 0, 1, 1},           // red
      {0xFF0000FF, 240, 1, 1},         // blue
      {0xFF00FF00, 120, 1, 1},         // green
      {0xFF808080, 0, 0, 128 / 255.f}, // grey
      {0xFFFFFF00, 60, 1, 1},          // yellow: red and green the maximum, blue the minimum
      {0xFFFF00FF, 300, 1, 1},         // magenta: green the minimum
      {0x00804020, 20, 0.75f, 128 / 255.f},
  };
  for (const auto& c : cases) {
    float h, s, v;
    Color32ToHSV(c.c, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-4) << std::hex << c.c;
    EXPECT_NEAR(s, c.s, 1e-6) << std::hex << c.c;
    EXPECT_NEAR(v, c.v, 1e-6) << std::hex << c.c;
  }
  EXPECT_EQ(WinColorToHue(255), 0.0f);  // the window colour pure red
  EXPECT_NEAR(WinColorToHue(clBlue), 240.0f, 1e-4);
  EXPECT_EQ(WinColorToHue(clGray), 0.0f);
}

TEST(GraphicsColours, HueSaturationLightnessAndBack) {
  // Hue is a fraction of a full turn here, unlike the degrees of the HSV test: magenta's 300
  // degrees are 5/6.
  struct Case { TColor32 c; float h, s, l; } cases[] = {
      {0xFFFF0000, 0, 1, 0.5f},
      {0xFF0000FF, 2 / 3.f, 1, 0.5f},
      {0xFF808080, 0, 0, 128 / 255.f},
      {0xFFFFFFFF, 0, 0, 1},
      {0xFF000000, 0, 0, 0},
      {0xFFFF00FF, 5 / 6.f, 1, 0.5f},
  };
  for (const auto& c : cases) {
    float h, s, l;
    Color32ToHSL(c.c, h, s, l);
    EXPECT_NEAR(h, c.h, 1e-6) << std::hex << c.c;
    EXPECT_NEAR(s, c.s, 1e-6) << std::hex << c.c;
    EXPECT_NEAR(l, c.l, 1e-6) << std::hex << c.c;
    EXPECT_EQ(HSLToColor32(c.h, c.s, c.l), c.c) << std::hex << c.c;
  }
  // Every colour of a coarse grid survives the round trip, and the result is opaque.
  for (uint32_t r = 0; r < 256; r += 15)
    for (uint32_t g = 0; g < 256; g += 17)
      for (uint32_t b = 0; b < 256; b += 51) {
        // The alpha of 0x40 is there to be lost: HSL carries none, so the way back must set it to
        // FF.
        const TColor32 c = 0x40000000 | r << 16 | g << 8 | b;
        float h, s, l;
        Color32ToHSL(c, h, s, l);
        ASSERT_EQ(HSLToColor32(h, s, l), c | 0xFF000000) << std::hex << c;
      }
}

TEST(GraphicsBitmap, DrawCombineAndResamplerQuality) {
  TBitmap32 b(2, 2);
  SetBitmapDrawMode(b, dmBlend);
  SetBitmapCombineMode(b, cmMerge);
  EXPECT_EQ(b.DrawMode(), dmBlend);
  EXPECT_EQ(b.CombineMode(), cmMerge);

  SetResamplerQuality(b, 0);
  // The cast gives null for any other resampler class, so the assertion below must come before the
  // kernel is used.
  const auto* kernel = dynamic_cast<const TKernelResampler*>(&b.Resampler());
  ASSERT_NE(kernel, nullptr);
  EXPECT_STREQ(kernel->Kernel().ClassName(), "TLanczosKernel");
  EXPECT_EQ(kernel->KernelMode(), kmDynamic);
  SetResamplerQuality(b, 0);  // already there: the same object stays
  EXPECT_EQ(&b.Resampler(), kernel);

  struct Case { int quality; const char* name; } cases[] = {
      {1, "TLinearResampler"}, {2, "TDraftResampler"}, {3, "TNearestResampler"}};
  for (const auto& c : cases) {
    SetResamplerQuality(b, c.quality);
    const TCustomResampler* installed = &b.Resampler();
    EXPECT_STREQ(installed->ClassName(), c.name);
    SetResamplerQuality(b, c.quality);
    // Comparing addresses shows that asking for the same quality again does not replace the
    // resampler.
    EXPECT_EQ(&b.Resampler(), installed) << c.name;
  }
  // The nearest resampler expected below is the one left by the last case of the loop.
  SetResamplerQuality(b, 7);  // no such quality: unchanged
  EXPECT_STREQ(b.Resampler().ClassName(), "TNearestResampler");

  // A kernel resampler with another kernel is replaced by the Lanczos one.
  b.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TLinearKernel>()));
  // The resampler's class already fits quality 0, so only a look at its kernel can tell that it
  // must be replaced.
  SetResamplerQuality(b, 0);
  EXPECT_STREQ(dynamic_cast<const TKernelResampler&>(b.Resampler()).Kernel().ClassName(), "TLanczosKernel");
}

TEST(GraphicsFiles, TempImageFilesAreNewAndUnique) {
  const std::string a = GetTempImageFileName(), b = GetTempImageFileName();
  EXPECT_NE(a, b);
  for (const auto& name : {a, b}) {
    const std::filesystem::path p(name);
    EXPECT_TRUE(std::filesystem::is_regular_file(p)) << name;
    EXPECT_EQ(std::filesystem::file_size(p), 0u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(p.filename().string().rfind("~TMP", 0), 0u) << name;
    // Asking for a name also creates the empty file, so the caller has to delete it.
    std::filesystem::remove(p);
  }
}

}  // namespace orv
