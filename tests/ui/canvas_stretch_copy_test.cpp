#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/gfx/resampler.h"
#include "platform/gfx/transfer.h"
#include "platform/ui/canvas.h"

namespace orv {
namespace {

uint8_t Red(TColor32 c) { return uint8_t(c >> 16); }

TEST(CanvasStretchCopy, SameSizeCopiesPixelsAsTheyAreTopDown) {
  TBitmap32 src(3, 2);
  src.SetPixel(0, 0, 0xFFFF0000);
  src.SetPixel(2, 0, 0x00123456);  // transparent: copied, not blended
  src.SetPixel(1, 1, 0x80FFFFFF);
  src.SetDrawMode(dmBlend);        // the source's own mode does not apply
  TBitmap32 b(5, 4);
  b.Clear(0xFF000000);
  TCanvas c(b);
  c.StretchCopy({1, 1, 4, 3}, src);
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);  // row 0 of the source is the top row
  EXPECT_EQ(b.Pixel(3, 1), 0x00123456u);
  EXPECT_EQ(b.Pixel(2, 2), 0x80FFFFFFu);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(4, 3), 0xFF000000u);
}

TEST(CanvasStretchCopy, ReducingAveragesEverySourcePixel) {
  // Single-pixel lines on a coarse grid: nearest sampling would drop or keep them
  // whole; an area mean leaves every output pixel grey.
  TBitmap32 src(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) src.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  TBitmap32 b(2, 2);
  TCanvas c(b);
  c.StretchCopy({0, 0, 2, 2}, src);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) {
      EXPECT_NEAR(Red(b.Pixel(x, y)), 128, 12) << x << "," << y;
      EXPECT_EQ(b.Pixel(x, y) >> 24, 0xFFu);
    }
}

TEST(CanvasStretchCopy, EnlargingInterpolates) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, 0xFF000000);
  src.SetPixel(1, 0, 0xFFFF0000);
  TBitmap32 b(8, 1);
  TCanvas c(b);
  c.StretchCopy({0, 0, 8, 1}, src);
  // Rising from black to red with values in between, not two blocks.
  int between = 0;
  for (int32_t x = 1; x < 8; ++x) {
    EXPECT_GE(Red(b.Pixel(x, 0)), Red(b.Pixel(x - 1, 0))) << x;
    between += Red(b.Pixel(x, 0)) > 10 && Red(b.Pixel(x, 0)) < 245;
  }
  EXPECT_GE(between, 2);
  EXPECT_EQ(Red(b.Pixel(0, 0)), 0);
  EXPECT_EQ(Red(b.Pixel(7, 0)), 255);
}

TEST(CanvasStretchCopy, WritesOnlyInsideTheClip) {
  TBitmap32 src(4, 4);
  src.Clear(0xFF00FF00);
  TBitmap32 b(10, 10);
  b.Clear(0xFF000000);
  TCanvas c(b);
  c.SetClipRect({2, 2, 5, 5});
  c.StretchCopy({-10, -10, 20, 20}, src);  // reaching past the surface on every side
  int green = 0;
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
      EXPECT_EQ(b.Pixel(x, y), inside ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
      green += inside;
    }
  EXPECT_EQ(green, 9);
  // Nothing for an empty source or destination.
  const std::vector<TColor32> before(b.Bits(), b.Bits() + b.PixelCount());
  c.ResetClipRect();
  TBitmap32 empty;
  c.StretchCopy({0, 0, 10, 10}, empty);
  c.StretchCopy({3, 3, 3, 9}, src);
  EXPECT_EQ(std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount()), before);
}

TEST(CanvasStretchCopy, SameSizeMatchesTheStretchTransfer) {
  // The one-to-one copy against the general transfer it stands in for, with the place
  // and the clip reaching past the surface.
  std::mt19937 rng(9);
  auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  for (int round = 0; round < 100; ++round) {
    TBitmap32 src(pick(1, 30), pick(1, 20));
    for (int64_t i = 0; i < src.PixelCount(); ++i) src.Bits()[i] = rng();
    TBitmap32 fast(25, 18), plain(25, 18);
    for (int64_t i = 0; i < fast.PixelCount(); ++i) fast.Bits()[i] = rng();
    plain.Assign(fast);
    const int32_t l = pick(-35, 30), t = pick(-25, 20);
    const TRect dest{l, t, l + src.Width(), t + src.Height()};
    const TRect clip{pick(-5, 20), pick(-5, 15), pick(0, 30), pick(0, 25)};
    TCanvas c(fast);
    c.SetClipRect(clip);
    c.StretchCopy(dest, src);
    const TRect& k = c.ClipRect();
    const TRect both{std::max(dest.Left, k.Left), std::max(dest.Top, k.Top), std::min(dest.Right, k.Right),
                     std::min(dest.Bottom, k.Bottom)};
    if (both.IsEmpty()) continue;
    StretchTransferBitmap(plain, dest, both, src, src.BoundsRect(), TLinearResampler(),
                          dmOpaque);
    ASSERT_EQ(std::vector<TColor32>(fast.Bits(), fast.Bits() + fast.PixelCount()),
              std::vector<TColor32>(plain.Bits(), plain.Bits() + plain.PixelCount()))
        << "round " << round;
  }
}

}  // namespace
}  // namespace orv
