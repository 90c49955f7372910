#include "engine/raster/samplers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "engine/raster/sampler_loops.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/fast_paths.h"
#include "tests/support/golden.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::FillRandom;
using test::FillRandomMixed;

TFloatRect FloatRect(const TRect& r) { return {float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)}; }

// The same affine map, but reporting no linear transform: the sampler then maps every
// pixel on its own.
class TPointwise : public TdtpGenericTransform {
public:
  TdtpTransform M;
  std::unique_ptr<TdtpGenericTransform> Create() const override { return std::make_unique<TPointwise>(); }
  bool Invert() override { return M.Invert(); }
  void Transform(const TFloatPoint& p, TFloatPoint& q) const override { M.Transform(p, q); }
  void Assign(const TdtpGenericTransform& s) override {
    if (auto* o = dynamic_cast<const TPointwise*>(&s)) M.Assign(o->M);
  }
};

TEST(MapSampler, SpreadSteps) {
  struct Case { int64_t total; int32_t n; std::vector<int64_t> steps; } cases[] = {
    {10, 4, {0, 2, 5, 7, 10}},
    {-10, 4, {0, -2, -5, -7, -10}},
    {3, 3, {0, 1, 2, 3}},
    {0, 2, {0, 0, 0}},
    {7, 1, {0, 7}},
  };
  std::vector<int64_t> steps;
  for (const auto& c : cases) {
    TdtpMapSampler::SpreadSteps(c.total, c.n, steps);
    EXPECT_EQ(steps, c.steps) << c.total << " over " << c.n;
  }
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i) {
    const int64_t total = int64_t(rng() % 200001) - 100000;
    const int32_t n = int32_t(rng() % 3000) + 1;
    TdtpMapSampler::SpreadSteps(total, n, steps);
    for (int32_t k = 0; k <= n; k += 97) ASSERT_EQ(steps[size_t(k)], k * total / n) << total << " " << n << " " << k;
    ASSERT_EQ(steps[size_t(n)], total);
  }
}

TEST(MapSampler, OversamplingOffsets) {
  TdtpMapSampler s;
  EXPECT_EQ(s.Oversampling(), 2);
  const std::vector<TFloatPoint> two = {{-0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}};
  EXPECT_EQ(s.SubPixelOffsets(), two);
  s.SetOversampling(3);
  ASSERT_EQ(s.SampleCount(), 9);
  const float t = 1.0f / 3.0f;
  const float v[3] = {-t, 0, t};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(s.SubPixelOffsets()[size_t(j + 3 * i)].X, v[i], 1e-6);
      EXPECT_NEAR(s.SubPixelOffsets()[size_t(j + 3 * i)].Y, v[j], 1e-6);
    }
}

TEST(MapSampler, IllegalOversamplingKeepsThePrevious) {
  TdtpMapSampler s;
  s.SetOversampling(3);
  for (int n : {0, 7, -5, 100}) {
    try {
      s.SetOversampling(n);
      ADD_FAILURE() << n << " accepted";
    } catch (const ESamplerError& e) {
      EXPECT_STREQ(e.what(), "Illegal oversampling value");
    }
    EXPECT_EQ(s.Oversampling(), 3);
    EXPECT_EQ(s.SampleCount(), 9);
    EXPECT_EQ(s.SubPixelOffsets().size(), 9u);
  }
  s.SetOversampling(-3);  // same count as now: nothing to change
  EXPECT_EQ(s.Oversampling(), 3);
  s.SetOversampling(1);
  EXPECT_EQ(s.SampleCount(), 1);
  EXPECT_TRUE(s.SubPixelOffsets().empty());
}

TEST(MapSampler, IdentityCopiesPixelsExactly) {
  TBitmap32 src(13, 9);
  FillRandom(src, 11);
  TdtpTransform identity;
  for (int n : {1, 2, 3, 6}) {
    TdtpMapSampler s;
    s.SetOversampling(n);
    s.SetSource(&src);
    s.SetTransform(&identity);
    for (int y = 0; y < src.Height(); ++y) {
      const TColor32* row = s.GetRow(0, y, src.Width());
      for (int x = 0; x < src.Width(); ++x) ASSERT_EQ(row[x], src.Pixel(x, y)) << n << " at " << x << "," << y;
    }
    // Through Render, opaque onto opaque, inside a larger destination.
    TBitmap32 opaque(13, 9), dst(20, 15);
    for (int64_t i = 0; i < opaque.PixelCount(); ++i) opaque.Bits()[i] = src.Bits()[i] | 0xFF000000;
    dst.Clear(clBlack32);
    TdtpTransform shift;
    shift.Translate(4, 3);
    s.SetSource(&opaque);
    s.SetDestination(&dst);
    s.SetTransform(&shift);
    s.Render(FloatRect(opaque.ClipRect()));
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) {
        const bool inside = x >= 4 && x < 17 && y >= 3 && y < 12;
        ASSERT_EQ(dst.Pixel(x, y), inside ? opaque.Pixel(x - 4, y - 3) : clBlack32) << n << " at " << x << "," << y;
      }
  }
}

TEST(MapSampler, HalfPixelShiftInterpolates) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, Color32(0, 0, 0));
  src.SetPixel(1, 0, Color32(200, 100, 50));
  TdtpTransform half;
  half.Translate(0.5, 0);
  TdtpMapSampler s;
  s.SetOversampling(1);
  s.SetSource(&src);
  s.SetTransform(&half);
  EXPECT_EQ(s.GetRow(1, 0, 1)[0], Color32(100, 50, 25));
  // Oversampled, the pixel straddling the edge is covered half by each source pixel,
  // and the mean of the four sub-samples is truncated.
  src.SetPixel(1, 0, Color32(255, 101, 51));
  s.SetOversampling(2);
  EXPECT_EQ(s.GetRow(1, 0, 1)[0], Color32(127, 50, 25));
}

TEST(MapSampler, NothingOutsideOrWithoutAnInverse) {
  TBitmap32 src(8, 8);
  src.Clear(clWhite32);
  TBitmap32 dst(16, 16);
  dst.Clear(clBlack32);
  TdtpMapSampler s;
  s.SetSource(&src);
  s.SetDestination(&dst);
  TdtpTransform far;
  far.Translate(100, -3);
  s.SetTransform(&far);
  s.Render(FloatRect(src.ClipRect()));
  TdtpTransform flat;
  flat.Scale(1, 0);
  s.SetTransform(&flat);
  EXPECT_EQ(s.InverseTransform(), nullptr);
  s.Render(FloatRect(src.ClipRect()));
  TdtpTransform above;
  above.Translate(-20, -20);
  s.SetTransform(&above);
  s.Render(FloatRect(src.ClipRect()));
  for (int64_t i = 0; i < dst.PixelCount(); ++i) ASSERT_EQ(dst.Bits()[i], clBlack32) << i;
}

TEST(MapSampler, OntoItsOwnSourceReadsTheOriginal) {
  TBitmap32 b(24, 20), expected(24, 20), original;
  FillRandom(b, 9);
  for (int64_t i = 0; i < b.PixelCount(); ++i) b.Bits()[i] |= 0xFF000000;
  expected.Assign(b);
  original.Assign(b);
  TdtpTransform t;
  t.Rotate(20, 12, 10);
  t.Translate(2, 1);
  TdtpMapSampler s;
  s.SetTransform(&t);
  s.SetSource(&original);
  s.SetDestination(&expected);
  s.Render(FloatRect(original.ClipRect()));
  s.SetSource(&b);
  s.SetDestination(&b);
  s.Render(FloatRect(b.ClipRect()));
  EXPECT_EQ(std::memcmp(b.Bits(), expected.Bits(), size_t(b.PixelCount()) * 4), 0);
  EXPECT_EQ(s.Source(), &b);
}

TEST(MapSampler, RandomTransformsDrawOnlyInTheirBoundingBox) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> any(-1, 1);
  TBitmap32 src(7, 5);
  FillRandom(src, 4);
  for (int round = 0; round < 200; ++round) {
    TdtpTransform t;
    t.Rotate(360 * any(rng), 3, 2);
    const double big = round % 10 == 0 ? 1e7 : 3;
    t.Scale(big * any(rng), big * any(rng));
    t.Translate(20 * any(rng) + 6, 20 * any(rng) + 5);
    TBitmap32 dst(12, 10);
    dst.Clear(clBlack32);
    TdtpMapSampler s;
    s.SetOversampling(1 + round % 3);
    s.SetSource(&src);
    s.SetDestination(&dst);
    s.SetTransform(&t);
    s.Render(FloatRect(src.ClipRect()));
    TFloatPoint c[4] = {{0, 0}, {7, 0}, {7, 5}, {0, 5}};
    t.TransformPoints(c, 4);
    float minX = c[0].X, maxX = c[0].X, minY = c[0].Y, maxY = c[0].Y;
    for (const auto& p : c) minX = std::min(minX, p.X), maxX = std::max(maxX, p.X), minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        if (x < std::floor(minX) || x > std::ceil(maxX) || y < std::floor(minY) || y > std::ceil(maxY)) {
          ASSERT_EQ(dst.Pixel(x, y), clBlack32) << round << " at " << x << "," << y;
        }
  }
}

TEST(MapSampler, OuterColourAndMasterAlpha) {
  TBitmap32 src(10, 10);
  src.Clear(clWhite32);
  src.SetOuterColor(Color32(0, 255, 0));
  src.SetMasterAlpha(128);
  TBitmap32 dst(30, 30);
  dst.Clear(clBlack32);
  TdtpTransform t;
  t.Rotate(45, 5, 5);
  t.Translate(10, 10);
  TdtpMapSampler s;
  s.SetOversampling(1);
  s.SetSource(&src);
  s.SetDestination(&dst);
  s.SetTransform(&t);
  s.Render(FloatRect(src.ClipRect()));
  // The bounding box's corner maps outside the source: the outer colour, at master alpha.
  EXPECT_EQ(dst.Pixel(9, 9), BlendColor32Ex(Color32(0, 255, 0), clBlack32, 128));
  EXPECT_EQ(dst.Pixel(15, 15), BlendColor32Ex(clWhite32, clBlack32, 128));
  EXPECT_EQ(dst.Pixel(5, 5), clBlack32);  // outside the bounding box
}

TEST(MapSampler, RowStepsAgreeWithPointwiseMapping) {
  TBitmap32 src(40, 30);
  FillRandom(src, 3);
  TdtpTransform t;
  t.Rotate(23, 20, 15);
  t.Scale(1.3, 0.9);
  t.Translate(5, 7);
  TPointwise p;
  p.M.Assign(t);
  for (int n : {1, 2}) {
    TdtpMapSampler a, b;
    a.SetOversampling(n), b.SetOversampling(n);
    a.SetSource(&src), b.SetSource(&src);
    a.SetTransform(&t), b.SetTransform(&p);
    for (int y = 0; y < 40; y += 3) {
      std::vector<TColor32> ra(60), rb(60);
      const TColor32* r = a.GetRow(0, y, 60);
      std::copy(r, r + 60, ra.begin());
      r = b.GetRow(0, y, 60);
      std::copy(r, r + 60, rb.begin());
      for (int x = 0; x < 60; ++x)
        for (int sh = 0; sh < 32; sh += 8) {
          // One 24.8 step of rounding apart at most: a few levels between random pixels.
          ASSERT_NEAR(int(ra[size_t(x)] >> sh & 255), int(rb[size_t(x)] >> sh & 255), 6) << n << " " << x << "," << y;
        }
    }
  }
}

TEST(MapSampler, RotatedPictureCoversItsArea) {
  // A test card: quarters in four colours with a dark ring, turned by 30 degrees.
  TBitmap32 src(80, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      TColor32 c = x < 40 ? (y < 30 ? Color32(220, 40, 40) : Color32(40, 160, 60))
                          : (y < 30 ? Color32(40, 80, 220) : Color32(240, 200, 40));
      const double r = std::hypot(x + 0.5 - 40, y + 0.5 - 30);
      if (r > 18 && r < 22) c = Color32(20, 20, 20);
      if ((x / 4 + y / 4) % 2 == 0 && y < 8) c = clWhite32;
      src.SetPixel(x, y, c);
    }
  TBitmap32 dst(140, 120);
  dst.Clear(Color32(190, 190, 190));
  TdtpTransform t;
  t.Rotate(30, 40, 30);
  t.Translate(30, 30);
  TdtpMapSampler s;  // oversampling 2, as cached shapes are drawn
  s.SetSource(&src);
  s.SetDestination(&dst);
  s.SetTransform(&t);
  s.Render(FloatRect(src.ClipRect()));
  test::WriteTestPng(dst, "map_sampler_rotated");
  // White onto black: the grey levels are the coverage, and a turned picture keeps
  // its area.
  TBitmap32 white(80, 60), cover(140, 120);
  white.Clear(clWhite32);
  cover.Clear(clBlack32);
  s.SetSource(&white);
  s.SetDestination(&cover);
  s.Render(FloatRect(white.ClipRect()));
  double area = 0;
  for (int64_t i = 0; i < cover.PixelCount(); ++i) area += RedComponent(cover.Bits()[i]) / 255.0;
  EXPECT_NEAR(area, 80.0 * 60.0, 80.0 * 60.0 * 0.01);
}

TEST(MapSampler, FastRowsMatchThePlainOnesOnRandomInputs) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> any(-1, 1);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  for (int round = 0; round < 400; ++round) {
    TBitmap32 src(1 + pick(40), 1 + pick(30));
    FillRandom(src, rng());
    if (round % 3 == 0) src.SetClipRect({pick(src.Width()), pick(src.Height()), pick(src.Width() + 1), pick(src.Height() + 1)});
    src.SetOuterColor(round % 2 ? TColor32(rng()) & 0x00FFFFFF : TColor32(rng()));
    const uint32_t alphas[] = {255, 0, 1, 128, uint32_t(pick(256))};
    src.SetMasterAlpha(alphas[round % 5]);
    src.SetCombineMode(round % 4 < 2 ? cmMerge : cmBlend);
    TdtpTransform t;
    t.Rotate(360 * any(rng), 10, 10);
    const double scale = round % 13 == 0 ? 1e6 : round % 7 == 0 ? 0.05 : 2;
    t.Scale(scale * any(rng), scale * any(rng));
    if (round % 11 == 0) t.Scale(1, 1e-3);  // nearly singular
    t.Translate(30 * any(rng) + 20, 30 * any(rng) + 15);
    if (round % 19 == 3) t.Translate(round % 2 ? 1e7 : -3e7, round % 3 ? 0 : 2e7);  // rows read far from the source
    if (round % 8 == 1) {  // moved by whole pixels (or nearly): the straight copy
      t.Assign(TdtpTransform());
      t.Translate(pick(60) - 20 + (round % 16 == 1 ? 0.001 : 0), pick(50) - 20);
    }
    TBitmap32 fast(50, 40), plain(50, 40);
    FillRandom(fast, uint32_t(round));
    plain.Assign(fast);
    TdtpMapSampler s;
    s.SetOversampling(1 + round % 6);
    s.SetSource(&src);
    s.SetTransform(&t);
    const TFloatRect part = round % 5 == 0 ? TFloatRect{-3, -2, 50, 40} : FloatRect(src.BoundsRect());
    s.SetDestination(&fast);
    s.Render(part);
    const int32_t y = pick(40), x = pick(50) - 10, n = 1 + pick(70);
    const std::vector<TColor32> fastRow(s.GetRow(x, y, n), s.GetRow(x, y, n) + n);
    {
      const TFastPathScope plainRows(fpFastRows, false);
      s.SetDestination(&plain);
      s.Render(part);
      const std::vector<TColor32> plainRow(s.GetRow(x, y, n), s.GetRow(x, y, n) + n);
      ASSERT_EQ(fastRow, plainRow) << "round " << round << " row " << y << " from " << x;
    }
    ASSERT_EQ(0, std::memcmp(fast.Bits(), plain.Bits(), size_t(fast.PixelCount()) * 4)) << "round " << round;
  }
}

TEST(MapSampler, OneSampleInnerLoopsMatchThePlainRows) {
  // Turned and scaled pictures at one sample a pixel, read row by row from spans that
  // start and end at varied places, so that the inner runs begin and end next to the
  // source's edges and leave every remainder of four. Each loop (the 256-bit one where
  // the processor has it, SSE2 with fpWideVectors off, plain with fpVectorLoops off)
  // against the rows of the unplanned path.
  struct Case { double angle, sx, sy; test::TAlphaKind alpha; bool clip; } cases[] = {
    {30, 1, 1, test::akRamp, false},          // the benchmark's turn
    {-7.5, 1.7, 1.7, test::akCutOut, false},  // enlarged: several pixels between two source pixels
    {91, 0.45, 0.6, test::akRamp, true},      // reduced past a quarter turn, inside a clip
    {180, 1, 1, test::akOpaque, false},       // upside down: both steps falling
    {0.3, 1, -1.2, test::akRamp, true},       // mirrored, nearly along the rows
  };
  std::mt19937 rng(31);
  for (const auto& c : cases) {
    TBitmap32 src;
    test::MakePicture(src, 67, 45, c.alpha);
    if (c.alpha == test::akRamp) {  // random pixels in the top rows: every byte value beside every other
      TBitmap32 noise(67, 6);
      FillRandom(noise, 8);
      std::copy_n(noise.Bits(), noise.PixelCount(), src.Bits());
    }
    if (c.clip) src.SetClipRect({3, 2, 61, 40});
    TdtpTransform t;
    t.Rotate(c.angle, 33, 22);
    t.Scale(c.sx, c.sy);
    t.Translate(40, 35);
    TdtpMapSampler s;
    s.SetOversampling(1);
    s.SetSource(&src);
    s.SetTransform(&t);
    for (int y = 0; y < 80; ++y) {
      const int32_t x = int32_t(rng() % 30) - 20, n = 60 + int32_t(rng() % 70);
      std::vector<TColor32> plain;
      {
        const TFastPathScope unplanned(fpFastRows, false);
        plain.assign(s.GetRow(x, y, n), s.GetRow(x, y, n) + n);
      }
      for (TFastPath off : {fpCount, fpWideVectors, fpVectorLoops}) {
        std::optional<TFastPathScope> scope;
        if (off != fpCount) scope.emplace(off, false);
        const std::vector<TColor32> row(s.GetRow(x, y, n), s.GetRow(x, y, n) + n);
        ASSERT_EQ(row, plain) << c.angle << " degrees, row " << y << " from " << x << ", switch " << off << " off";
      }
    }
  }
}

// A cache at the resolution of the page it goes on, moved by fractions of a pixel (a
// shape placed between pixels): its rows go in the shifted loops, eight pixels a step on
// AVX2, four with SSE2 forced, against the unplanned path's rows and blends, at one and
// four sub-samples, over pictures of varied alpha, inside a clip and beside the
// source's edges, onto a page larger than the picture so that every row has both ends.
TEST(MapSampler, ShiftedRowsMatchThePlainSampling) {
  struct Case { double dx, dy; bool clip; TCombineMode mode; uint32_t alpha; } cases[] = {
      {10.5, 7.5, false, cmMerge, 255},   // halfway between pixels both ways
      {3.25, 11.75, false, cmMerge, 255},
      {0.004, 0.996, false, cmBlend, 255},  // all but whole pixels
      {17.62, -4.31, true, cmMerge, 160},   // the top cut off, inside a clip, translucent
      {-6.9, 9.1, false, cmBlend, 90},      // the left cut off
      {40.37, 30.81, true, cmMerge, 255},   // the right and the bottom cut off
  };
  TBitmap32 mixed(53, 37), photo;
  FillRandomMixed(mixed, 4);
  test::MakePhotoLike(photo, 53, 37, 9);
  for (int64_t k = 0; k < photo.PixelCount(); k += 7) photo.Bits()[k] &= 0x3FFFFFFF;
  for (TBitmap32* src : {&mixed, &photo})
    for (const Case& c : cases)
      for (int over : {1, 2}) {
        src->ResetClipRect();
        if (c.clip) src->SetClipRect({2, 3, 50, 33});
        src->SetCombineMode(c.mode);
        src->SetOuterColor(0);
        TdtpTransform t;
        t.Translate(c.dx, c.dy);
        TdtpMapSampler s;
        s.SetOversampling(over);
        s.SetSource(src);
        s.SetMasterAlpha(c.alpha);
        s.SetTransform(&t);
        TBitmap32 page(83, 61);
        FillRandom(page, 21);
        auto render = [&](bool planned, std::optional<TFastPath> off) {
          std::optional<TFastPathScope> plain, scope;
          if (!planned) plain.emplace(fpFastRows, false);
          if (off) scope.emplace(*off, false);
          TBitmap32 b;
          b.Assign(page);
          s.SetDestination(&b);
          s.Render(FloatRect(src->BoundsRect()));
          std::vector<TColor32> rows(b.Bits(), b.Bits() + b.PixelCount());
          for (int32_t y = 0; y < 45; y += 4) {
            const int32_t x = y % 9 - 5, n = 30 + y;  // rows read through GetRow too
            rows.insert(rows.end(), s.GetRow(x, y, n), s.GetRow(x, y, n) + n);
          }
          return rows;
        };
        const std::vector<TColor32> sampled = render(false, std::nullopt);
        const char* loops[] = {"best", "SSE2", "plain"};
        const std::optional<TFastPath> off[] = {std::nullopt, fpWideVectors, fpVectorLoops};
        for (int i = 0; i < 3; ++i)
          ASSERT_EQ(render(true, off[i]), sampled)
              << loops[i] << " loops, moved by " << c.dx << ", " << c.dy << ", oversampling " << over;
      }
}

#if defined(__x86_64__)
TEST(MapSampler, BilinearRunAvx2MatchesLookupAnywhereInside) {
  if (!WideVectorsOn()) GTEST_SKIP() << "no AVX2 here";
  // Positions in any order (the loop takes each pixel's own), over the whole range where
  // the 2 x 2 neighbours are inside, its last row and column included, and every run
  // length up to three steps and a remainder.
  TBitmap32 src(23, 17);
  FillRandomMixed(src, 12);
  const int64_t lo = 128, hiX = (src.Width() - 2) * 256 + 128 + 255, hiY = (src.Height() - 2) * 256 + 128 + 255;
  std::mt19937 rng(13);
  for (int round = 0; round < 300; ++round) {
    const int32_t n = round % 16;
    const int64_t fx = int64_t(rng() % 500) - 250, fy = int64_t(rng() % 500) - 250;
    int64_t sx[16], sy[16];
    for (int32_t k = 0; k < n; ++k) {
      // Every fifth at a corner of the range: the last neighbours the loop may read.
      const bool edge = rng() % 5 == 0;
      sx[k] = (edge ? (rng() % 2 ? lo : hiX) : lo + int64_t(rng() % uint32_t(hiX - lo + 1))) - fx;
      sy[k] = (edge ? (rng() % 2 ? lo : hiY) : lo + int64_t(rng() % uint32_t(hiY - lo + 1))) - fy;
    }
    TColor32 out[16] = {};
    const int32_t done = sampler_detail::BilinearRunAvx2(src.Bits(), src.Width(), fx, fy, sx, sy, n, out);
    ASSERT_EQ(done, n & ~3) << n;
    for (int32_t k = 0; k < done; ++k)
      ASSERT_EQ(out[k], TdtpMapSampler::Lookup(src, fx + sx[k], fy + sy[k])) << "round " << round << " pixel " << k;
    for (int32_t k = done; k < 16; ++k) ASSERT_EQ(out[k], 0u) << "written past the steps it took, round " << round;
  }
}
#endif

TEST(MapSampler, FastBlendsMatchTheLineBlendsForEveryAlphaPair) {
  // Source alpha along x, destination alpha along y, random colours: the identity at
  // oversampling 1 hands every source pixel to the blend unchanged.
  TBitmap32 src(256, 256), dst(256, 256);
  FillRandom(src, 5);
  FillRandom(dst, 6);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      src.SetPixel(x, y, WithAlpha(src.Pixel(x, y), uint8_t(x)));
      dst.SetPixel(x, y, WithAlpha(dst.Pixel(x, y), uint8_t(y)));
    }
  TdtpTransform t;
  for (TCombineMode mode : {cmMerge, cmBlend})
    for (uint32_t master : {255u, 254u, 77u}) {
      src.SetCombineMode(mode);
      src.SetMasterAlpha(master);
      TBitmap32 out;
      out.Assign(dst);
      TdtpMapSampler s;
      s.SetOversampling(1);
      s.SetSource(&src);
      s.SetDestination(&out);
      s.SetTransform(&t);
      s.Render(FloatRect(src.ClipRect()));
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const TColor32 f = src.Pixel(x, y), b = dst.Pixel(x, y);
          const TColor32 want = mode == cmMerge ? MergeColor32Ex(f, b, master) : BlendColor32Ex(f, b, master);
          ASSERT_EQ(out.Pixel(x, y), want) << mode << " " << master << " at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace orv
