#include "platform/imaging/retouch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <random>

#include "platform/imaging/retouch_history.h"

namespace orv {
namespace {

constexpr TColor32 Grey = 0xFF808080;       // the left half
constexpr TColor32 Greyish = 0xFF968080;    // the right half: R 150, within tolerance 20 of Grey
constexpr TColor32 Red = 0xFFDC2828;        // the disc and the corner square: 220, 40, 40

// 64 x 64: two greys split at x = 32, a red disc of radius 12 at (32, 32), and a red
// 4 x 4 square in the top right corner that touches nothing red.
void RedDisc(TBitmap32& b) {
  b.SetSize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int dx = x - 32, dy = y - 32;
      TColor32 c = x < 32 ? Grey : Greyish;
      if (dx * dx + dy * dy <= 144) c = Red;
      if (x >= 56 && x < 60 && y >= 2 && y < 6) c = Red;
      b.SetPixel(x, y, c);
    }
}

int CountMask(const TSelectionMask& m) {
  int n = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) n += m.Value(x, y) == 255;
  return n;
}

int CountColor(const TBitmap32& b, TColor32 c) {
  int n = 0;
  for (int i = 0; i < b.PixelCount(); ++i) n += b.Bits()[i] == c;
  return n;
}

TEST(RetouchRules, StepTransparencyAndTolerance) {
  struct Step { int radius; bool large; int step; } steps[] = {{20, false, 3}, {1, false, 1}, {20, true, 40}, {150, false, 23}};
  for (const auto& s : steps) EXPECT_EQ(DabStep(s.radius, s.large), s.step) << s.radius << " " << s.large;
  struct Opacity { int opacity, transparency; } opacities[] = {{100, 0}, {0, 255}, {50, 127}};
  for (const auto& o : opacities) EXPECT_EQ(OpacityToTransparency(o.opacity), o.transparency) << o.opacity;
  EXPECT_EQ(ToleranceLevel(0), 0);
  EXPECT_EQ(ToleranceLevel(20), 51);
  EXPECT_EQ(ToleranceLevel(100), 255);
  EXPECT_TRUE(WithinTolerance(Color32(100, 100, 100), Color32(151, 49, 100), 51));  // both channels at the limit
  EXPECT_FALSE(WithinTolerance(Color32(100, 100, 100), Color32(100, 100, 152), 51));
  EXPECT_TRUE(WithinTolerance(Color32(1, 2, 3, 0), Color32(1, 2, 3, 255), 0));        // alpha is not compared
}

TEST(RetouchRedEye, CircleAndApplyLowersRedInsideOnly) {
  TBitmap32 b, before;
  RedDisc(b);
  before.Assign(b);
  TSelectionMask mask;
  mask.SetSize(64, 64);
  mask.SelectCircle({18, 18, 47, 47});
  const TRect changed = RemoveRedEye(b, mask);
  EXPECT_FALSE(changed.IsEmpty());
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const TColor32 was = before.Pixel(x, y), now = b.Pixel(x, y);
      if (mask.Value(x, y) == 0 || was != Red) {
        EXPECT_EQ(now, was) << x << "," << y;  // outside, and the greys inside, stay
      } else {
        EXPECT_EQ(now, Color32(40, 40, 40)) << x << "," << y;  // R to (G + B) / 2 at full weight
      }
    }
  EXPECT_EQ(b.Pixel(57, 3), Red);  // the red square lies outside the circle
  // Without a selection nothing happens.
  mask.Deselect();
  EXPECT_TRUE(RemoveRedEye(b, mask).IsEmpty());
}

TEST(RetouchWand, ToleranceAndMode) {
  TBitmap32 b;
  RedDisc(b);
  TSelectionMask mask;
  mask.SetSize(64, 64);
  const int greyCount = CountColor(b, Grey), greyishCount = CountColor(b, Greyish), redCount = CountColor(b, Red);
  mask.SelectWand(b, 1, 1, 0, true);
  EXPECT_EQ(CountMask(mask), greyCount);
  mask.SelectWand(b, 1, 1, 20, true);
  EXPECT_EQ(CountMask(mask), greyCount + greyishCount);
  EXPECT_EQ(mask.Value(32, 32), 0);
  // Contiguous from the disc misses the corner square; global takes it.
  mask.SelectWand(b, 32, 32, 0, true);
  EXPECT_EQ(CountMask(mask), redCount - 16);
  mask.SelectWand(b, 32, 32, 0, false);
  EXPECT_EQ(CountMask(mask), redCount);
  // Outside the picture: an empty selection.
  mask.SelectWand(b, 64, 0, 0, true);
  EXPECT_EQ(CountMask(mask), 0);
}

TEST(RetouchFill, ToleranceZeroAndTwenty) {
  const TColor32 blue = 0xFF0000FF;
  TBitmap32 b;
  RedDisc(b);
  const int greyCount = CountColor(b, Grey), greyishCount = CountColor(b, Greyish);
  TRect r = FloodFill(b, 0, 63, blue, 0);
  EXPECT_EQ(CountColor(b, blue), greyCount);
  EXPECT_EQ(r, (TRect{0, 0, 32, 64}));
  RedDisc(b);
  r = FloodFill(b, 0, 63, blue, 20);
  EXPECT_EQ(CountColor(b, blue), greyCount + greyishCount);
  EXPECT_EQ(b.Pixel(32, 32), Red);
  EXPECT_EQ(r, b.BoundsRect());
  // The colour a fill compares against is the seed's as it was: filling with a colour
  // that itself matches must not run away or loop.
  RedDisc(b);
  FloodFill(b, 0, 0, 0xFF818181, 100);
  EXPECT_EQ(CountColor(b, 0xFF818181), 64 * 64);
  EXPECT_TRUE(FloodFill(b, -1, 0, blue, 0).IsEmpty());
}

TEST(RetouchSelection, ShapesInvertFeatherAndApply) {
  TSelectionMask mask;
  mask.SetSize(64, 64);
  mask.SelectRectangle({10, 20, 0, 25});  // corners in any order
  EXPECT_EQ(CountMask(mask), 10 * 5);
  EXPECT_EQ(mask.Bounds(), (TRect{0, 20, 10, 25}));
  mask.SelectLasso({{0, 0}, {20, 0}, {0, 20}});
  EXPECT_EQ(mask.Value(2, 2), 255);
  EXPECT_EQ(mask.Value(15, 15), 0);
  EXPECT_NEAR(CountMask(mask), 200, 20);
  mask.Invert();
  EXPECT_EQ(mask.Value(2, 2), 0);
  EXPECT_EQ(mask.Value(15, 15), 255);
  mask.Deselect();
  EXPECT_FALSE(mask.HasSelection());
  mask.Invert();  // nothing selected: inverting takes everything
  EXPECT_EQ(CountMask(mask), 64 * 64);

  // Apply clears alpha inside; after a feather of 1 the edge fades instead of cutting.
  TBitmap32 b;
  RedDisc(b);
  mask.SelectCircle({16, 16, 48, 48});
  ApplySelectionTransparent(b, mask);
  EXPECT_EQ(AlphaComponent(b.Pixel(32, 32)), 0);
  EXPECT_EQ(RedComponent(b.Pixel(32, 32)), 220);  // colours stay
  EXPECT_EQ(AlphaComponent(b.Pixel(2, 2)), 255);
  auto partial = [](const TBitmap32& p) {
    int n = 0;
    for (int i = 0; i < p.PixelCount(); ++i) n += AlphaComponent(p.Bits()[i]) > 0 && AlphaComponent(p.Bits()[i]) < 255;
    return n;
  };
  EXPECT_EQ(partial(b), 0);
  RedDisc(b);
  mask.SelectCircle({16, 16, 48, 48});
  mask.Feather(1);
  ApplySelectionTransparent(b, mask);
  EXPECT_EQ(AlphaComponent(b.Pixel(32, 32)), 0);
  EXPECT_EQ(AlphaComponent(b.Pixel(2, 2)), 255);
  EXPECT_GT(partial(b), 50);
}

// One dab of radius 3, no feather, full opacity, at the middle of a 9 x 9 picture of
// one colour: the middle pixel shows the tool at full weight.
TColor32 DabAtFullWeight(TRetouchTool tool, TPaintBlend blend, TColor32 base, TColor32 paint) {
  TBitmap32 b(9, 9);
  b.Clear(base);
  TDabSettings s;
  s.Tool = tool;
  s.Blend = blend;
  s.Radius = 3;
  s.Feather = 0;
  s.Color = paint;
  TRetouchStroke stroke(b, s);
  stroke.Dab(4, 4);
  return b.Pixel(4, 4);
}

TEST(RetouchDab, BlendModesAndRetouchKindsAtFullWeight) {
  // Worked by hand from the formulas in retouch.h: B = (100, 150, 200), P = (200, 100, 50),
  // s = 80 / 255, grey of B = (77 x 100 + 150 x 150 + 29 x 200 + 128) / 256 = 141.
  const TColor32 base = Color32(100, 150, 200), paint = Color32(200, 100, 50);
  struct Case { TRetouchTool tool; TPaintBlend blend; TColor32 expected; const char* name; } cases[] = {
    {rtPaint, pbNormal, Color32(200, 100, 50), "Normal"},
    {rtPaint, pbAverage, Color32(150, 125, 125), "Average"},
    // P: hue 1/18, saturation 0.6; B: lightness 150. q = 150 + 0.6 x 105 = 213, p = 87.
    {rtPaint, pbColorize, Color32(213, 129, 87), "Colorize"},
    {rtPaint, pbOverlay, Color32(156, 128, 167), "Overlay"},
    {rtPaint, pbHardlight, Color32(189, 117, 78), "Hardlight"},
    {rtPaint, pbMultiply, Color32(78, 58, 39), "Multiply"},
    {rtPaint, pbScreen, Color32(222, 192, 211), "Screen"},
    {rtPaint, pbDifference, Color32(100, 50, 150), "Difference"},
    {rtBlur, pbNormal, base, "Blur of a flat picture"},
    {rtSharpen, pbNormal, base, "Sharpen of a flat picture"},
    {rtDodge, pbNormal, Color32(149, 183, 217), "Dodge"},
    {rtBurn, pbNormal, Color32(69, 103, 137), "Burn"},
    {rtLighten, pbNormal, Color32(180, 230, 255), "Lighten"},
    {rtDarken, pbNormal, Color32(20, 70, 120), "Darken"},
    {rtSaturate, pbNormal, Color32(87, 153, 219), "Saturate"},
    {rtDesaturate, pbNormal, Color32(113, 147, 181), "Desaturate"},
  };
  for (const auto& c : cases) EXPECT_EQ(DabAtFullWeight(c.tool, c.blend, base, paint), c.expected) << c.name;
  // Blur and sharpen against a mean of (40, 150, 250): toward it, and as far away again.
  EXPECT_EQ(RetouchTarget(rtBlur, base, Color32(40, 150, 250), 80), Color32(40, 150, 250));
  EXPECT_EQ(RetouchTarget(rtSharpen, base, Color32(40, 150, 250), 80), Color32(160, 150, 150));
  // A white dot on black blurs to a ninth.
  TBitmap32 b(9, 9);
  b.Clear(clBlack32);
  b.SetPixel(4, 4, clWhite32);
  TDabSettings s;
  s.Tool = rtBlur;
  s.Radius = 3;
  s.Feather = 0;
  TRetouchStroke(b, s).Dab(4, 4);
  EXPECT_EQ(b.Pixel(4, 4), Color32(28, 28, 28));
  EXPECT_EQ(b.Pixel(4, 3), Color32(28, 28, 28));
}

TEST(RetouchDab, FeatherAndOpacityGiveTheWeight) {
  EXPECT_EQ(RoundDabCoverage(0, 20, 80), 255);
  EXPECT_EQ(RoundDabCoverage(4, 20, 80), 255);     // inner radius (1 - 0.8) x 20 = 4
  EXPECT_EQ(RoundDabCoverage(12, 20, 80), 128);    // half way: round(127.5)
  EXPECT_EQ(RoundDabCoverage(20, 20, 80), 0);
  EXPECT_EQ(RoundDabCoverage(19.9, 20, 0), 255);   // no feather: a hard edge
  // Half opacity mixes half way: white paint over black at transparency 127.
  TBitmap32 b(9, 9);
  b.Clear(clBlack32);
  TDabSettings s;
  s.Radius = 3;
  s.Feather = 0;
  s.Color = clWhite32;
  s.Transparency = OpacityToTransparency(50);
  TRetouchStroke(b, s).Dab(4, 4);
  EXPECT_EQ(b.Pixel(4, 4), Color32(128, 128, 128));
}

TEST(RetouchDab, PaintOnceDoesNotBuildUpAlongALine) {
  TBitmap32 once(64, 8), twice(64, 8);
  once.Clear(clBlack32);
  twice.Clear(clBlack32);
  TDabSettings s;
  s.Radius = 4;
  s.Feather = 100;
  s.Color = clWhite32;
  {
    TRetouchStroke stroke(once, s);
    stroke.LineTo(10, 4, 1);
    stroke.LineTo(50, 4, 1);
  }
  s.PaintOnce = false;
  {
    TRetouchStroke stroke(twice, s);
    stroke.LineTo(10, 4, 1);
    stroke.LineTo(50, 4, 1);
  }
  // On the line's axis both reach white; off it, once keeps the largest single weight
  // (a dab's fall-off), while many dabs add up toward white.
  EXPECT_EQ(once.Pixel(30, 4), clWhite32);
  EXPECT_LT(RedComponent(once.Pixel(30, 7)), RedComponent(twice.Pixel(30, 7)));
  EXPECT_EQ(RedComponent(once.Pixel(30, 7)), RoundDabCoverage(3, 4, 100));
}

TEST(RetouchDab, RestoreEraseAndClone) {
  TBitmap32 start, b;
  RedDisc(start);
  b.Assign(start);
  b.Clear(clBlack32);
  TDabSettings s;
  s.Tool = rtRestore;
  s.Radius = 6;
  s.Feather = 0;
  TRetouchStroke(b, s, &start).Dab(32, 32);
  for (int y = 26; y <= 38; ++y)
    for (int x = 26; x <= 38; ++x) {
      const int dx = x - 32, dy = y - 32;
      if (dx * dx + dy * dy < 36) {
        EXPECT_EQ(b.Pixel(x, y), start.Pixel(x, y)) << x << "," << y;
      } else if (dx * dx + dy * dy > 36) {
        EXPECT_EQ(b.Pixel(x, y), clBlack32) << x << "," << y;
      }
    }

  // Erase: alpha cleared under the dab, colours kept; a feather leaves a soft rim.
  b.Assign(start);
  s.Tool = rtErase;
  TRetouchStroke(b, s).Dab(32, 32);
  EXPECT_EQ(b.Pixel(32, 32), WithAlpha(Red, 0));
  EXPECT_EQ(AlphaComponent(b.Pixel(32, 39)), 255);
  b.Assign(start);
  s.Feather = 50;
  TRetouchStroke(b, s).Dab(32, 32);
  EXPECT_EQ(AlphaComponent(b.Pixel(32, 32)), 0);
  const int rim = AlphaComponent(b.Pixel(32, 37));  // distance 5, between 3 and 6
  EXPECT_GT(rim, 0);
  EXPECT_LT(rim, 255);

  // Clone copies from the snapshot at the offset: the corner square appears at the
  // bottom left, with the disc left alone.
  b.Assign(start);
  s.Tool = rtClone;
  s.Feather = 0;
  s.Radius = 3;
  TRetouchStroke(b, s, nullptr, &start, TPoint{50, -50}).Dab(8, 54);
  EXPECT_EQ(b.Pixel(8, 54), Red);    // from (58, 4)
  EXPECT_EQ(b.Pixel(10, 54), Greyish);  // from (60, 4), beside the square
  EXPECT_EQ(b.Pixel(32, 32), Red);
}

// A brush whose picture is an arrow to the right: a bar along the middle and a block
// at its right end, so that each quarter turn of it differs from the others.
TByteMap ArrowBrush(int radius) {
  TByteMap brush(2 * radius, 2 * radius);
  for (int y = 0; y < brush.Height(); ++y)
    for (int x = 0; x < brush.Width(); ++x) {
      const bool bar = std::abs(y - radius) <= 1 && x >= 2;
      const bool head = x >= 2 * radius - 5 && std::abs(y - radius) <= 4;
      brush.SetValue(x, y, bar || head ? 255 : 0);
    }
  return brush;
}

// The weights a stroke's second dab painted around its centre: the alpha it gave a
// transparent picture.
std::vector<int> DabAround(const TBitmap32& b, TPoint centre, int radius) {
  std::vector<int> out;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) out.push_back(AlphaComponent(b.Pixel(centre.X + dx, centre.Y + dy)));
  return out;
}

// The same dab a quarter turn on: the weight at (dx, dy) is the unturned one's at (dy, -dx).
std::vector<int> QuarterTurned(const std::vector<int>& dab, int radius) {
  const int side = 2 * radius + 1;
  std::vector<int> out(dab.size());
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      out[size_t((dy + radius) * side + dx + radius)] = dab[size_t((-dx + radius) * side + dy + radius)];
  return out;
}

TEST(RetouchDab, RotateBrushTurnsAPictureBrushToTheStroke) {
  constexpr int r = 10, step = 2 * r;
  struct Stroke {
    TPoint from, to;
  };
  const Stroke across{{20, 40}, {20 + step, 40}}, down{{40, 20}, {40, 20 + step}};
  for (const bool rotate : {false, true}) {
    TDabSettings s;
    s.Radius = r;
    s.PaintOnce = false;
    s.Color = 0xFF0000FF;
    s.Brush = ArrowBrush(r);
    s.RotateBrush = rotate;
    std::vector<int> dabs[2];
    for (int i = 0; i < 2; ++i) {
      const Stroke& stroke = i == 0 ? across : down;
      TBitmap32 picture(80, 80);
      picture.Clear(0);
      TRetouchStroke line(picture, s, nullptr);
      line.LineTo(stroke.from.X, stroke.from.Y, step);
      line.LineTo(stroke.to.X, stroke.to.Y, step);
      dabs[i] = DabAround(picture, stroke.to, r);
    }
    ASSERT_GT(std::count(dabs[0].begin(), dabs[0].end(), 255), 20);
    if (rotate) {
      EXPECT_EQ(dabs[1], QuarterTurned(dabs[0], r));
      EXPECT_NE(dabs[1], dabs[0]);
    } else {
      EXPECT_EQ(dabs[1], dabs[0]);
    }
  }
  // The round brush has nothing to turn: a rotating stroke paints as any other.
  TDabSettings round, turning;
  round.Radius = turning.Radius = r;
  turning.RotateBrush = true;
  TBitmap32 a(80, 80), b(80, 80);
  a.Clear(0);
  b.Clear(0);
  TRetouchStroke plain(a, round, nullptr);
  TRetouchStroke turned(b, turning, nullptr);
  for (TRetouchStroke* stroke : {&plain, &turned}) {
    stroke->LineTo(20, 20, 3);
    stroke->LineTo(50, 60, 3);
  }
  EXPECT_EQ(std::memcmp(a.Bits(), b.Bits(), size_t(a.PixelCount()) * 4), 0);
}

// A turned picture brush against its plain twin: the brush bitmap turned by the stroke's
// direction, read back pixel by pixel (nearest pixel, the brush over [-r, r) about the
// dab's centre), over a window wide enough for the turned corners. Byte for byte, at
// every angle; at the slanting ones the twin reaches past the unturned dab's square,
// which is where a dab sized for the unturned brush cuts the corners off.
TEST(RetouchDab, ATurnedBrushKeepsItsCornersByteForByte) {
  constexpr int r = 10, window = 2 * r - 1;
  // No weight twice in a row or a column, none 0: a turn or a lost corner shows.
  const auto patterned = [] {
    TByteMap brush(2 * r, 2 * r);
    for (int y = 0; y < brush.Height(); ++y)
      for (int x = 0; x < brush.Width(); ++x) brush.SetValue(x, y, static_cast<uint8_t>(40 + (x * 7 + y * 13) % 200));
    return brush;
  };
  const TPoint start{60, 60};
  const TPoint ends[] = {{90, 90}, {84, 92}, {28, 84}, {30, 30}, {60, 100}, {100, 60}};
  for (const TPoint end : ends) {
    TDabSettings s;
    s.Radius = r;
    s.PaintOnce = false;
    s.Color = 0xFF0000FF;
    s.Brush = patterned();
    s.RotateBrush = true;
    const TByteMap& brush = s.Brush;
    TBitmap32 picture(120, 120);
    picture.Clear(0);
    // The first dab at the start, the second, turned, a whole step later.
    const double dx = end.X - start.X, dy = end.Y - start.Y, len = std::hypot(dx, dy);
    const int step = int(len);
    TRetouchStroke stroke(picture, s, nullptr);
    stroke.LineTo(start.X, start.Y, step);
    stroke.LineTo(end.X, end.Y, step);
    const TPoint centre{int(std::lround(start.X + dx * step / len)), int(std::lround(start.Y + dy * step / len))};
    const double a = std::atan2(dy, dx), c = std::cos(a), sn = std::sin(a);
    std::vector<int> painted, twin;
    bool pastTheSquare = false;
    for (int wy = -window; wy <= window; ++wy)
      for (int wx = -window; wx <= window; ++wx) {
        painted.push_back(AlphaComponent(picture.Pixel(centre.X + wx, centre.Y + wy)));
        const double u = wx * c + wy * sn, v = -wx * sn + wy * c;
        const int bx = int(std::floor((u + r) * brush.Width() / (2 * r) + 1e-6));
        const int by = int(std::floor((v + r) * brush.Height() / (2 * r) + 1e-6));
        const bool inside = bx >= 0 && by >= 0 && bx < brush.Width() && by < brush.Height();
        twin.push_back(inside ? brush.Value(bx, by) : 0);
        pastTheSquare = pastTheSquare || (inside && (std::abs(wx) > r || std::abs(wy) > r));
      }
    EXPECT_EQ(painted, twin) << "to " << end.X << ", " << end.Y;
    const bool slanting = std::fabs(std::remainder(a, 3.14159265358979323846 / 2)) > 0.1;
    EXPECT_EQ(pastTheSquare, slanting) << "to " << end.X << ", " << end.Y;
  }
}

TEST(RetouchSelection, PlaceFromMovesAndStretchesTheSelection) {
  TSelectionMask drawn;
  drawn.SetSize(60, 40);
  drawn.SelectRectangle({10, 10, 20, 16});
  drawn.Feather(1);  // values between 0 and 255 on its edge, which a move keeps
  const TRect from = drawn.Bounds();
  TSelectionMask placed;
  placed.SetSize(60, 40);
  struct Case {
    TRect to;
  } cases[] = {
      {{from.Left + 25, from.Top + 7, from.Right + 25, from.Bottom + 7}},  // moved
      {{from.Left, from.Top, from.Left + 2 * from.Width(), from.Top + 2 * from.Height()}},  // twice as large
      {{50, 30, 50 + from.Width(), 30 + from.Height()}},  // partly past the picture: cut off
  };
  for (const Case& c : cases) {
    placed.PlaceFrom(drawn, c.to);
    ASSERT_TRUE(placed.HasSelection());
    EXPECT_EQ(placed.Bounds(), IntersectOf(c.to, TRect{0, 0, 60, 40}));
    const int sx = c.to.Width() / from.Width(), sy = c.to.Height() / from.Height();
    for (int y = c.to.Top; y < std::min(c.to.Bottom, 40); ++y)
      for (int x = c.to.Left; x < std::min(c.to.Right, 60); ++x)
        ASSERT_EQ(placed.Value(x, y), drawn.Value(from.Left + (x - c.to.Left) / sx, from.Top + (y - c.to.Top) / sy))
            << x << ", " << y;
  }
  // Nothing to place, or nowhere to place it: no selection.
  TSelectionMask none;
  none.SetSize(60, 40);
  placed.PlaceFrom(none, {0, 0, 10, 10});
  EXPECT_FALSE(placed.HasSelection());
  placed.PlaceFrom(drawn, {5, 5, 5, 5});
  EXPECT_FALSE(placed.HasSelection());
}

TEST(RetouchHistory, UndoRedoRestoreExactPixelsAndKeepOnlyTheChange) {
  TBitmap32 b;
  RedDisc(b);
  TBitmap32 original;
  original.Assign(b);
  TRetouchHistory h;
  h.Begin(b);
  FloodFill(b, 0, 0, 0xFF0000FF, 0);
  h.Commit(b);
  TBitmap32 filled;
  filled.Assign(b);
  h.Begin(b);
  b.SetPixel(60, 60, clWhite32);
  h.Commit(b);
  EXPECT_EQ(h.UndoCount(), 2);
  h.Undo(b);
  EXPECT_EQ(std::memcmp(b.Bits(), filled.Bits(), 64 * 64 * 4), 0);
  h.Undo(b);
  EXPECT_EQ(std::memcmp(b.Bits(), original.Bits(), 64 * 64 * 4), 0);
  EXPECT_FALSE(h.CanUndo());
  h.Redo(b);
  h.Redo(b);
  EXPECT_EQ(b.Pixel(60, 60), clWhite32);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FF);
  EXPECT_FALSE(h.CanRedo());
  // A new step clears the redo list; a step that changed nothing still counts.
  h.Undo(b);
  h.Begin(b);
  h.Commit(b);
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.UndoCount(), 2);
  EXPECT_EQ(TRetouchHistory::Difference(b, b), TRect{});
  b.SetPixel(5, 7, 0);
  EXPECT_EQ(TRetouchHistory::Difference(b, filled), (TRect{5, 7, 6, 8}));
}

TEST(RetouchHistory, StepLimitAndByteCapDropTheOldest) {
  TBitmap32 b(32, 32);
  TRetouchHistory h;
  for (int i = 0; i < 51; ++i) {
    h.Begin(b);
    b.Clear(Color32(uint8_t(i), 0, 0));
    h.Commit(b);
  }
  EXPECT_EQ(h.UndoCount(), 50);
  while (h.CanUndo()) h.Undo(b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(0, 0, 0));  // the state after the first step

  // Noise does not deflate: four 256 KiB steps do not fit under 600 KB.
  TBitmap32 n(256, 256);
  std::mt19937 rng(7);
  TRetouchHistory capped;
  capped.SetByteCap(600000);
  for (int i = 0; i < 4; ++i) {
    capped.Begin(n);
    for (int64_t p = 0; p < n.PixelCount(); ++p) n.Bits()[p] = rng() | 0xFF000000;
    capped.Commit(n);
    EXPECT_LE(capped.Bytes(), 600000);
  }
  EXPECT_GE(capped.UndoCount(), 1);
  EXPECT_LT(capped.UndoCount(), 4);
}

}  // namespace
}  // namespace orv
