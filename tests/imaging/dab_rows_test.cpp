// The paint brush's rows in vector lanes (AVX2 where the processor has it, and SSE2
// forced) against the plain loops, byte for byte: the rows over every channel, weight
// and target, and whole strokes over pictures of varied alpha.
#include "platform/imaging/dab_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/imaging/retouch.h"
#include "tests/imaging/vector_loops.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::kVectorLoops;
using test::lpPlain;
using test::TLoops;
using test::TLoopsScope;

// Every (channel, target, weight) on each of R, G and B: pixel k of a row holds k, 255
// - k and 7k in its colours (alpha 13k) and the weight w + k, the target v, 255 - v and
// 37v, and the row of 259 pixels leaves tails after the four- and eight-pixel steps.
// Painting once, the row starts from other pixels and the largest weights so far are
// 3k, so that some weights are above them and some not.
TEST(DabRows, EveryChannelTargetAndWeightMatchThePlainLoops) {
  constexpr int32_t n = 259;
  std::vector<TColor32> base(n), start(n);
  std::vector<uint8_t> weights(n), mostStart(n);
  for (int32_t k = 0; k < n; ++k) {
    base[size_t(k)] = Color32(uint8_t(k), uint8_t(255 - k), uint8_t(7 * k), uint8_t(13 * k));
    start[size_t(k)] = Color32(uint8_t(5 * k), uint8_t(k), uint8_t(99), uint8_t(200 - k));
    mostStart[size_t(k)] = uint8_t(3 * k);
  }
  struct TRun {
    std::vector<TColor32> row;
    std::vector<uint8_t> most;
    bool operator==(const TRun&) const = default;
  };
  for (const bool alpha : {true, false})
    for (int v = 0; v < 256; alpha ? ++v : v += 17) {
      const TColor32 colour = Color32(uint8_t(v), uint8_t(255 - v), uint8_t(37 * v), uint8_t(v));
      for (int w = 0; w < 256; ++w) {
        for (int32_t k = 0; k < n; ++k) weights[size_t(k)] = uint8_t(w + k);
        auto paint = [&](TLoops loops) {
          const TLoopsScope scope(loops);
          std::vector<TColor32> row = base;
          DabRows().Paint(row.data(), weights.data(), n, colour, alpha);
          return row;
        };
        auto once = [&](TLoops loops) {
          const TLoopsScope scope(loops);
          TRun r{start, mostStart};
          DabRows().PaintOnce(r.row.data(), base.data(), r.most.data(), weights.data(), n, colour, alpha);
          return r;
        };
        const std::vector<TColor32> plain = paint(lpPlain);
        const TRun plainOnce = once(lpPlain);
        for (TLoops loops : kVectorLoops) {
          ASSERT_EQ(paint(loops), plain) << test::LoopsName(loops) << ", target " << v << ", weight " << w << ", alpha " << alpha;
          ASSERT_TRUE(once(loops) == plainOnce)
              << test::LoopsName(loops) << " once, target " << v << ", weight " << w << ", alpha " << alpha;
        }
      }
    }
}

// A stroke of a few dabs, some cut by the picture's edges, over pictures with varied
// alpha, for radii, feathers, colours, opacities and a brush from a picture, each dab
// over the last and painting once.
TEST(DabRows, StrokesMatchThePlainLoop) {
  TBitmap32 brush(40, 40);  // a ring with a notch: rows whose coverage starts and stops twice
  test::FillRandomMixed(brush, 3);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
      if (d < 64 || d > 361 || (x > 30 && y > 17 && y < 23)) brush.SetPixel(x, y, 0);
    }
  struct Case {
    int radius, feather, transparency;
    TColor32 colour;
    bool alphaEditing, fromFile, once;
  } cases[] = {
      {1, 80, 0, 0xFFFF0000, true, false, false},     {2, 0, 0, 0xFF00FF00, false, false, true},
      {7, 50, 100, 0x800000FF, true, false, false},   {7, 50, 100, 0x800000FF, true, false, true},
      {33, 100, 0, 0xFFFFFFFF, true, false, false},   {33, 80, 200, 0x00123456, false, false, true},
      {150, 80, 0, 0xFFC81E1E, true, false, false},   {150, 80, 0, 0xFFC81E1E, false, false, true},
      {12, 80, 0, 0xFF336699, true, true, false},     {5, 0, 30, 0xFF000000, false, true, true},
  };
  TBitmap32 mixed(97, 61), photo;
  test::FillRandomMixed(mixed, 11);
  test::MakePhotoLike(photo, 97, 61, 2);
  for (int k = 0; k < photo.PixelCount(); k += 3) photo.Bits()[k] &= 0x7FFFFFFF;  // alpha below 128 here and there
  const TPoint dabs[] = {{48, 30}, {0, 0}, {96, 60}, {-3, 30}, {50, -1}, {99, 10}, {20, 62}, {48, 31}};
  for (const TBitmap32* picture : {&mixed, &photo})
    for (const Case& c : cases) {
      TDabSettings s;
      s.Radius = c.radius;
      s.Feather = c.feather;
      s.Transparency = c.transparency;
      s.Color = c.colour;
      s.AlphaEditing = c.alphaEditing;
      s.PaintOnce = c.once;
      if (c.fromFile) s.Brush = BrushFromPicture(brush, c.radius);
      auto stroke = [&](TLoops loops, TBitmap32& b) -> const TBitmap32& {
        const TLoopsScope scope(loops);
        b.Assign(*picture);
        TRetouchStroke t(b, s);
        for (const TPoint& p : dabs) t.Dab(p.X, p.Y);
        return b;
      };
      TBitmap32 plain, got;
      stroke(lpPlain, plain);
      for (TLoops loops : kVectorLoops)
        EXPECT_EQ(test::PixelDifference(stroke(loops, got), plain), "")
            << test::LoopsName(loops) << ", radius " << c.radius << ", feather " << c.feather << ", from file " << c.fromFile
            << ", once " << c.once;
    }
}

// The rows skip what the brush does not cover, and only that: a solid square brush
// paints its whole 2r x 2r square, its first and last columns and rows too.
TEST(DabRows, SquareBrushPaintsItsWholeSquare) {
  TBitmap32 solid(8, 8);
  solid.Clear(clWhite32);
  TDabSettings s;
  s.Radius = 5;
  s.PaintOnce = false;
  s.Color = clBlack32;
  s.Brush = BrushFromPicture(solid, s.Radius);
  TBitmap32 b(20, 20);
  b.Clear(clWhite32);
  TRetouchStroke(b, s).Dab(10, 10);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(b.Pixel(x, y), x >= 5 && x < 15 && y >= 5 && y < 15 ? clBlack32 : clWhite32) << x << "," << y;
}

}  // namespace
}  // namespace orv
