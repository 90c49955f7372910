/*
 * Pins down the pixel arithmetic of compositing, alpha masks, turns and flips, box downsampling
 * and point distances. Small cases give results worked out by hand; larger random pictures are
 * compared with a plain reference loop written in the test. Routines run through
 * SameForAllWorkerCounts hand back their pixels, and the reference then starts from the same input
 * picture, so that input must stay unchanged. The downsampling reference takes its blocks from
 * DistributeSpans, which has its own test.
 */
#include "engine/raster/bitmap_utils.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/scratch_arena.h"
#include "platform/rtl/exception.h"
#include "tests/gfx/pixel_pass_kit.h"
#include "tests/support/pictures.h"

namespace orv {

namespace {

// Pictures with every kind of pixel the routines branch on: transparent, opaque,
// half transparent, greys.
using test::FillRandomMixed;
using test::BigH;
using test::BigW;
using test::MakeBitmap;
using test::PixelsOf;
using test::SameForAllWorkerCounts;

}  // namespace

// ------------------------------------------------------------------ compositing

TEST(MergeColorWithAlpha, WorkedCases) {
  // The effective alpha a is the pixel's alpha times the master alpha over 255, cut to a whole
  // number: 0x80 at master 128 gives 128 x 128 div 255 = 64, the 0x40 in the fifth case.
  struct Case { TColor32 f, b; int m; TColor32 expected; } cases[] = {
      {0xFFFF0000, 0xFF0000FF, 255, 0xFFFF0000},  // opaque F at full master alpha
      {0xFFFF0000, 0xFF0000FF, 0, 0xFF0000FF},    // ... at none
      {0x00FF0000, 0x8012345A, 255, 0x8012345A},  // transparent F gives B
      {0x80FF0000, 0x00000000, 255, 0x80FF0000},  // transparent B takes F as it is
      {0x80FF0000, 0x00ABCDEF, 128, 0x40FF0000},  // ... with its alpha scaled by M
      {0xFFFF0000, 0xFF0000FF, 128, 0xFF7F007F},  // a = 128 over opaque: g = 257
      {0x0100FF00, 0xFF000000, 255, 0xFF000000},  // a = 1 hardly shows: ((1 x 255) >> 8) = 0
      {0xFE00FF00, 0xFF000000, 255, 0xFF00FD00},  // a = 254: 254 x 255 >> 8 = 253
      {0x80FFFFFF, 0x80000000, 255, 0xC0A9A9A9},  // ra = 128 + 128 - 64; 127 x (65536 div 192) div 256
  };
  for (const auto& c : cases)
    EXPECT_EQ(MergeColorWithAlpha(c.f, c.b, c.m), c.expected)
        << std::hex << c.f << " over " << c.b << " m " << std::dec << c.m;
}

// Over the whole grid of the alphas that matter, the 8-bit fixed point stays within a few
// units of F over B in exact arithmetic, and its alpha follows the Porter-Duff rule.
TEST(MergeColorWithAlpha, GridAgreesWithExactOver) {
  const int fAlphas[] = {0, 1, 128, 254, 255}, masters[] = {0, 128, 255}, bAlphas[] = {0, 128, 255};
  const TColor32 fRgb = 0x00E01030, bRgb = 0x002080F0;
  for (int fa : fAlphas)
    for (int m : masters)
      for (int ba : bAlphas) {
        const TColor32 f = fRgb | TColor32(fa) << 24, b = bRgb | TColor32(ba) << 24;
        const TColor32 r = MergeColorWithAlpha(f, b, m);
        SCOPED_TRACE(testing::Message() << "fa " << fa << " m " << m << " ba " << ba);
        // A translucent F at master 0 is not caught here although its a is 0 too. Over a
        // transparent B it then takes F's colour with alpha 0, not B's, so widening this condition
        // to a == 0 would expect the wrong pixel.
        if (fa == 0 || (fa == 255 && m == 0)) {
          EXPECT_EQ(r, b);
          continue;
        }
        const int a = m * fa / 255;
        if (a == 255 || ba == 0) {
          EXPECT_EQ(r, (f & 0x00FFFFFF) | TColor32(a) << 24);
          continue;
        }
        // Cannot be zero, since ba == 0 was dealt with above. With fa 128, m 255 and ba 128, a is
        // 128 and ra is 256 - 64.25 = 191.75; the lowest channel, 48 over 240, comes to about
        // 111.8.
        const double ra = a + ba - a * ba / 255.0;
        EXPECT_NEAR(double(r >> 24), ra, 1.0);
        for (int shift : {0, 8, 16}) {
          const double cf = (f >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
          const double exact = (cf * a + cb * ba * (1 - a / 255.0)) / ra;
          EXPECT_NEAR(double((r >> shift) & 0xFF), exact, 3.0) << "channel at bit " << shift;
        }
      }
}

TEST(BlendBitmapAt, ClipsAndMatchesPixelByPixelMerge) {
  TBitmap32 src(BigW, BigH), dstPicture(BigW + 20, BigH - 30);
  FillRandomMixed(src, 1);
  FillRandomMixed(dstPicture, 2);
  // Between them the offsets cross each edge: (-7, 11) loses 7 columns on the left and rows at the
  // bottom, (25, -40) loses 40 rows at the top and 5 columns on the right, the target being 20
  // wider than the source.
  for (TPoint at : {TPoint{-7, 11}, TPoint{25, -40}, TPoint{0, 0}, TPoint{500, 0}}) {
    const auto got = SameForAllWorkerCounts(dstPicture, [&](TBitmap32& d) { BlendBitmapAt(src, d, at.X, at.Y, 200); });
    TBitmap32 ref;
    ref.Assign(dstPicture);
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) {
        const int dx = x + at.X, dy = y + at.Y;
        if (dx >= 0 && dy >= 0 && dx < ref.Width() && dy < ref.Height())
          ref.SetPixel(dx, dy, MergeColorWithAlpha(src.Pixel(x, y), ref.Pixel(dx, dy), 200));
      }
    EXPECT_EQ(got, PixelsOf(ref)) << "at " << at.X << ", " << at.Y;
  }
}

TEST(BlendBitmapOver, SamePixelCountOnly) {
  // The first argument is both foreground and destination, so its pixels are saved before
  // blending. A 3 x 3 background has another pixel count and leaves it untouched.
  TBitmap32 fg(BigW, BigH), bg(BigH, BigW), small(3, 3);
  FillRandomMixed(fg, 3);
  FillRandomMixed(bg, 4);
  const auto before = PixelsOf(fg);
  BlendBitmapOver(fg, small, 255);
  EXPECT_EQ(PixelsOf(fg), before);
  // The same count in another shape pairs the pixels by index.
  const auto got = SameForAllWorkerCounts(fg, [&](TBitmap32& f) { BlendBitmapOver(f, bg, 77); });
  for (int64_t i = 0; i < fg.PixelCount(); ++i)
    ASSERT_EQ(got[size_t(i)], MergeColorWithAlpha(before[size_t(i)], bg.Bits()[i], 77)) << i;
}

TEST(ApplyAlphaMask, TakesAlphasBelow254) {
  TBitmap32 target, mask;
  MakeBitmap(target, 2, 2, {0xFF112233, 0x80445566, 0xFF778899, 0x10AABBCC});
  // Only the mask's alpha counts, not its colour. It replaces the target's alpha rather than
  // scaling it, so 0xFD lifts 0x10 to 0xFD, while 0xFE (254) leaves 0x80 as it was.
  MakeBitmap(mask, 2, 2, {0x00000000, 0xFE000000, 0x7FFFFFFF, 0xFD000000});
  int changes = 0;
  target.OnChange = [&](TBitmap32&) { ++changes; };
  ApplyAlphaMask(target, mask);
  EXPECT_EQ(PixelsOf(target), (std::vector<TColor32>{0x00112233, 0x80445566, 0x7F778899, 0xFDAABBCC}));
  EXPECT_EQ(changes, 1);
}

// A mask of another size would have been read and written by index past the target.
TEST(ApplyAlphaMask, MaskOfAnotherSizeRaises) {
  // The 2 x 8 mask has the same 16 pixels as the target and must still raise: width and height
  // have to match, unlike in BlendBitmapOver.
  TBitmap32 target(4, 4), bigger(5, 4), sameCount(2, 8);
  target.Clear(0xFFFFFFFF);
  EXPECT_THROW(ApplyAlphaMask(target, bigger), EInvalidArgument);
  EXPECT_THROW(ApplyAlphaMask(target, sameCount), EInvalidArgument);
  EXPECT_EQ(target.Pixel(3, 3), 0xFFFFFFFFu);
}

// ------------------------------------------------------------------ geometry

TEST(Geometry, TurnsAndFlipsOfThreeByTwo) {
  // a b c
  // d e f
  const TColor32 a = 0xFF00000A, b = 0xFF00000B, c = 0xFF00000C, d = 0xFF00000D, e = 0xFF00000E, f = 0xFF00000F;
  struct Case { const char* name; void (*op)(TBitmap32&); int w, h; std::vector<TColor32> expected; } cases[] = {
      {"Rotate90CW", Rotate90CW, 2, 3, {d, a, e, b, f, c}},
      {"Rotate90CCW", Rotate90CCW, 2, 3, {c, f, b, e, a, d}},
      {"Rotate180", Rotate180, 3, 2, {f, e, d, c, b, a}},
      {"FlipHorizontal", FlipHorizontal, 3, 2, {c, b, a, f, e, d}},
      {"FlipVertical", FlipVertical, 3, 2, {d, e, f, a, b, c}},
  };
  for (const auto& k : cases) {
    TBitmap32 bm;
    MakeBitmap(bm, 3, 2, {a, b, c, d, e, f});
    k.op(bm);
    EXPECT_EQ(bm.Width(), k.w) << k.name;
    EXPECT_EQ(bm.Height(), k.h) << k.name;
    EXPECT_EQ(PixelsOf(bm), k.expected) << k.name;
  }
  TBitmap32 empty;
  Rotate90CW(empty);
  FlipVertical(empty);
  EXPECT_TRUE(empty.Empty());
}

TEST(Geometry, TurnsMatchTheirDefinitionWithAndWithoutVectors) {
  // Sizes with and without whole blocks of four and tiles of 32, a row and a column.
  const int sizes[][2] = {{BigW, BigH}, {64, 36}, {1, 9}, {9, 1}, {5, 3}};
  for (bool vector : {true, false}) {
    const TFastPathScope scope(fpVectorLoops, vector);
    for (const auto& size : sizes) {
      const int w = size[0], h = size[1];
      TBitmap32 picture(w, h);
      FillRandomMixed(picture, 6);
      const auto cw = SameForAllWorkerCounts(picture, [](TBitmap32& b) { Rotate90CW(b); });
      const auto ccw = SameForAllWorkerCounts(picture, [](TBitmap32& b) { Rotate90CCW(b); });
      const auto flipV = SameForAllWorkerCounts(picture, [](TBitmap32& b) { FlipVertical(b); });
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const TColor32 p = picture.Pixel(x, y);
          // A clockwise turn sends (x, y) to row x, column h - 1 - y of a picture h wide;
          // counter-clockwise it is row w - 1 - x, column y. In the 5 x 3 picture the bottom-left
          // pixel (0, 2) goes clockwise to index 0 x 3 + 0 = 0, the top left.
          ASSERT_EQ(cw[size_t(x) * h + (h - 1 - y)], p) << w << " x " << h << (vector ? "" : " plain");
          ASSERT_EQ(ccw[size_t(w - 1 - x) * h + y], p) << w << " x " << h << (vector ? "" : " plain");
          ASSERT_EQ(flipV[size_t(h - 1 - y) * w + x], p) << w << " x " << h << (vector ? "" : " plain");
        }
    }
  }
  // The turned picture keeps how it is drawn, and clips to its new bounds.
  TBitmap32 b(BigW, BigH);
  b.SetDrawMode(dmBlend);
  b.SetOuterColor(0x80112233);
  b.SetMasterAlpha(77);
  // Unlike the other settings, this one must not survive the turn: it refers to the old shape, and
  // the whole turned picture, BigH wide and BigW high, is expected instead.
  b.SetClipRect({3, 4, 10, 12});
  int changes = 0;
  b.OnChange = [&changes](TBitmap32&) { ++changes; };
  Rotate90CW(b);
  EXPECT_EQ(b.DrawMode(), dmBlend);
  EXPECT_EQ(b.OuterColor(), 0x80112233u);
  EXPECT_EQ(b.MasterAlpha(), 77u);
  EXPECT_EQ(b.ClipRect(), (TRect{0, 0, BigH, BigW}));
  EXPECT_GE(changes, 1);
  // A large picture is turned into a block of the scratch arena, which it then holds
  // and gives back when it goes; a loaded photo keeps a mapping of its own.
  const int64_t taken = ScratchArena().TakenBytes();
  {
    // Both bitmaps live in this inner block so that they are gone before the last check of
    // TakenBytes.
    TBitmap32 large(400, 300), photo;
    FillRandomMixed(large, 8);
    const TColor32 corner = large.Pixel(0, 0);
    // The three turns add up to one clockwise turn, which takes the top-left pixel to the top
    // right of a picture now 300 wide, hence (299, 0).
    Rotate90CW(large);
    Rotate90CCW(large);
    Rotate90CW(large);
    EXPECT_EQ(large.Pixel(299, 0), corner);
    EXPECT_GT(ScratchArena().TakenBytes(), taken);
    photo.SetMemoryMapped(true);
    photo.SetSize(4000, 600);
    ASSERT_TRUE(photo.IsMemoryMapped());
    Rotate90CW(photo);
    EXPECT_TRUE(photo.IsMemoryMapped());
  }
  EXPECT_EQ(ScratchArena().TakenBytes(), taken);
}

TEST(DistributeSpans, EvenSpreadOfTheLongerSpans) {
  // Span i starts at i x total div count and ends where the next begins: for 10 over 4 the starts
  // are 0, 2, 5 and 7. With fewer units than spans some sizes are 0, as in 3 over 4.
  struct Case { int total, count; std::vector<int32_t> starts, sizes; } cases[] = {
      {10, 4, {0, 2, 5, 7}, {2, 3, 2, 3}},
      {8, 4, {0, 2, 4, 6}, {2, 2, 2, 2}},
      {3, 4, {0, 0, 1, 2}, {0, 1, 1, 1}},
      {7, 1, {0}, {7}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> starts, sizes;
    DistributeSpans(c.total, c.count, starts, sizes);
    EXPECT_EQ(starts, c.starts) << c.total << "/" << c.count;
    EXPECT_EQ(sizes, c.sizes) << c.total << "/" << c.count;
  }
  std::vector<int32_t> s, z;
  EXPECT_THROW(DistributeSpans(10, 0, s, z), EInvalidArgument);
}

TEST(BoxDownsample, AveragesBlocksTruncating) {
  TBitmap32 src, dst(2, 2);
  // Each byte is averaged by itself, without weighting by alpha, so the fully transparent block
  // still yields a colour, 0xFE. In the last block (4 x 3 + 5) div 4 = 4.
  MakeBitmap(src, 4, 4,
             {0x04000001, 0x04000002, 0xFF000010, 0xFF000010,  //
              0x04000003, 0x04000003, 0xFF000010, 0xFF000011,  //
              0x00FF0000, 0x00FF0000, 0x01020304, 0x01020304,  //
              0x00FF0000, 0x00FE0000, 0x01020304, 0x01020305});
  BoxDownsample(dst, dst.BoundsRect(), src, src.BoundsRect());
  // (1 + 2 + 3 + 3) div 4 = 2; (0x10 x 3 + 0x11) div 4 = 0x10; (255 x 3 + 254) div 4 = 254
  EXPECT_EQ(PixelsOf(dst), (std::vector<TColor32>{0x04000002, 0xFF000010, 0x00FE0000, 0x01020304}));
}

TEST(BoxDownsample, SubRectanglesMatchPlainAveraging) {
  TBitmap32 src(BigW, BigH);
  FillRandomMixed(src, 9);
  // The target rectangle leaves a border inside the 70 x 50 picture. Since whole pictures are
  // compared, a write outside the rectangle would show as well.
  const TRect srcRect{5, 3, BigW - 2, BigH - 1}, dstRect{2, 1, 2 + 61, 1 + 47};
  TBitmap32 dstPicture(70, 50);
  FillRandomMixed(dstPicture, 10);
  const auto got =
      SameForAllWorkerCounts(dstPicture, [&](TBitmap32& d) { BoxDownsample(d, dstRect, src, srcRect); });
  std::vector<int32_t> cs, cz, rs, rz;
  DistributeSpans(srcRect.Width(), dstRect.Width(), cs, cz);
  DistributeSpans(srcRect.Height(), dstRect.Height(), rs, rz);
  TBitmap32 ref;
  ref.Assign(dstPicture);
  for (int j = 0; j < dstRect.Height(); ++j)
    for (int i = 0; i < dstRect.Width(); ++i) {
      TColor32 out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint64_t sum = 0;
        for (int y = 0; y < rz[j]; ++y)
          for (int x = 0; x < cz[i]; ++x) sum += (src.Pixel(srcRect.Left + cs[i] + x, srcRect.Top + rs[j] + y) >> shift) & 0xFF;
        // The divisor is the block's pixel count. It is never 0 here, because the source rectangle
        // is at least as large as the target both ways, so no span is empty.
        out |= TColor32(sum / (uint64_t(rz[j]) * cz[i])) << shift;
      }
      ref.SetPixel(dstRect.Left + i, dstRect.Top + j, out);
    }
  EXPECT_EQ(got, PixelsOf(ref));
}

TEST(BoxDownsample, RefusesRectanglesItCannotFill) {
  TBitmap32 src(4, 4), dst(4, 4);
  // Enlarging in one direction is enough to raise: 3 columns from 2, though the rows shrink from 4
  // to 3.
  EXPECT_THROW(BoxDownsample(dst, TRect{0, 0, 3, 3}, src, TRect{0, 0, 2, 4}), EInvalidArgument);  // enlarging
  EXPECT_THROW(BoxDownsample(dst, TRect{0, 0, 2, 2}, src, TRect{-1, 0, 4, 4}), EInvalidArgument);
  EXPECT_THROW(BoxDownsample(dst, TRect{3, 3, 5, 5}, src, TRect{0, 0, 4, 4}), EInvalidArgument);
  BoxDownsample(dst, TRect{1, 1, 1, 3}, src, TRect{0, 0, 4, 4});  // empty: nothing
}

// ------------------------------------------------------------------ distances

TEST(Distances, Values) {
  EXPECT_EQ(PointDistanceSq({1, 2}, {4, 6}), 25);
  // The difference of 2000000000 still fits 32 bits, but its square, 4 x 10^18, needs 64; the cast
  // keeps the expected product from overflowing int.
  EXPECT_EQ(PointDistanceSq({-1000000000, 0}, {1000000000, 0}), int64_t(2000000000) * 2000000000);

  // The nearest point on the segment is rounded to whole coordinates before measuring. In the last
  // case t = 6 / 25 = 0.24, and from (1, 1) the result is 1 + 1 = 2, where the unrounded point
  // would give 2.56.
  struct Case { TPoint p, a, b; double expected; } cases[] = {
      {{5, 5}, {0, 0}, {0, 0}, 50},    // a point segment
      {{5, 3}, {0, 0}, {10, 0}, 9},    // over the middle
      {{-4, 3}, {0, 0}, {10, 0}, 25},  // before a: t limited to 0
      {{13, 4}, {0, 0}, {10, 0}, 25},  // past b
      {{0, 2}, {0, 0}, {4, 3}, 2},     // C = (0.96, 0.72) rounds to (1, 1)
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(PointSegmentDistanceSq(c.p, c.a, c.b), c.expected);
}

}  // namespace orv
