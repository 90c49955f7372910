#include "platform/imaging/sharpen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/row_workers.h"
#include "tests/imaging/vector_loops.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::SamePixels;

// The definition as a plain 3 x 3 convolution, for opaque pictures.
void ConvolveReference(TBitmap32& b, int n, int i) {
  TBitmap32 src;
  src.Assign(b);
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int acc[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const bool centre = dx == 0 && dy == 0;
          if (n == 4 && dx != 0 && dy != 0) continue;
          const TColor32 p = src.Pixel(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1));
          const int weight = centre ? 100 + n * i : -i;
          acc[0] += weight * RedComponent(p);
          acc[1] += weight * GreenComponent(p);
          acc[2] += weight * BlueComponent(p);
        }
      uint8_t v[3];
      for (int k = 0; k < 3; ++k) v[k] = uint8_t(acc[k] <= 0 ? 0 : std::min(255, (acc[k] + 50) / 100));
      b.SetPixel(x, y, Color32(v[0], v[1], v[2], AlphaComponent(src.Pixel(x, y))));
    }
}

TEST(Sharpen, MatchesThePlainConvolutionAtAnyWorkerCount) {
  for (int n : {4, 8})
    for (int i : {1, 15, 100, 1000}) {
      TBitmap32 ref;
      test::MakePhotoLike(ref, 67, 41, 3);
      TBitmap32 fast;
      fast.Assign(ref);
      ConvolveReference(ref, n, i);
      for (int workers : {1, 8}) {
        TRowWorkerCountScope scope(workers);
        TBitmap32 b;
        b.Assign(fast);
        Sharpen(b, n, i);
        EXPECT_TRUE(SamePixels(b, ref)) << n << " " << i << " " << workers;
      }
    }
}

TEST(Sharpen, NeutralCasesChangeNothing) {
  TBitmap32 random(31, 17), copy;
  test::FillRandomMixed(random, 5);
  copy.Assign(random);
  Sharpen(random, 8, 0);
  Sharpen(random, 8, -20);
  EXPECT_TRUE(SamePixels(random, copy));

  TBitmap32 flat(12, 9);
  flat.Clear(Color32(90, 140, 200, 180));
  copy.Assign(flat);
  Sharpen(flat, 8, 300);
  EXPECT_TRUE(SamePixels(flat, copy));

  TBitmap32 empty;
  Sharpen(empty, 8, 50);
  EXPECT_TRUE(empty.Empty());
}

TEST(Sharpen, KeepsAlphaAndLeavesTransparentPixelsAndTheirNeighboursAlone) {
  TBitmap32 b(20, 10), copy;
  test::FillRandomMixed(b, 9);
  copy.Assign(b);
  Sharpen(b, 8, 200);
  for (int64_t k = 0; k < b.PixelCount(); ++k) {
    ASSERT_EQ(AlphaComponent(b.Bits()[k]), AlphaComponent(copy.Bits()[k])) << k;
    if (AlphaComponent(copy.Bits()[k]) == 0) {
      ASSERT_EQ(b.Bits()[k], copy.Bits()[k]) << k;
    }
  }

  // A flat grey disc on transparent black: the black under the transparent pixels must
  // not brighten the disc's rim.
  TBitmap32 disc(9, 9);
  disc.Clear(0);
  disc.FillRect(TRect{2, 2, 7, 7}, Color32(120, 120, 120));
  Sharpen(disc, 8, 500);
  for (int y = 2; y < 7; ++y)
    for (int x = 2; x < 7; ++x) ASSERT_EQ(disc.Pixel(x, y), Color32(120, 120, 120)) << x << "," << y;
}

TEST(Sharpen, StepEdgeGainsContrastOnBothSides) {
  TBitmap32 b(10, 3);
  b.FillRect(TRect{0, 0, 5, 3}, Color32(100, 100, 100));
  b.FillRect(TRect{5, 0, 10, 3}, Color32(150, 150, 150));
  Sharpen(b, 4, 50);
  // 100 x 3 - 0.5 x (100 x 3 + 150) = 75; 150 x 3 - 0.5 x (150 x 3 + 100) = 175.
  EXPECT_EQ(b.Pixel(4, 1), Color32(75, 75, 75));
  EXPECT_EQ(b.Pixel(5, 1), Color32(175, 175, 175));
  EXPECT_EQ(b.Pixel(0, 1), Color32(100, 100, 100));
  EXPECT_EQ(b.Pixel(9, 1), Color32(150, 150, 150));
}

using test::lpBest;
using test::lpPlain;
using test::lpSse2;

// The pixels of the picture sharpened with the loops chosen.
std::vector<TColor32> Sharpened(const TBitmap32& picture, int n, int i, test::TLoops loops) {
  const test::TLoopsScope scope(loops);
  TBitmap32 b;
  b.Assign(picture);
  Sharpen(b, n, i);
  return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
}

// The sharpen in bands and vector lanes (AVX2 where the processor has it, and SSE2
// forced) against the plain loop over a copy of the picture, byte for byte.
TEST(SharpenLanes, MatchThePlainLoop) {
  // Opaque, with clear pixels, and black and white in a checkerboard, whose neighbour
  // sums reach both ends of the accumulator; 70 rows make three bands.
  TBitmap32 photo, mixed, board(37, 70);
  test::MakePhotoLike(photo, 71, 70, 4);
  mixed.SetSize(71, 70), test::FillRandomMixed(mixed, 8);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 37; ++x) board.SetPixel(x, y, (x + y) % 2 ? clWhite32 : clBlack32);
  for (const TBitmap32* picture : {&photo, &mixed, &board})
    for (int n : {4, 8})
      for (int i : {0, 1, 15, 500, 1000}) {
        const auto plain = Sharpened(*picture, n, i, lpPlain);
        EXPECT_EQ(Sharpened(*picture, n, i, lpSse2), plain) << "SSE2, " << n << " " << i;
        EXPECT_EQ(Sharpened(*picture, n, i, lpBest), plain) << "AVX2, " << n << " " << i;
      }
  // Every intensity, over a strip that holds the extremes, random pixels and clear ones.
  TBitmap32 strip(29, 4);
  test::FillRandomMixed(strip, 21);
  for (int x = 0; x < 29; x += 2) strip.SetPixel(x, 1, clWhite32), strip.SetPixel(x + 1, 1, clBlack32);
  for (int n : {4, 8})
    for (int i = 0; i <= 1000; ++i) {
      const auto plain = Sharpened(strip, n, i, lpPlain);
      ASSERT_EQ(Sharpened(strip, n, i, lpSse2), plain) << "SSE2, " << n << " " << i;
      ASSERT_EQ(Sharpened(strip, n, i, lpBest), plain) << "AVX2, " << n << " " << i;
    }
  // One row, one column, one pixel, fewer pixels than a step, and a band on each of many workers.
  for (auto [w, h] : {std::pair{1, 1}, {1, 40}, {40, 1}, {3, 2}, {9, 300}, {300, 33}}) {
    TBitmap32 b(w, h);
    test::FillRandomMixed(b, uint32_t(w * 7 + h));
    const TRowWorkerCountScope workers(8);
    EXPECT_EQ(Sharpened(b, 8, 300, lpBest), Sharpened(b, 8, 300, lpPlain)) << w << "x" << h;
    EXPECT_EQ(Sharpened(b, 4, 300, lpSse2), Sharpened(b, 4, 300, lpPlain)) << w << "x" << h;
  }
}

}  // namespace
}  // namespace orv
