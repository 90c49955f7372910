/*
 * Holds the blurs to two standards. FastBlur and MotionBlur are checked by the traits of their
 * results, such as symmetry, reach, untouched bounds and constants that stay constant. The stack,
 * box and Gaussian blurs must equal slow references that write out each sum and cut each pass's
 * quotient to an integer in the same order, which is what lets the tests ask for exact equality.
 * The integer buffer tests keep one int32_t per pixel in a bitmap's own storage, and IntsOf and
 * SetInts carry those values to and from plain vectors.
 */
#include "platform/gfx/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "tests/gfx/pixel_pass_kit.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::SamePixels;

// A white dot on opaque black.
void Dot(TBitmap32& b, int w, int h, int x, int y) {
  b.SetSize(w, h);
  b.Clear(clBlack32);
  b.SetPixel(x, y, clWhite32);
}

TEST(FastBlur, SmallRadiusOrEmptyBoundsChangeNothing) {
  TBitmap32 b(9, 7), copy;
  // Random pixels make a stray write visible, which a constant picture would hide. The three calls
  // then cover a radius just under 1, bounds of zero width, and bounds that start at column 20 of
  // a picture 9 wide.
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
    // The alpha of 173 matters: a blur that weights colours by alpha must divide back to exactly
    // the same bytes. Radius 1000 is also far larger than the 21 x 13 picture.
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
      // With the dot at the centre of a 41 x 41 picture, 20 + d and 20 - d stay inside for each d
      // up to 19, so the picture's edges cannot upset the symmetry.
      const TColor32 c = b.Pixel(20 + d, 20);
      ASSERT_EQ(b.Pixel(20 - d, 20), c) << d;
      ASSERT_EQ(b.Pixel(20, 20 + d), c) << d;
      ASSERT_EQ(b.Pixel(20, 20 - d), c) << d;
      ASSERT_LE(RedComponent(c), RedComponent(b.Pixel(20 + d - 1, 20)));
    }
    // Counts the lit pixels to the right of the dot and stops at 20, the last column. The reach
    // has to grow from one radius to the next but may pass the radius by one pixel at most, so
    // radius 6 may light up to 7.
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
  // Right and Bottom are exclusive, so columns 8 to 23 and rows 2 to 17 are blurred. The dot at
  // column 4 lies only 4 pixels from the first of them, within reach of radius 6, so reading past
  // the bounds would show.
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
  // The clear pixels are black underneath. Averaging colours without weighting them by alpha would
  // mix that black into the red along the square's edge.
  b.Clear(0);
  b.FillRect(TRect{8, 8, 16, 16}, Color32(255, 0, 0));
  FastBlur(b, 5);
  int faded = 0;
  for (int64_t i = 0; i < b.PixelCount(); ++i) {
    const TColor32 c = b.Bits()[i];
    // At alpha 0 there is no colour left to recover, so only pixels with some alpha are held to
    // pure red.
    if (AlphaComponent(c) == 0) continue;
    ASSERT_EQ(c & 0x00FFFFFF, 0x00FF0000u) << i;
    faded += AlphaComponent(c) < 255;
  }
  // Without a partly transparent pixel the loop above would also pass on a picture that was not
  // blurred at all.
  EXPECT_GT(faded, 0);
}

TEST(MotionBlur, SmearsAlongTheAngleOnly) {
  // dx and dy are one pixel's step along the angle. Rows grow downwards, so 45 degrees goes right
  // and up, (1, -1), and 180 shares the line of 0 because the blur here runs to both sides.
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
    // A length of 10 spread to both sides reaches about 5 pixels each way, so 8 steps along the
    // line must still be black.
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
  // A length under one pixel leaves the picture as it was. The next call therefore still starts
  // from the pixels in copy, and those can serve as the expected values outside its bounds.
  MotionBlur(r, 0.5f, 0, r.BoundsRect(), true);
  EXPECT_TRUE(SamePixels(r, copy));
  MotionBlur(r, 8, 20, TRect{2, 2, 6, 6}, true);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      if (x < 2 || x >= 6 || y < 2 || y >= 6) {
        ASSERT_EQ(r.Pixel(x, y), copy.Pixel(x, y));
      }
}

// ------------------------------------------------------------------ stack blur

namespace {

// The stack blur written out: triangle weights over the clamped neighbourhood, rows into
// integer arrays, then columns back into the bitmap.
std::vector<TColor32> StackBlurReference(const TBitmap32& b, int r) {
  const int w = b.Width(), h = b.Height();
  // The weights r + 1 - |k| add up to (r + 1) squared: for r = 2 they are 1, 2, 3, 2, 1, which is
  // 9. A constant line therefore keeps its value, and a quotient cannot pass 255.
  const int64_t div = int64_t(r + 1) * (r + 1);
  std::vector<int32_t> planes[4];
  for (auto& p : planes) p.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int64_t sum = 0;
        // Clamping the column repeats the edge pixel beyond both ends, so the full divisor is
        // right there too and the edges do not fade.
        for (int k = -r; k <= r; ++k) sum += int64_t((b.Pixel(std::clamp(x + k, 0, w - 1), y) >> (8 * c)) & 0xFF) * (r + 1 - std::abs(k));
        // The row result is cut to an integer before the columns read it. Dividing only once at
        // the end would give different low bits.
        planes[c][size_t(y) * w + x] = int32_t(sum / div);
      }
  std::vector<TColor32> out(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int64_t sum = 0;
        for (int k = -r; k <= r; ++k) sum += int64_t(planes[c][size_t(std::clamp(y + k, 0, h - 1)) * w + x]) * (r + 1 - std::abs(k));
        // Each channel is or-ed into its own byte, which works because out starts at zero and the
        // quotient fits in 8 bits.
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
  // A negative radius counts as no blur, just like zero.
  StackBlur(b, -3);
  EXPECT_EQ(PixelsOf(b), before);
  for (int r : {1, 5, 40}) {
    b.Clear(0x80C04020);
    StackBlur(b, r);
    EXPECT_EQ(PixelsOf(b), std::vector<TColor32>(b.PixelCount(), 0x80C04020)) << r;
  }
}

TEST(StackBlur, MatchesTheWrittenOutSums) {
  // Covers a single pixel, a single row, a single column, and a radius of 30 that exceeds both
  // sides of a 12 x 10 picture, where most of the reads are clamped.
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
  // Copies the bits unchanged, so a pixel of 0xFFFFFFFF comes back as -1.
  std::memcpy(v.data(), b.Bits(), v.size() * 4);
  return v;
}

// The vector sets the length copied, so it must not hold more values than b has pixels.
void SetInts(TBitmap32& b, const std::vector<int32_t>& v) { std::memcpy(b.Bits(), v.data(), v.size() * 4); }

// One box pass over the whole run: each output averages the window that ends ahead values past it.
// Ahead 2 with window 5 reads j - 2 to j + 2, and ahead 0 with window 4 reads j - 3 to j.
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

// The result is h wide and w high, so turning it back takes a second call with the two sizes
// swapped.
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
    // The shift leaves at most 24 bits, so the value is not negative and the remainder lies in 0
    // to 65535. That covers the range of alpha times 256, whose top is 65280.
    x = int32_t(s >> 8) % 65536;
  }
  return v;
}

}  // namespace

TEST(BlurBuffer, AlphaInAndColourOut) {
  TBitmap32 b;
  MakeBitmap(b, 4, 1, {0xFF000000, 0x80FFFFFF, 0x00FFFFFF, 0x01000000});
  AlphaToBlurBuffer(&b, 1.0f);
  // Each value is alpha times 256, with the colour ignored: 0x80 gives 128 * 256 = 32768. The
  // extra 8 bits keep fractions alive through the repeated divisions.
  EXPECT_EQ(IntsOf(b), (std::vector<int32_t>{65280, 32768, 0, 256}));
  AlphaToBlurBuffer(&b, -1.0f);  // a negative opacity is no shadow, not a wrapped-around one
  EXPECT_EQ(IntsOf(b), (std::vector<int32_t>{0, 0, 0, 0}));

  // The last value is -1 as a signed integer, yet it must come out at full alpha, so the cap has
  // to treat it as a large unsigned number. 300 gives alpha 300 / 256 = 1, and the alpha in the
  // colour argument is dropped.
  MakeBitmap(b, 5, 1, {65535, 65280, 300, 255, 0xFFFFFFFF});
  BlurBufferToColor(&b, 0x12345678);
  // 65535 is capped at 65280: alpha 255; values below 256 stay (transparent pixels).
  EXPECT_EQ(PixelsOf(b), (std::vector<TColor32>{0xFF345678, 0xFF345678, 0x01345678, 255, 0xFF345678}));
  // Null buffers are accepted; these calls only have to return.
  AlphaToBlurBuffer(nullptr, 1);
  BlurBufferToColor(nullptr, 0);
}

TEST(BoxPass, RunningSumMatchesWrittenOutWindows) {
  const int w = 301, h = 137;  // one long run across the rows
  const auto src = RandomInts(size_t(w) * h, 5);
  TBitmap32 s(w, h);
  SetInts(s, src);
  // Windows need not contain their own position: ahead 9 with window 7 averages j + 3 to j + 9,
  // and ahead -2 with window 3 averages j - 4 to j - 2. Window 1 with no look-ahead is a plain
  // copy.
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
  // Two values are fewer than the window of 3. There is no result to compare, so the call only has
  // to return.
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
    // An even window has no middle, so two look-aheads take turns and their shifts cancel. Window
    // 4 gives c = 2, reading j - 1 to j + 2, and d = 1, reading j - 2 to j + 1.
    const int c = window / 2, d = window % 2 ? c : c - 1;
    auto v = src;
    for (int k = 0; k < 2; ++k) v = BoxPassReference(BoxPassReference(v, c, window), d, window);
    v = TransposeReference(v, w, h);
    // After the transpose the columns lie as runs, and the two look-aheads swap places: d goes
    // first here, c first along the rows. With an even window the order can change the truncated
    // values.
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
  // An even size is raised to the next odd one so that the window is centred: 4 becomes 5, with
  // look-ahead 2. The 0 beside radius 1 marks a call that must change nothing.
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
  // Size 2 is raised to 3, and anything that rounds below 2 returns the picture as it is.
  if (w == 2) w = 3;
  std::vector<TColor32> out(b.Bits(), b.Bits() + b.PixelCount());
  if (w < 2) return out;
  const int c = w / 2, d = w % 2 ? c : c - 1;
  const int ahead[4] = {c, d, c, d};
  // Each pass spoils at most w / 2 more values at either end, so four passes spoil at most 2 * w.
  // A pad of 4 * w keeps those zeros away from the part that is cut out: for w = 5 they reach 8
  // values in, and the pad is 20.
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
  // The four channels are blurred apart and the colours are not weighted by alpha. Each turn reads
  // and replaces only its own byte of out, so a later channel still finds its original values.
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
  // Radius 2 runs as window 3, 4 and 10 are even windows with alternating look-aheads, and 1.4
  // rounds to 1 and must leave the picture alone.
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
    // The scope holds the wide vectors off for this one call and gives them back at the closing
    // brace.
    const TFastPathScope baseline(fpWideVectors, false);
    GaussianBlur32(base, 9);
  }
  EXPECT_EQ(PixelsOf(base), baseExpected);
}

TEST(GaussianBlur32, ConstantPictureStaysConstant) {
  TBitmap32 b(45, 30);
  // Repeated edge values keep each window full of the same number, so no pass loses anything to
  // truncation, even at the corners.
  b.Clear(0xC8102030);
  GaussianBlur32(b, 10);
  EXPECT_EQ(PixelsOf(b), std::vector<TColor32>(b.PixelCount(), 0xC8102030));
}

}  // namespace
}  // namespace orv
