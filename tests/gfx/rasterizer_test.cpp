#include "platform/gfx/rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/stroke.h"
#include "tests/gfx/pixel_pass_kit.h"
#include "tests/support/coverage.h"

namespace orv {
namespace {

using test::CoverageOf;
using test::CoverageSum;
using test::ReadCoverage;
using test::TCoverage;

// The plain reference: 16 x 16 point samples per pixel, each judged by its winding
// number. A pixel is mixed when its samples hold windings more than one apart (+1 and -1
// where two lobes of a self-crossing contour meet, or 0 and 2 beside a thin sliver):
// the filler measures the signed area of the winding, which equals the covered area
// only while a pixel holds two neighbouring winding values, so mixed pixels may differ
// from the samples by much more.
struct TReference {
  TCoverage Coverage;
  std::vector<bool> Mixed;
};

TReference ReferenceOf(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode, int w, int h) {
  constexpr int n = 16;
  std::vector<int> inside(size_t(w) * h, 0), lo(size_t(w) * h, 1 << 30), hi(size_t(w) * h, -(1 << 30));
  std::vector<std::pair<double, int>> crossings;
  for (int sy = 0; sy < h * n; ++sy) {
    const double py = (sy + 0.5) / n;
    crossings.clear();
    for (const auto& c : contours)
      for (size_t i = 0; i < c.size(); ++i) {
        const TFloatPoint& a = c[i];
        const TFloatPoint& b = c[(i + 1) % c.size()];
        if ((a.Y <= py) == (b.Y <= py)) continue;
        crossings.push_back({a.X + (py - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y), b.Y > a.Y ? 1 : -1});
      }
    std::sort(crossings.begin(), crossings.end());
    // Winding of a sample = sum over the crossings left of it (the total is 0).
    size_t k = 0;
    int winding = 0;
    for (int sx = 0; sx < w * n; ++sx) {
      const double px = (sx + 0.5) / n;
      while (k < crossings.size() && crossings[k].first < px) winding += crossings[k++].second;
      const size_t at = size_t(sy / n) * w + sx / n;
      inside[at] += mode == pfAlternate ? (winding & 1) : (winding != 0);
      lo[at] = std::min(lo[at], winding);
      hi[at] = std::max(hi[at], winding);
    }
  }
  TReference r{{w, h, {}}, {}};
  for (size_t i = 0; i < inside.size(); ++i) {
    r.Coverage.Values.push_back(static_cast<uint8_t>(std::lround(inside[i] * 255.0 / (n * n))));
    r.Mixed.push_back(hi[i] - lo[i] > 1);
  }
  return r;
}

// A rounded rectangle, each corner's quarter in `steps` pieces, clockwise on screen or not.
TArrayOfFloatPoint RoundRect(double l, double t, double r, double b, double radius, int steps,
                             bool clockwise = true) {
  TArrayOfFloatPoint c;
  const double cx[4] = {r - radius, l + radius, l + radius, r - radius};
  const double cy[4] = {t + radius, t + radius, b - radius, b - radius};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= steps; ++i) {
      const double a = -(k * 90 + i * 90.0 / steps) * M_PI / 180;
      c.push_back({float(cx[k] + radius * std::cos(a)), float(cy[k] + radius * std::sin(a))});
    }
  if (!clockwise) std::reverse(c.begin(), c.end());
  return c;
}

TArrayOfFloatPoint Pentagram(float cx, float cy, float r) {
  TArrayOfFloatPoint p;
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;  // every second corner of a pentagon
    p.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
  }
  return p;
}

TEST(Rasterizer, CoverageOfOffsetShapesSumsToTheirArea) {
  struct Case {
    const char* name;
    TArrayOfFloatPoint points;
    double area;
  } cases[] = {
      {"half-pixel square", {{10.5f, 10.5f}, {20.5f, 10.5f}, {20.5f, 20.5f}, {10.5f, 20.5f}}, 100},
      {"quarter offsets", {{3.25f, 7.75f}, {8.5f, 7.75f}, {8.5f, 9.0f}, {3.25f, 9.0f}}, 5.25 * 1.25},
      {"triangle", {{2.3f, 1.1f}, {27.9f, 4.6f}, {9.4f, 28.2f}}, 0},
      {"counter-clockwise", {{10.5f, 10.5f}, {10.5f, 20.5f}, {20.5f, 20.5f}, {20.5f, 10.5f}}, 100},
  };
  for (auto& c : cases) {
    if (c.area == 0) {  // shoelace
      for (size_t i = 0; i < c.points.size(); ++i) {
        const auto& a = c.points[i];
        const auto& b = c.points[(i + 1) % c.points.size()];
        c.area += (double(a.X) * b.Y - double(b.X) * a.Y) / 2;
      }
      c.area = std::fabs(c.area);
    }
    for (TPolyFillMode mode : {pfAlternate, pfWinding}) {
      const TCoverage b = CoverageOf({c.points}, mode, 32, 32);
      EXPECT_NEAR(CoverageSum(b), c.area, c.area * 0.01) << c.name;
    }
  }
  // The half-pixel square: a full interior, half-covered sides, quarter-covered corners.
  const TCoverage b = CoverageOf({cases[0].points}, pfWinding, 32, 32);
  EXPECT_EQ(b.At(15, 15), 255);
  EXPECT_NEAR(b.At(10, 15), 128, 1);
  EXPECT_NEAR(b.At(15, 20), 128, 1);
  EXPECT_NEAR(b.At(20, 20), 64, 1);
  EXPECT_EQ(b.At(9, 15), 0);
  EXPECT_EQ(b.At(21, 15), 0);
}

TEST(Rasterizer, PentagramCentreFollowsTheFillRule) {
  const TArrayOfArrayOfFloatPoint star{Pentagram(20, 20, 18)};
  const TCoverage winding = CoverageOf(star, pfWinding, 40, 40);
  const TCoverage alternate = CoverageOf(star, pfAlternate, 40, 40);
  EXPECT_EQ(winding.At(20, 21), 255);  // the pentagon inside winds twice
  EXPECT_EQ(alternate.At(20, 21), 0);
  EXPECT_EQ(winding.At(20, 6), 255);  // an arm winds once: filled in both
  EXPECT_EQ(alternate.At(20, 6), 255);
  EXPECT_GT(CoverageSum(winding), CoverageSum(alternate) + 100);
}

TEST(Rasterizer, DrawsOnlyInsideBitmapAndClipRect) {
  // A triangle reaching far past every side of the bitmap, and a ring around the clip.
  const TArrayOfArrayOfFloatPoint shape{
      {{-300.5f, -20.25f}, {90.75f, 5.5f}, {10.25f, 400.5f}},
      {{-5.5f, 13.3f}, {70.2f, 9.9f}, {30.1f, 70.7f}},
  };
  for (TPolyFillMode mode : {pfAlternate, pfWinding}) {
    const TCoverage full = CoverageOf(shape, mode, 48, 40);
    TBitmap32 clipped(48, 40);
    clipped.Clear(clBlack32);
    clipped.SetClipRect({7, 5, 31, 29});
    FillPolyPolygon(clipped, shape, clWhite32, mode);
    // Outside the clip nothing changes; inside, the clipped edges may land 1/256 pixel
    // apart from the whole ones, a level or so of coverage.
    const TCoverage cov = ReadCoverage(clipped);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) {
        const bool inside = x >= 7 && x < 31 && y >= 5 && y < 29;
        if (inside)
          ASSERT_NEAR(cov.At(x, y), full.At(x, y), 2) << x << "," << y;
        else
          ASSERT_EQ(clipped.Pixel(x, y), clBlack32) << x << "," << y;
      }
    // And the unclipped picture matches the reference near the borders too.
    const TReference ref = ReferenceOf(shape, mode, 48, 40);
    for (int y : {0, 1, 38, 39})
      for (int x = 0; x < 48; ++x) ASSERT_NEAR(full.At(x, y), ref.Coverage.At(x, y), 16) << x << "," << y;
  }
}

TEST(Rasterizer, HugeCoordinatesAreClippedExactly) {
  const float big = 1e9f;
  const TArrayOfArrayOfFloatPoint all{{{-big, -big}, {big, -big}, {big, big}, {-big, big}}};
  const TCoverage b = CoverageOf(all, pfWinding, 9, 7);
  EXPECT_DOUBLE_EQ(CoverageSum(b), 63);
  // A half-plane whose edge crosses the bitmap from far away.
  const TArrayOfArrayOfFloatPoint half{{{-big, 3.5f}, {big, 3.5f}, {big, big}, {-big, big}}};
  const TCoverage h = CoverageOf(half, pfWinding, 9, 7);
  EXPECT_NEAR(CoverageSum(h), 9 * 3.5, 0.05);
}

TEST(Rasterizer, DegenerateInputDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    TArrayOfArrayOfFloatPoint contours;
  } cases[] = {
      {"no contour", {}},
      {"empty contour", {{}}},
      {"one point", {{{5, 5}}}},
      {"two equal points", {{{5, 5}, {5, 5}}}},
      {"two points", {{{1, 1}, {9, 8}}}},
      {"collinear", {{{1, 1}, {5, 5}, {9, 9}}}},
      {"same point thrice", {{{3, 4}, {3, 4}, {3, 4}}}},
      {"NaN coordinate", {{{1, 1}, {9, nan}, {9, 9}, {1, 9}}}},
      {"infinite coordinate", {{{1, 1}, {inf, 1}, {9, 9}}}},
      {"horizontal only", {{{1, 4}, {9, 4}, {4, 4}}}},
  };
  for (const auto& c : cases) {
    for (TPolyFillMode mode : {pfAlternate, pfWinding}) {
      const TCoverage b = CoverageOf(c.contours, mode, 12, 12);
      EXPECT_EQ(CoverageSum(b), 0) << c.name;
    }
  }
  TBitmap32 empty;
  FillPolyPolygon(empty, TArrayOfArrayOfFloatPoint{{{0, 0}, {9, 0}, {9, 9}}}, clWhite32, pfWinding);
  TBitmap32 b(4, 4);
  b.SetClipRect({2, 2, 2, 4});
  FillPolyPolygon(b, TArrayOfArrayOfFloatPoint{{{0, 0}, {9, 0}, {9, 9}}}, clWhite32, pfWinding);
  EXPECT_EQ(CoverageSum(ReadCoverage(b)), 0);
}

// Random self-crossing polygons of up to 12 points, one or two contours, partly outside
// a small bitmap, against the supersampled reference. Apart from mixed pixels, a pixel
// may differ only by the reference's own sampling error: a 16 x 16 grid can misjudge up
// to 1/16 of a pixel along each edge through it.
TEST(Rasterizer, MatchesSupersampledReferenceOnRandomPolygons) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> coord(-4.0f, 36.0f);
  int pixels = 0, compared = 0;
  double totalDiff = 0, comparedDiff = 0;
  for (int round = 0; round < 40; ++round) {
    TArrayOfArrayOfFloatPoint contours(1 + round % 2);
    for (auto& c : contours) {
      const int n = 3 + static_cast<int>(rng() % 10);
      for (int i = 0; i < n; ++i) c.push_back({coord(rng), coord(rng)});
    }
    const TPolyFillMode mode = round % 3 == 0 ? pfWinding : pfAlternate;
    const TCoverage b = CoverageOf(contours, mode, 32, 32);
    const TReference ref = ReferenceOf(contours, mode, 32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int diff = std::abs(int(b.At(x, y)) - ref.Coverage.At(x, y));
        totalDiff += diff;
        ++pixels;
        if (ref.Mixed[size_t(y) * 32 + x]) continue;
        ++compared;
        comparedDiff += diff;
        ASSERT_LE(diff, 24) << "round " << round << " pixel " << x << "," << y;
      }
  }
  EXPECT_GT(compared, pixels * 95 / 100);
  EXPECT_LT(comparedDiff / compared, 0.3);
  EXPECT_LT(totalDiff / pixels, 1.0);  // mixed pixels included
}

TEST(Rasterizer, FixedPointInputMatchesFloat) {
  const TArrayOfFloatPoint star = Pentagram(17.3f, 15.9f, 14.2f);
  TArrayOfFixedPoint fixed;
  for (const auto& p : star)
    fixed.push_back({TFixed(std::lround(p.X * 65536.0)), TFixed(std::lround(p.Y * 65536.0))});
  TArrayOfFloatPoint back;
  for (const auto& p : fixed) back.push_back({FixedToFloat(p.X), FixedToFloat(p.Y)});
  TBitmap32 a(36, 32), b(36, 32);
  FillPolyPolygon(a, TArrayOfArrayOfFloatPoint{back}, clWhite32, pfWinding);
  FillPolyPolygon(b, TArrayOfArrayOfFixedPoint{fixed}, clWhite32, pfWinding);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 36; ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
}

// The fused span writer against BlendSpanCoverage, byte for byte, over both combine
// modes, colours of several alphas and a background of random pixels.
TEST(Rasterizer, FusedSpansEqualBlendSpanCoverage) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coord(-3.0f, 43.0f);
  for (int round = 0; round < 24; ++round) {
    TPolygonRasterizer r;
    for (int k = 0; k < 2; ++k) {
      TArrayOfFloatPoint c;
      for (int i = 0; i < 7; ++i) c.push_back({coord(rng), coord(rng)});
      c.push_back({coord(rng), c.back().Y});  // a horizontal edge: runs of partial coverage
      r.AddContour(c.data(), c.size());
    }
    const uint8_t alphas[] = {255, 128, 1, 254};
    const TColor32 color = WithAlpha(rng(), alphas[round % 4]);
    const TCombineMode combine = round % 2 ? cmMerge : cmBlend;
    const TPolyFillMode mode = (round / 2) % 2 ? pfWinding : pfAlternate;
    TBitmap32 plain(40, 40), fused(40, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        TColor32 p = rng();
        if (x % 7 == 0) p &= 0x00FFFFFF;  // some transparent background too
        plain.SetPixel(x, y, p);
        fused.SetPixel(x, y, p);
      }
    plain.SetCombineMode(combine);
    fused.SetCombineMode(combine);
    r.SetFusedSpans(false);
    r.Fill(plain, color, mode);
    r.SetFusedSpans(true);
    r.Fill(fused, color, mode);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(fused.Pixel(x, y), plain.Pixel(x, y)) << round << ": " << x << "," << y;
  }
}

// Contours read in place from one buffer fill as the same contours added: the same
// pixels, the same contours left out (too short, or with a coordinate that is no number).
TEST(Rasterizer, ContoursInOneBufferFillAsAdded) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-5.0f, 65.0f);
  for (int round = 0; round < 8; ++round) {
    TFlatContours flat;
    TPolygonRasterizer added;
    for (int k = 0; k < 40; ++k) {
      const size_t count = k % 9 == 4 ? 2 : 3 + size_t(rng() % 6);
      flat.Starts.push_back(flat.Points.size());
      for (size_t i = 0; i < count; ++i) flat.Points.push_back({coord(rng), coord(rng)});
      if (k % 13 == 6) flat.Points.back().Y = std::numeric_limits<float>::quiet_NaN();
      added.AddContour(flat.Points.data() + flat.Begin(size_t(k)), count);
    }
    const TPolyFillMode mode = round % 2 ? pfWinding : pfAlternate;
    const TColor32 color = WithAlpha(rng(), round % 4 == 1 ? 255 : uint8_t(90 + round));
    TBitmap32 a(60, 60), b(60, 60);
    a.Clear(0xFF336699);
    b.Clear(0xFF336699);
    a.SetClipRect({3, 2, 57, 59});
    b.SetClipRect({3, 2, 57, 59});
    added.Fill(a, color, mode);
    TPolygonRasterizer inPlace;
    inPlace.FillContours(b, flat, color, mode);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(b.Pixel(x, y), a.Pixel(x, y)) << round << ": " << x << "," << y;
  }
}

TEST(Rasterizer, ContoursCombineByTheFillRule) {
  // A square with a square hole: the inner contour runs the same way (even-odd makes
  // the hole, non-zero fills it) or the other way (a hole under both rules).
  const TArrayOfFloatPoint outer{{2, 2}, {22, 2}, {22, 22}, {2, 22}};
  const TArrayOfFloatPoint same{{7, 7}, {17, 7}, {17, 17}, {7, 17}};
  const TArrayOfFloatPoint reversed{{7, 7}, {7, 17}, {17, 17}, {17, 7}};
  EXPECT_EQ(CoverageSum(CoverageOf({outer, same}, pfAlternate, 24, 24)), 300);
  EXPECT_EQ(CoverageSum(CoverageOf({outer, same}, pfWinding, 24, 24)), 400);
  EXPECT_EQ(CoverageSum(CoverageOf({outer, reversed}, pfWinding, 24, 24)), 300);
  EXPECT_EQ(CoverageSum(CoverageOf({outer, reversed}, pfAlternate, 24, 24)), 300);
}

// A large fill goes to the row workers in bands cut where only upright edges cross;
// the pixels must be those of the fill on one thread: round rectangles (cuts between
// the corners), a frame with a hole, a side of zig-zags between upright stretches, a
// turned square (no cut at all), in both rules, blended and merged, with a clip.
TEST(Rasterizer, LargeFillsInBandsMatchOneThread) {
  TArrayOfFloatPoint zigzag{{20.5f, 10.25f}, {500, 10.25f}};
  for (int y = 40; y < 1880; y += 300) {  // upright, then three slanted teeth
    zigzag.push_back({500, float(y)});
    for (int k = 0; k < 3; ++k) zigzag.push_back({k % 2 ? 500.0f : 470.3f, float(y + 20 * k + 20)});
  }
  zigzag.push_back({500, 1890.6f});
  zigzag.push_back({20.5f, 1890.6f});
  const TArrayOfFloatPoint turned{{300, 5}, {595, 950}, {300, 1895}, {5, 950}};
  const std::vector<TArrayOfArrayOfFloatPoint> shapes = {
      {RoundRect(-6.3, -6.3, 590.7, 1880.2, 80.4, 12)},
      {RoundRect(10, 12.5, 580, 1850, 40, 12), RoundRect(60, 70, 530, 1790, 25.5, 12, false)},
      {zigzag},
      {turned},
  };
  for (size_t s = 0; s < shapes.size(); ++s)
    for (int round = 0; round < 4; ++round) {
      const TPolyFillMode mode = round % 2 ? pfWinding : pfAlternate;
      auto fill = [&](int workers) {
        const TRowWorkerCountScope scope(workers);
        TBitmap32 b(600, 1900);
        b.Clear(0x80336699);
        b.SetCombineMode(round / 2 ? cmMerge : cmBlend);
        if (round == 3) b.SetClipRect({7, 33, 590, 1871});
        TPolygonRasterizer r;
        r.AddContours(shapes[s]);
        r.Fill(b, 0xC0E0A020, mode);
        return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
      };
      EXPECT_EQ(fill(8), fill(1)) << "shape " << s << ", round " << round;
    }
}

// The edges in bins of rows against the plain twin, one list of active edges carried
// from row to row, byte for byte: random self-crossing polygons in both rules, partly
// outside the bitmap, clipped and not, tall enough that edges cross many bins; the
// outlines of random lines (hundreds of small pieces sharing their sides); huge
// coordinates; both span writers, blended and merged; and fills large enough for the
// row workers, on 1 and on 4 of them.
TEST(Rasterizer, BinsMatchThePlainSweep) {
  std::mt19937 rng(2024);
  auto polygons = [&](int w, int h, int count, int points) {
    std::uniform_real_distribution<float> x(-0.2f * w, 1.2f * w), y(-0.2f * h, 1.2f * h);
    TArrayOfArrayOfFloatPoint contours(static_cast<size_t>(count));
    for (auto& c : contours)
      for (int i = 0; i < points; ++i) c.push_back({x(rng), y(rng)});
    return contours;
  };
  auto outlines = [&](int w, int h, int lines) {
    std::uniform_real_distribution<float> x(-10.0f, w + 10.0f), y(-10.0f, h + 10.0f), step(-4.0f, 4.0f);
    std::uniform_real_distribution<float> width(0.4f, 5.0f);
    TFlatContours flat;
    for (int k = 0; k < lines; ++k) {
      TArrayOfFloatPoint line{{x(rng), y(rng)}};
      for (int i = 0; i < 60; ++i) line.push_back({line.back().X + step(rng), line.back().Y + step(rng)});
      AppendPolylineOutline(flat, line.data(), line.size(), k % 2 == 0, width(rng));
    }
    TArrayOfArrayOfFloatPoint contours;
    for (size_t i = 0; i < flat.Count(); ++i)
      contours.emplace_back(flat.Points.begin() + std::ptrdiff_t(flat.Begin(i)),
                            flat.Points.begin() + std::ptrdiff_t(flat.End(i)));
    return contours;
  };
  const float big = 3e7f;
  const struct Case {
    const char* name;
    int w, h;
    TArrayOfArrayOfFloatPoint contours;
    bool clip;
    int workers;
  } cases[] = {
      {"polygons", 70, 300, polygons(70, 300, 2, 9), false, 1},
      {"polygons, clipped", 70, 300, polygons(70, 300, 3, 7), true, 1},
      {"many small polygons", 130, 90, polygons(130, 90, 60, 4), false, 1},
      {"outlines", 120, 100, outlines(120, 100, 12), false, 1},
      {"outlines, clipped", 120, 100, outlines(120, 100, 12), true, 1},
      {"huge coordinates", 50, 60, {{{-big, 3.3f}, {big, 17.9f}, {20.5f, big}}, {{5, -big}, {45.2f, 59.9f}, {0.1f, 30}}},
       false, 1},
      {"large, one worker", 1100, 1000, polygons(1100, 1000, 2, 12), false, 1},
      {"large, four workers", 1100, 1000, polygons(1100, 1000, 2, 12), false, 4},
      {"large outlines, four workers, clipped", 1024, 1100, outlines(1024, 1100, 400), true, 4},
  };
  for (const Case& c : cases)
    for (int round = 0; round < 4; ++round) {
      const TPolyFillMode mode = round % 2 ? pfWinding : pfAlternate;
      const bool merge = round / 2 == 1;
      const TColor32 color = WithAlpha(rng(), round == 3 ? 255 : uint8_t(60 + 50 * round));
      auto fill = [&](bool bins, bool fused) {
        const TFastPathScope path(fpFillBins, bins);
        const TRowWorkerCountScope workers(c.workers);
        TBitmap32 b(c.w, c.h);
        b.Clear(0x9F4070A0);
        b.SetCombineMode(merge ? cmMerge : cmBlend);
        if (c.clip) b.SetClipRect({c.w / 9, c.h / 7, c.w - c.w / 5, c.h - 3});
        TPolygonRasterizer r;
        r.SetFusedSpans(fused);
        r.AddContours(c.contours);
        r.Fill(b, color, mode);
        return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
      };
      const std::vector<TColor32> plain = fill(false, false);
      for (bool fused : {false, true}) {
        EXPECT_EQ(test::FirstDifference(fill(true, fused), plain, c.w), "")
            << c.name << ", round " << round << (fused ? ", fused" : "");
      }
    }
}

// The span writer's vector runs and its prefetching of the target against the plain
// loops (fpVectorLoops off), on AVX2 where the processor has it and with SSE2 forced,
// byte for byte; and all of them against BlendSpanCoverage pixel by pixel (the fused
// writer off). The figures are those the shapes fill, small and at print size: an
// ellipse, a star, a rounded rectangle, a ring with a hole and random self-crossing
// contours; on backgrounds with transparent and half-transparent pixels, whose alpha
// the blend keeps; opaque and translucent colours, both rules, both combine modes,
// clipped and not, and a fill large enough for the row workers.
TEST(Rasterizer, VectorSpansMatchThePlainLoops) {
  auto ellipse = [](double cx, double cy, double rx, double ry, int n, bool clockwise) {
    TArrayOfFloatPoint c;
    for (int i = 0; i < n; ++i) {
      const double a = (clockwise ? 1 : -1) * i * 2 * M_PI / n;
      c.push_back({float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a))});
    }
    return c;
  };
  auto star = [](double cx, double cy, double r, int points) {
    TArrayOfFloatPoint c;
    for (int i = 0; i < 2 * points; ++i) {
      const double a = -M_PI / 2 + i * M_PI / points, k = i % 2 ? 0.45 : 1.0;
      c.push_back({float(cx + k * r * std::cos(a)), float(cy + k * 0.8 * r * std::sin(a))});
    }
    return c;
  };
  std::mt19937 rng(31);
  auto crossing = [&](int w, int h, int points) {
    std::uniform_real_distribution<float> x(-0.1f * w, 1.1f * w), y(-0.1f * h, 1.1f * h);
    TArrayOfFloatPoint c;
    for (int i = 0; i < points; ++i) c.push_back({x(rng), y(rng)});
    return c;
  };
  const struct Case {
    const char* name;
    int w, h;
    TArrayOfArrayOfFloatPoint contours;
    TPolyFillMode mode;
    bool clip;
    int workers;
  } cases[] = {
      {"small star", 40, 36, {star(20.3, 18.1, 17, 5)}, pfAlternate, false, 1},
      {"small ellipse, clipped", 40, 36, {ellipse(19.7, 18.2, 22, 13.5, 40, true)}, pfWinding, true, 1},
      {"print-size ellipse", 1100, 960, {ellipse(540.4, 480.3, 520.2, 450.7, 1400, true)}, pfAlternate, false, 1},
      {"print-size star", 1100, 960, {star(560.5, 490.2, 540, 7)}, pfAlternate, false, 1},
      {"print-size rounded rectangle, clipped", 1100, 960, {RoundRect(20.5, 30.25, 1070.7, 930.1, 160.3, 24)},
       pfAlternate, true, 1},
      {"ring, non-zero", 900, 700, {ellipse(450, 350, 430, 330, 700, true), ellipse(455, 345, 300, 200, 500, false)},
       pfWinding, false, 1},
      {"self-crossing", 300, 260, {crossing(300, 260, 11), crossing(300, 260, 7)}, pfAlternate, false, 1},
      {"self-crossing, non-zero, clipped", 300, 260, {crossing(300, 260, 13)}, pfWinding, true, 1},
      {"print-size ellipse, four workers", 1100, 960, {ellipse(550, 480, 560, 470, 1400, false)}, pfAlternate,
       false, 4},
  };
  for (const Case& c : cases) {
    std::vector<TColor32> ground(size_t(c.w) * c.h);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const uint32_t a = (x / 7 + y / 5) % 9 == 0 ? 0 : (x / 3 + y) % 11 == 0 ? 0x60 : 0xFF;
        ground[size_t(y) * c.w + x] = a << 24 | uint32_t(x * 0x0301 + y * 0x050007);
      }
    for (const TColor32 color : {0xFF2050C0u, 0x80E0A020u, 0x01FFFFFFu, 0xFE102030u})
      for (const TCombineMode combine : {cmBlend, cmMerge}) {
        enum TLoops { lpPlain, lpSse2, lpBest, lpBlendSpan };
        auto fill = [&](TLoops loops) {
          const TFastPathScope vectors(fpVectorLoops, loops != lpPlain), wide(fpWideVectors, loops != lpSse2);
          const TRowWorkerCountScope workers(c.workers);
          TBitmap32 b(c.w, c.h);
          std::copy(ground.begin(), ground.end(), b.Bits());
          b.SetCombineMode(combine);
          if (c.clip) b.SetClipRect({c.w / 6, c.h / 5, c.w - c.w / 7, c.h - 2});
          TPolygonRasterizer r;
          r.SetFusedSpans(loops != lpBlendSpan);
          r.AddContours(c.contours);
          r.Fill(b, color, c.mode);
          return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
        };
        const std::vector<TColor32> plain = fill(lpPlain);
        for (const TLoops loops : {lpSse2, lpBest, lpBlendSpan}) {
          EXPECT_EQ(test::FirstDifference(fill(loops), plain, c.w), "")
              << c.name << ", colour " << std::hex << color << std::dec << (combine == cmMerge ? ", merged" : "")
              << ", loops " << loops;
        }
      }
  }
}

}  // namespace
}  // namespace orv
