#include "engine/raster/bitmap_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/exception.h"
#include "tests/support/pictures.h"

namespace orv {

namespace {

// Pictures with every kind of pixel the routines branch on: transparent, opaque,
// half transparent, greys.
using test::FillRandomMixed;

std::vector<TColor32> PixelsOf(const TBitmap32& b) { return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount()); }

TBitmap32* MakeBitmap(TBitmap32& b, int w, int h, const std::vector<TColor32>& pixels) {
  b.SetSize(w, h);
  std::copy(pixels.begin(), pixels.end(), b.Bits());
  return &b;
}

// Runs op on a copy of the picture with each worker count and checks the results agree.
template <class Op>
std::vector<TColor32> SameForAllWorkerCounts(const TBitmap32& picture, Op op) {
  std::vector<TColor32> first;
  for (int workers : {1, 2, 8}) {
    TRowWorkerCountScope scope(workers);
    TBitmap32 b;
    b.Assign(picture);
    op(b);
    if (first.empty()) first = PixelsOf(b);
    else EXPECT_EQ(PixelsOf(b), first) << workers << " workers";
  }
  return first;
}

// Larger than the size below which the passes stay on the calling thread.
constexpr int BigW = 211, BigH = 173;

}  // namespace

// ------------------------------------------------------------------ compositing

TEST(MergeColorWithAlpha, WorkedCases) {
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
        if (fa == 0 || (fa == 255 && m == 0)) {
          EXPECT_EQ(r, b);
          continue;
        }
        const int a = m * fa / 255;
        if (a == 255 || ba == 0) {
          EXPECT_EQ(r, (f & 0x00FFFFFF) | TColor32(a) << 24);
          continue;
        }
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
  MakeBitmap(mask, 2, 2, {0x00000000, 0xFE000000, 0x7FFFFFFF, 0xFD000000});
  int changes = 0;
  target.OnChange = [&](TBitmap32&) { ++changes; };
  ApplyAlphaMask(target, mask);
  EXPECT_EQ(PixelsOf(target), (std::vector<TColor32>{0x00112233, 0x80445566, 0x7F778899, 0xFDAABBCC}));
  EXPECT_EQ(changes, 1);
}

// A mask of another size would have been read and written by index past the target.
TEST(ApplyAlphaMask, MaskOfAnotherSizeRaises) {
  TBitmap32 target(4, 4), bigger(5, 4), sameCount(2, 8);
  target.Clear(0xFFFFFFFF);
  EXPECT_THROW(ApplyAlphaMask(target, bigger), EInvalidArgument);
  EXPECT_THROW(ApplyAlphaMask(target, sameCount), EInvalidArgument);
  EXPECT_EQ(target.Pixel(3, 3), 0xFFFFFFFFu);
}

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

TEST(Geometry, TurnsOfABigPictureMatchPlainLoops) {
  TBitmap32 picture(BigW, BigH);
  FillRandomMixed(picture, 6);
  const auto cw = SameForAllWorkerCounts(picture, [](TBitmap32& b) { Rotate90CW(b); });
  const auto ccw = SameForAllWorkerCounts(picture, [](TBitmap32& b) { Rotate90CCW(b); });
  const auto flipV = SameForAllWorkerCounts(picture, [](TBitmap32& b) { FlipVertical(b); });
  const int w = BigW, h = BigH;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 p = picture.Pixel(x, y);
      ASSERT_EQ(cw[size_t(x) * h + (h - 1 - y)], p);
      ASSERT_EQ(ccw[size_t(w - 1 - x) * h + y], p);
      ASSERT_EQ(flipV[size_t(h - 1 - y) * w + x], p);
    }
}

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

TEST(Transpose, WritesColumnsAsRowsAndChecksSizes) {
  TBitmap32 src, dst(2, 3);
  MakeBitmap(src, 3, 2, {1, 2, 3, 4, 5, 6});
  Transpose(src, dst, 3, 2);
  EXPECT_EQ(PixelsOf(dst), (std::vector<TColor32>{1, 4, 2, 5, 3, 6}));
  TBitmap32 small(2, 2);
  EXPECT_THROW(Transpose(src, small, 3, 2), EInvalidArgument);
  EXPECT_THROW(Transpose(small, dst, 3, 2), EInvalidArgument);
  EXPECT_THROW(Transpose(src, src, 3, 2), EInvalidArgument);

  TBitmap32 big(BigW, BigH), out(BigH, BigW);
  FillRandomMixed(big, 8);
  Transpose(big, out, BigW, BigH);
  for (int y = 0; y < BigH; ++y)
    for (int x = 0; x < BigW; ++x) ASSERT_EQ(out.Bits()[y + size_t(x) * BigH], big.Pixel(x, y));
}

TEST(DistributeSpans, EvenSpreadOfTheLongerSpans) {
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
        out |= TColor32(sum / (uint64_t(rz[j]) * cz[i])) << shift;
      }
      ref.SetPixel(dstRect.Left + i, dstRect.Top + j, out);
    }
  EXPECT_EQ(got, PixelsOf(ref));
}

TEST(BoxDownsample, RefusesRectanglesItCannotFill) {
  TBitmap32 src(4, 4), dst(4, 4);
  EXPECT_THROW(BoxDownsample(dst, TRect{0, 0, 3, 3}, src, TRect{0, 0, 2, 4}), EInvalidArgument);  // enlarging
  EXPECT_THROW(BoxDownsample(dst, TRect{0, 0, 2, 2}, src, TRect{-1, 0, 4, 4}), EInvalidArgument);
  EXPECT_THROW(BoxDownsample(dst, TRect{3, 3, 5, 5}, src, TRect{0, 0, 4, 4}), EInvalidArgument);
  BoxDownsample(dst, TRect{1, 1, 1, 3}, src, TRect{0, 0, 4, 4});  // empty: nothing
}

// ------------------------------------------------------------------ stack blur

namespace {

// The stack blur written out: triangle weights over the clamped neighbourhood, rows into
// integer arrays, then columns back into the bitmap.
std::vector<TColor32> StackBlurReference(const TBitmap32& b, int r) {
  const int w = b.Width(), h = b.Height();
  const int64_t div = int64_t(r + 1) * (r + 1);
  std::vector<int32_t> planes[4];
  for (auto& p : planes) p.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int64_t sum = 0;
        for (int k = -r; k <= r; ++k) sum += int64_t((b.Pixel(std::clamp(x + k, 0, w - 1), y) >> (8 * c)) & 0xFF) * (r + 1 - std::abs(k));
        planes[c][size_t(y) * w + x] = int32_t(sum / div);
      }
  std::vector<TColor32> out(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int64_t sum = 0;
        for (int k = -r; k <= r; ++k) sum += int64_t(planes[c][size_t(std::clamp(y + k, 0, h - 1)) * w + x]) * (r + 1 - std::abs(k));
        out[size_t(y) * w + x] |= TColor32(sum / div) << (8 * c);
      }
  return out;
}

}  // namespace

TEST(StackBlur, RadiusZeroIsIdentityAndConstantStaysConstant) {
  TBitmap32 b(9, 7);
  FillRandomMixed(b, 11);
  const auto before = PixelsOf(b);
  StackBlur(b, 0);
  StackBlur(b, -3);
  EXPECT_EQ(PixelsOf(b), before);
  for (int r : {1, 5, 40}) {
    b.Clear(0x80C04020);
    StackBlur(b, r);
    EXPECT_EQ(PixelsOf(b), std::vector<TColor32>(b.PixelCount(), 0x80C04020)) << r;
  }
}

TEST(StackBlur, MatchesTheWrittenOutSums) {
  struct Case { int w, h, r; } cases[] = {{1, 1, 3}, {5, 1, 2}, {1, 6, 4}, {17, 9, 1}, {23, 19, 7}, {12, 10, 30}};
  for (const auto& c : cases) {
    TBitmap32 b(c.w, c.h);
    FillRandomMixed(b, uint32_t(c.w * 100 + c.r));
    const auto expected = StackBlurReference(b, c.r);
    StackBlur(b, c.r);
    EXPECT_EQ(PixelsOf(b), expected) << c.w << "x" << c.h << " radius " << c.r;
  }
  TBitmap32 big(BigW, BigH);
  FillRandomMixed(big, 12);
  const auto expected = StackBlurReference(big, 3);
  EXPECT_EQ(SameForAllWorkerCounts(big, [](TBitmap32& b) { StackBlur(b, 3); }), expected);
}

// A radius far past any picture is taken as the largest one; nothing sized by it is made.
TEST(StackBlur, HugeRadiusIsCapped) {
  TBitmap32 a(6, 4), b;
  FillRandomMixed(a, 13);
  b.Assign(a);
  StackBlur(a, 1'000'000'000);
  StackBlur(b, StackBlurMaxRadius);
  EXPECT_EQ(PixelsOf(a), PixelsOf(b));
}

// ------------------------------------------------------------------ integer blur buffers

namespace {

std::vector<int32_t> IntsOf(const TBitmap32& b) {
  std::vector<int32_t> v(size_t(b.PixelCount()));
  std::memcpy(v.data(), b.Bits(), v.size() * 4);
  return v;
}

void SetInts(TBitmap32& b, const std::vector<int32_t>& v) { std::memcpy(b.Bits(), v.data(), v.size() * 4); }

std::vector<int32_t> BoxPassReference(const std::vector<int32_t>& s, int ahead, int window) {
  const int64_t n = int64_t(s.size());
  std::vector<int32_t> d(s.size());
  for (int64_t j = 0; j < n; ++j) {
    int64_t sum = 0;
    for (int64_t t = j - (window - 1 - ahead); t <= j + ahead; ++t)
      if (t >= 0 && t < n) sum += s[size_t(t)];
    d[size_t(j)] = int32_t(sum / window);
  }
  return d;
}

std::vector<int32_t> TransposeReference(const std::vector<int32_t>& s, int w, int h) {
  std::vector<int32_t> d(s.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d[size_t(y) + size_t(x) * h] = s[size_t(x) + size_t(y) * w];
  return d;
}

std::vector<int32_t> RandomInts(size_t n, uint32_t seed) {
  std::vector<int32_t> v(n);
  uint32_t s = seed;
  for (auto& x : v) {
    s = s * 1664525u + 1013904223u;
    x = int32_t(s >> 8) % 65536;
  }
  return v;
}

}  // namespace

TEST(BlurBuffer, AlphaInAndColourOut) {
  TBitmap32 b;
  MakeBitmap(b, 4, 1, {0xFF000000, 0x80FFFFFF, 0x00FFFFFF, 0x01000000});
  AlphaToBlurBuffer(&b, 1.0f);
  EXPECT_EQ(IntsOf(b), (std::vector<int32_t>{65280, 32768, 0, 256}));
  AlphaToBlurBuffer(&b, -1.0f);  // a negative opacity is no shadow, not a wrapped-around one
  EXPECT_EQ(IntsOf(b), (std::vector<int32_t>{0, 0, 0, 0}));

  MakeBitmap(b, 5, 1, {65535, 65280, 300, 255, 0xFFFFFFFF});
  BlurBufferToColor(&b, 0x12345678);
  // 65535 is capped at 65280: alpha 255; values below 256 stay (transparent pixels).
  EXPECT_EQ(PixelsOf(b), (std::vector<TColor32>{0xFF345678, 0xFF345678, 0x01345678, 255, 0xFF345678}));
  AlphaToBlurBuffer(nullptr, 1);
  BlurBufferToColor(nullptr, 0);
}

TEST(BoxPass, RunningSumMatchesWrittenOutWindows) {
  const int w = 301, h = 137;  // one long run across the rows
  const auto src = RandomInts(size_t(w) * h, 5);
  TBitmap32 s(w, h);
  SetInts(s, src);
  const std::pair<int, int> passes[] = {{2, 5}, {0, 4}, {3, 4}, {9, 7}, {-2, 3}, {0, 1}};
  for (auto [ahead, window] : passes) {
    const auto expected = BoxPassReference(src, ahead, window);
    for (int workers : {1, 8}) {
      TRowWorkerCountScope scope(workers);
      TBitmap32 d(w, h);
      BoxPass(s, d, ahead, window);
      ASSERT_EQ(IntsOf(d), expected) << "ahead " << ahead << " window " << window << ", " << workers << " workers";
    }
  }
  // In place reads the values as they were.
  TBitmap32 same(w, h);
  SetInts(same, src);
  BoxPass(same, same, 2, 5);
  EXPECT_EQ(IntsOf(same), BoxPassReference(src, 2, 5));
  // Different counts, or fewer values than the window: nothing.
  TBitmap32 other(3, 3), tiny(2, 1);
  SetInts(other, std::vector<int32_t>(9, 7));
  BoxPass(s, other, 1, 3);
  EXPECT_EQ(IntsOf(other), std::vector<int32_t>(9, 7));
  BoxPass(tiny, tiny, 1, 3);
}

TEST(GaussianBlurBuffer, SmallRadiiAndTheFourPassesPerAxis) {
  const int w = 40, h = 27;
  const auto src = RandomInts(size_t(w) * h, 6);
  TBitmap32 b(w, h);
  SetInts(b, src);
  GaussianBlurBuffer(b, 1.4f);  // rounds to 1: nothing
  EXPECT_EQ(IntsOf(b), src);

  // Radius 2 uses a 3-wide window; an even window alternates its look-ahead.
  const std::pair<float, int> radii[] = {{2.0f, 3}, {2.6f, 3}, {4.0f, 4}, {7.0f, 7}};
  for (auto [radius, window] : radii) {
    const int c = window / 2, d = window % 2 ? c : c - 1;
    auto v = src;
    for (int k = 0; k < 2; ++k) v = BoxPassReference(BoxPassReference(v, c, window), d, window);
    v = TransposeReference(v, w, h);
    for (int k = 0; k < 2; ++k) v = BoxPassReference(BoxPassReference(v, d, window), c, window);
    v = TransposeReference(v, h, w);
    SetInts(b, src);
    GaussianBlurBuffer(b, radius);
    EXPECT_EQ(IntsOf(b), v) << "radius " << radius;
  }
}

TEST(BoxBlurBuffer, OnePassPerAxisWithAnOddWindow) {
  const int w = 33, h = 21;
  const auto src = RandomInts(size_t(w) * h, 7);
  const std::pair<float, int> radii[] = {{3.0f, 3}, {4.0f, 5}, {1.0f, 0}};
  for (auto [radius, window] : radii) {
    TBitmap32 b(w, h);
    SetInts(b, src);
    BoxBlurBuffer(b, radius);
    auto v = src;
    if (window) {
      v = TransposeReference(BoxPassReference(v, window / 2, window), w, h);
      v = TransposeReference(BoxPassReference(v, window / 2, window), h, w);
    }
    EXPECT_EQ(IntsOf(b), v) << "radius " << radius;
  }
}

// ------------------------------------------------------------------ Gaussian picture blur

namespace {

// The blur written out: each line extended by its edge values far enough for all four
// passes, four plain box passes (window w, look-ahead c, d, c, d), then cut back.
std::vector<TColor32> GaussianReference(const TBitmap32& b, float radius) {
  int w = int(std::nearbyint(radius));
  if (w == 2) w = 3;
  std::vector<TColor32> out(b.Bits(), b.Bits() + b.PixelCount());
  if (w < 2) return out;
  const int c = w / 2, d = w % 2 ? c : c - 1;
  const int ahead[4] = {c, d, c, d};
  const int pad = 4 * w;
  auto blurLine = [&](std::vector<int>& line) {
    const int n = int(line.size());
    std::vector<int> ext(size_t(n + 2 * pad));
    for (int i = 0; i < n + 2 * pad; ++i) ext[size_t(i)] = line[size_t(std::clamp(i - pad, 0, n - 1))];
    for (int k = 0; k < 4; ++k) {
      std::vector<int> next(ext.size(), 0);
      for (int j = 0; j < int(ext.size()); ++j) {
        const int lo = j - (w - 1 - ahead[k]), hi = j + ahead[k];
        if (lo < 0 || hi >= int(ext.size())) continue;  // outside the part that is still valid
        int sum = 0;
        for (int t = lo; t <= hi; ++t) sum += ext[size_t(t)];
        next[size_t(j)] = sum / w;
      }
      ext.swap(next);
    }
    for (int i = 0; i < n; ++i) line[size_t(i)] = ext[size_t(i + pad)];
  };
  const int W = b.Width(), H = b.Height();
  for (int ch = 0; ch < 4; ++ch) {
    std::vector<int> plane(size_t(W) * H);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = (out[i] >> (8 * ch)) & 0xFF;
    for (int y = 0; y < H; ++y) {
      std::vector<int> line(plane.begin() + y * W, plane.begin() + (y + 1) * W);
      blurLine(line);
      std::copy(line.begin(), line.end(), plane.begin() + y * W);
    }
    for (int x = 0; x < W; ++x) {
      std::vector<int> line(static_cast<size_t>(H));
      for (int y = 0; y < H; ++y) line[size_t(y)] = plane[size_t(y) * W + x];
      blurLine(line);
      for (int y = 0; y < H; ++y) plane[size_t(y) * W + x] = line[size_t(y)];
    }
    for (size_t i = 0; i < plane.size(); ++i) out[i] = (out[i] & ~(0xFFu << (8 * ch))) | TColor32(plane[i]) << (8 * ch);
  }
  return out;
}

}  // namespace

TEST(GaussianBlur32, MatchesFourPlainBoxPassesPerAxis) {
  struct Case { int w, h; float radius; } cases[] = {
      {1, 1, 3}, {7, 1, 3}, {1, 9, 4}, {16, 16, 2}, {37, 21, 5}, {18, 40, 10}, {50, 3, 1.4f},
  };
  for (const auto& c : cases) {
    TBitmap32 b(c.w, c.h);
    FillRandomMixed(b, uint32_t(c.w * 31 + c.h));
    const auto expected = GaussianReference(b, c.radius);
    GaussianBlur32(b, c.radius);
    EXPECT_EQ(PixelsOf(b), expected) << c.w << "x" << c.h << " radius " << c.radius;
  }
  TBitmap32 big(BigW, BigH);
  FillRandomMixed(big, 14);
  const auto expected = GaussianReference(big, 6);
  EXPECT_EQ(SameForAllWorkerCounts(big, [](TBitmap32& b) { GaussianBlur32(b, 6); }), expected);
  // The baseline loops give the same bytes as the wide ones.
  TBitmap32 base(BigH, 37);
  FillRandomMixed(base, 16);
  const auto baseExpected = GaussianReference(base, 9);
  {
    const TFastPathScope baseline(fpWideVectors, false);
    GaussianBlur32(base, 9);
  }
  EXPECT_EQ(PixelsOf(base), baseExpected);
}

TEST(GaussianBlur32, ConstantPictureStaysConstant) {
  TBitmap32 b(45, 30);
  b.Clear(0xC8102030);
  GaussianBlur32(b, 10);
  EXPECT_EQ(PixelsOf(b), std::vector<TColor32>(b.PixelCount(), 0xC8102030));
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

// ------------------------------------------------------------------ clamps and distances

TEST(ClampsAndDistances, Values) {
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-5, 0, 3), 0);
  EXPECT_EQ(ClampByte(300), 255);
  EXPECT_EQ(ClampToByte(-1), 0);
  EXPECT_EQ(RoundClamp(0, 255, 2.5), 2);  // halves to even
  EXPECT_EQ(RoundClamp(0, 255, 3.5), 4);
  EXPECT_EQ(RoundClamp(0, 255, 1e300), 255);
  EXPECT_EQ(RoundClamp(-10, 10, -1e300), -10);
  EXPECT_EQ(PointDistanceSq({1, 2}, {4, 6}), 25);
  EXPECT_EQ(PointDistanceSq({-1000000000, 0}, {1000000000, 0}), int64_t(2000000000) * 2000000000);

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
