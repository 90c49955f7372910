/*
 * Checks stretched bitmap transfers through small pictures whose expected pixels can be worked out
 * by hand or taken from a second transfer. Tests of bounds fill the target with a sentinel colour
 * and then look for pixels that changed. Tests of sampling compare with source pixels, a flat
 * colour or a reference transfer made under simpler conditions. Source contents come from fixed
 * seeds, and the assertions ask for exact equality, with no tolerance for rounding.
 */
#include "platform/gfx/transfer.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "platform/gfx/fast_paths.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::FillRandom;
using test::SamePixels;

TEST(StretchTransfer, WritesOnlyInsideTheClip) {
  TBitmap32 src(7, 5);
  FillRandom(src, 1);
  const TColor32 sentinel = 0x12345678;
  const TRect dstRect{-3, 2, 18, 13};  // reaches over the left edge
  const TRect clip{1, 4, 9, 20};       // reaches below the bottom
  for (int f = dtpsfNeARest; f <= dtpsfMitchell; ++f) {
    TBitmap32 dst(12, 10);
    dst.Clear(sentinel);
    StretchTransferBitmap(dst, dstRect, clip, src, src.BoundsRect(), *CreateResampler(TdtpStretchFilter(f)), dmOpaque);
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) {
        // The clip, the target rectangle and the bitmap are intersected: columns 1 to 8 come from
        // the clip, and rows stop at 9 because the bitmap is 10 high, though the clip runs to 20.
        // Equality with inside also demands that the covered pixels did change, so no transferred
        // pixel may happen to equal the sentinel.
        const bool inside = x >= 1 && x < 9 && y >= 4 && y < 10;
        ASSERT_EQ(dst.Pixel(x, y) != sentinel, inside) << f << " at " << x << "," << y;
      }
  }
}

TEST(StretchTransfer, RandomRectanglesStayInsideTheirClip) {
  std::mt19937 rng(77);
  // Gives values from -span to 2 * span - 1, so for 11 from -11 to 21. Edges fall before, within
  // and beyond the bitmap, and a right edge may lie left of its left edge.
  auto coord = [&](int span) { return int32_t(rng() % uint32_t(3 * span)) - span; };
  TBitmap32 src(9, 7);
  FillRandom(src, 9);
  const TColor32 sentinel = 0x01020304;
  for (int round = 0; round < 300; ++round) {
    TBitmap32 dst(11, 8);
    dst.Clear(sentinel);
    // Braced initialisers are evaluated left to right and the mt19937 sequence is fixed by the
    // standard, so the round number in a failure message leads back to the same rectangles.
    const TRect d{coord(11), coord(8), coord(11), coord(8)};
    const TRect c{coord(11), coord(8), coord(11), coord(8)};
    const TRect s{coord(9), coord(7), coord(9), coord(7)};
    const auto r = CreateResampler(TdtpStretchFilter(round % 7));
    StretchTransferBitmap(dst, d, c, src, s, *r, round % 2 ? dmOpaque : dmBlend);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 11; ++x) {
        // For an inverted or empty rectangle this is false everywhere, so nothing may be written
        // then. Covered pixels are left unchecked, as an empty source rectangle or a blend can
        // rightly leave them alone.
        const bool inside = x >= d.Left && x < d.Right && y >= d.Top && y < d.Bottom && x >= c.Left && x < c.Right &&
                            y >= c.Top && y < c.Bottom;
        if (!inside) {
          ASSERT_EQ(dst.Pixel(x, y), sentinel) << round << " at " << x << "," << y;
        }
      }
  }
}

TEST(StretchTransfer, ClippingDoesNotMoveThePicture) {
  // A clipped transfer writes the same pixels as the whole one does there.
  TBitmap32 src(9, 6);
  FillRandom(src, 2);
  for (int f = dtpsfNeARest; f <= dtpsfMitchell; ++f) {
    const auto r = CreateResampler(TdtpStretchFilter(f));
    TBitmap32 whole(20, 17), part(20, 17);
    StretchTransferBitmap(whole, whole.BoundsRect(), whole.BoundsRect(), src, src.BoundsRect(), *r, dmOpaque);
    // The target rectangle stays the full 20 x 17 and only the clip shrinks. Scale and sampling
    // positions must come from the rectangles before clipping, or this part would show a shifted
    // or rescaled picture.
    StretchTransferBitmap(part, part.BoundsRect(), TRect{3, 5, 11, 9}, src, src.BoundsRect(), *r, dmOpaque);
    for (int y = 5; y < 9; ++y)
      for (int x = 3; x < 11; ++x) ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x, y)) << f << " at " << x << "," << y;
  }
}

TEST(StretchTransfer, SameSizeCopiesWhateverTheResampler) {
  TBitmap32 src(10, 8);
  FillRandom(src, 3);
  TBitmap32 dst(14, 12);
  // Both rectangles are 6 x 5, so the scale is 1 and target (2, 3) must equal source (4, 1)
  // exactly, even with a Lanczos kernel.
  StretchTransferBitmap(dst, TRect{2, 3, 8, 8}, dst.BoundsRect(), src, TRect{4, 1, 10, 6}, TKernelResampler(std::make_unique<TLanczosKernel>()), dmOpaque);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.Pixel(2 + x, 3 + y), src.Pixel(4 + x, 1 + y));
}

TEST(StretchTransfer, NearestRepeatsAndPicksPixelCentres) {
  TBitmap32 src(3, 2);
  FillRandom(src, 4);
  TBitmap32 big(6, 4);
  StretchTransferBitmap(big, big.BoundsRect(), big.BoundsRect(), src, src.BoundsRect(), TNearestResampler(), dmOpaque);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(big.Pixel(x, y), src.Pixel(x / 2, y / 2));
  TBitmap32 wide(9, 4), small(3, 1);
  FillRandom(wide, 5);
  StretchTransferBitmap(small, small.BoundsRect(), small.BoundsRect(), wide, wide.BoundsRect(), TNearestResampler(), dmOpaque);
  // Each target pixel spans 3 source columns and 4 rows. The centre of target x = 1 is 1.5 * 3 =
  // 4.5, hence column 4, and the row is 0.5 * 4 = 2.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(small.Pixel(x, 0), wide.Pixel(3 * x + 1, 2));
}

TEST(StretchTransfer, SourceRectBeyondTheSourceRepeatsItsEdge) {
  TBitmap32 src(4, 4);
  src.Clear(Color32(10, 20, 30));
  TBitmap32 dst(16, 16);
  for (int f = dtpsfNeARest; f <= dtpsfMitchell; ++f) {
    dst.Clear(0);
    // The rectangle reaches two pixels past the 4 x 4 source on each side. With a flat source,
    // reading anything but repeated edge pixels there would change the colour near the border.
    StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, TRect{-2, -2, 6, 6}, *CreateResampler(TdtpStretchFilter(f)), dmOpaque);
    for (int64_t i = 0; i < dst.PixelCount(); ++i) ASSERT_EQ(dst.Bits()[i], Color32(10, 20, 30)) << f;
  }
  dst.Clear(7);
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, TRect{5, 5, 9, 9}, TLinearResampler(), dmOpaque);
  EXPECT_EQ(dst.Pixel(3, 3), 7u);  // no overlap with the source: nothing drawn
}

TEST(StretchTransfer, RectanglesSpanningTheIntegerRangeAreSafe) {
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  TBitmap32 src(4, 4);
  src.Clear(Color32(9, 8, 7));
  for (int f = dtpsfNeARest; f <= dtpsfMitchell; ++f) {
    const auto r = CreateResampler(TdtpStretchFilter(f));
    TBitmap32 dst(8, 8);
    // hi - lo is 4294967295, which does not fit int32_t, so widths and scales have to be computed
    // in a wider type.
    StretchTransferBitmap(dst, TRect{lo, lo, hi, hi}, dst.BoundsRect(), src, src.BoundsRect(), *r, dmOpaque);
    EXPECT_EQ(dst.Pixel(3, 3), Color32(9, 8, 7)) << f;
    dst.Clear(0);
    StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, TRect{lo, lo, hi, hi}, *r, dmOpaque);
    // Target column 5 starts near source x = 2^29, far right of the four real columns, so the
    // colour can only come from the repeated edge.
    EXPECT_EQ(dst.Pixel(5, 2), Color32(9, 8, 7)) << f;
  }
}

TEST(StretchTransfer, CombineOps) {
  TBitmap32 src(2, 2);
  src.Clear(Color32(255, 0, 0, 255));
  src.SetMasterAlpha(128);
  TBitmap32 dst(4, 4);
  const TColor32 ground = Color32(0, 0, 255);

  dst.Clear(ground);
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(), TLinearResampler(), dmOpaque);
  EXPECT_EQ(dst.Pixel(1, 1), Color32(255, 0, 0, 255));  // copied, master alpha ignored

  dst.Clear(ground);
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(), TLinearResampler(), dmBlend);
  EXPECT_EQ(dst.Pixel(1, 1), BlendColor32Ex(Color32(255, 0, 0, 255), ground, 128));

  src.SetCombineMode(cmMerge);
  TBitmap32 clear(4, 4);
  StretchTransferBitmap(clear, clear.BoundsRect(), clear.BoundsRect(), src, src.BoundsRect(), TLinearResampler(), dmBlend);
  EXPECT_EQ(clear.Pixel(2, 2), MergeColor32Ex(Color32(255, 0, 0, 255), 0, 128));

  int calls = 0;
  dst.Clear(ground);
  // The 3 x 2 clip makes six calls, one per written pixel. The callback receives the master alpha
  // as m and changes the target through b; XOR gives a result unlike either input, so a plain copy
  // would fail.
  StretchTransferBitmap(dst, dst.BoundsRect(), TRect{0, 0, 3, 2}, src, src.BoundsRect(), TNearestResampler(), dmCustom,
                        [&](TColor32 f, TColor32& b, uint32_t m) {
                          ++calls;
                          EXPECT_EQ(m, 128u);
                          b = f ^ b;
                        });
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(255, 0, 0, 255) ^ ground);
  EXPECT_EQ(dst.Pixel(3, 3), ground);

  dst.Clear(ground);  // custom without a callback: nothing to do
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(), TNearestResampler(), dmCustom);
  EXPECT_EQ(dst.Pixel(1, 1), ground);
}

TEST(StretchTransfer, EmptyInputsDrawNothing) {
  TBitmap32 src(4, 4), empty;
  src.Clear(clWhite32);
  TBitmap32 dst(8, 8);
  const TLinearResampler r;
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), empty, TRect{0, 0, 4, 4}, r, dmOpaque);
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, TRect{2, 2, 2, 4}, r, dmOpaque);
  // The right edge 3 lies left of the left edge 5: an inverted rectangle counts as empty and is
  // not mirrored.
  StretchTransferBitmap(dst, TRect{5, 5, 3, 8}, dst.BoundsRect(), src, src.BoundsRect(), r, dmOpaque);
  StretchTransferBitmap(dst, dst.BoundsRect(), TRect{9, 0, 20, 8}, src, src.BoundsRect(), r, dmOpaque);
  StretchTransferBitmap(empty, TRect{0, 0, 8, 8}, TRect{0, 0, 8, 8}, src, src.BoundsRect(), r, dmOpaque);
  for (int64_t i = 0; i < dst.PixelCount(); ++i) ASSERT_EQ(dst.Bits()[i], 0u);
}

TEST(StretchTransfer, OntoItselfReadsTheOriginal) {
  TBitmap32 b(16, 16), expected(16, 16);
  FillRandom(b, 8);
  expected.Assign(b);
  TBitmap32 original;
  original.Assign(b);
  // The rectangles overlap and the picture grows from 10 to 14 pixels. Target column 5 takes
  // source column 2, while target column 9 still needs the old column 5, so writing in place
  // without a copy would read changed pixels.
  const TRect from{0, 0, 10, 10}, to{2, 2, 16, 16};
  StretchTransferBitmap(expected, to, expected.BoundsRect(), original, from, TNearestResampler(), dmOpaque);
  StretchTransferBitmap(b, to, b.BoundsRect(), b, from, TNearestResampler(), dmOpaque);
  EXPECT_TRUE(SamePixels(b, expected));
}

TEST(StretchTransfer, WithDstResamplerUsesTheTargetsOwn) {
  TBitmap32 src(5, 3);
  FillRandom(src, 6);
  TBitmap32 expected(13, 11), got(13, 11);
  StretchTransferBitmap(expected, expected.BoundsRect(), expected.BoundsRect(), src, src.BoundsRect(), TLinearResampler(), dmOpaque);
  got.SetResampler(std::make_unique<TLinearResampler>());
  const TNearestResampler ignored;
  // The passed resampler is nearest while the target holds a linear one, so using the wrong one
  // would show against the linear reference.
  StretchTransferWithDstResampler(got, got.BoundsRect(), got.BoundsRect(), src, src.BoundsRect(), &ignored, dmOpaque);
  EXPECT_TRUE(SamePixels(expected, got));
}

TEST(StretchTransfer, VectorLoopsMatchThePlainOnes) {
  struct Case { int sw, sh; TRect dst; TRect clip; } cases[] = {
    {37, 23, {0, 0, 15, 9}, {0, 0, 15, 9}},      // reduce
    {11, 7, {-2, 1, 40, 30}, {0, 0, 33, 21}},    // enlarge, clipped
    {64, 5, {0, 0, 21, 17}, {2, 3, 19, 16}},     // reduce one way, enlarge the other
    {300, 200, {0, 0, 7, 5}, {0, 0, 7, 5}},      // wide kernels (many taps)
    {3, 2, {0, 0, 9, 9}, {0, 0, 9, 9}},          // fewer source pixels than taps
  };
  for (const auto& c : cases)
    for (int f = dtpsfDraft; f <= dtpsfMitchell; ++f) {
      TBitmap32 src(c.sw, c.sh);
      FillRandom(src, uint32_t(c.sw * 31 + f));
      const auto r = CreateResampler(TdtpStretchFilter(f));
      TBitmap32 fast(33, 30), plain(33, 30);
      StretchTransferBitmap(fast, c.dst, c.clip, src, src.BoundsRect(), *r, dmOpaque);
      {
        // Holds the vector loops off only within this block, so that the fast transfer of the next
        // case runs with them again.
        const TFastPathScope plainLoops(fpVectorLoops, false);
        StretchTransferBitmap(plain, c.dst, c.clip, src, src.BoundsRect(), *r, dmOpaque);
      }
      EXPECT_TRUE(SamePixels(fast, plain)) << r->ClassName() << " from " << c.sw << "x" << c.sh;
    }
}

}  // namespace
}  // namespace orv
