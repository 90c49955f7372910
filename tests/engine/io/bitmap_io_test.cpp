#include "engine/io/bitmap_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/pictures.h"

namespace orv {

namespace {

TMemoryStream Encoded(const TBitmap32& b, TImageFormat format) {
  TMemoryStream s;
  EncodeImage(b, format, s, {.Quality = 92});
  s.SetPosition(0);
  return s;
}

// The filter written the plain way, in doubles: the reference for the fast one.
TColor32 ReferencePixel(const TBitmap32& src, int32_t tw, int32_t th, int32_t x, int32_t y) {
  auto weights = [](int32_t n, int32_t t, int32_t i, std::vector<std::pair<int32_t, double>>& out) {
    const double scale = double(n) / t, radius = std::max(1.0, scale), c = (i + 0.5) * scale - 0.5;
    out.clear();
    for (int32_t j = 0; j < n; ++j) {
      const double w = 1.0 - std::abs(j - c) / radius;
      if (w > 0) out.push_back({j, w});
    }
  };
  std::vector<std::pair<int32_t, double>> wx, wy;
  weights(src.Width(), tw, x, wx);
  weights(src.Height(), th, y, wy);
  double sum = 0, ch[4] = {0, 0, 0, 0};
  for (auto [sy, vy] : wy)
    for (auto [sx, vx] : wx) {
      const TColor32 c = src.Pixel(sx, sy);
      const double w = vx * vy, a = AlphaComponent(c) / 255.0;
      ch[0] += w * a * BlueComponent(c);
      ch[1] += w * a * GreenComponent(c);
      ch[2] += w * a * RedComponent(c);
      ch[3] += w * a;
      sum += w;
    }
  const double alpha = ch[3] / sum;
  if (alpha <= 0) return 0;
  auto channel = [&](int i) { return uint8_t(std::clamp(std::lround(ch[i] / ch[3]), 0L, 255L)); };
  return Color32(channel(2), channel(1), channel(0), uint8_t(std::lround(alpha * 255)));
}

}  // namespace

TEST(ReducedSize, TheLimitingSideKeepsItsShownSize) {
  struct Case { int32_t w, h, tw, th, rw, rh; const char* note; } cases[] = {
      // The worked example: 3000 x 4000 for 40 x 50 mm at 300 dpi, targets 472 x 591.
      // By orientation alone it would be 443 x 591, narrower than the 472 shown.
      {3000, 4000, 472, 591, 472, 629, "portrait, width limits"},
      {4000, 3000, 472, 591, 788, 591, "landscape, height limits (472 x 354 by orientation)"},
      {3000, 4000, 354, 591, 443, 591, "both rules agree"},
      {200, 100, 118, 59, 118, 59, "same ratios"},
      {3000, 4000, 3500, 100, 3000, 4000, "not larger in both directions: kept"},
      {3000, 4000, 472, 4000, 3000, 4000, "equal height: kept"},
      {3000, 4000, 0, 0, 3000, 4000, "no target"},
      {10000, 2, 100, 1, 5000, 1, "a strip"},
      {50000, 3, 2, 1, 16666, 1, "height limits"},
      {3, 50000, 1, 2, 1, 16666, "width limits"},
  };
  for (const auto& c : cases) {
    const TPoint r = ReducedSize(c.w, c.h, c.tw, c.th);
    EXPECT_EQ(r.X, c.rw) << c.note;
    EXPECT_EQ(r.Y, c.rh) << c.note;
    if (r.X != c.w) {
      EXPECT_TRUE(r.X >= c.tw && r.Y >= c.th) << c.note;
    }
  }
}

TEST(LoadBitmap32FromStream, WorkedExampleIsDecodedAtTheShownSizeOrMore) {
  TBitmap32 photo;
  test::MakePicture(photo, 3000, 4000);
  TMemoryStream jpeg = Encoded(photo, ifJpeg);
  photo.Delete();
  TBitmap32 b;
  int changes = 0;
  b.OnChange = [&](TBitmap32&) { ++changes; };
  LoadBitmap32FromStream(b, jpeg, 40, 50, 600);  // 600 dpi is taken as 300
  EXPECT_EQ(b.Width(), 472);
  EXPECT_EQ(b.Height(), 629);
  EXPECT_TRUE(b.IsMemoryMapped());
  EXPECT_GE(changes, 1);
  // Top-left is dark, the colour ramps survive the DCT scaling and the filter.
  EXPECT_LT(RedComponent(b.Pixel(2, 2)), 8);
  EXPECT_GT(RedComponent(b.Pixel(469, 300)), 245);
  EXPECT_GT(GreenComponent(b.Pixel(200, 626)), 245);
}

TEST(LoadBitmap32FromStream, ResolutionsAndSizesThatKeepThePicture) {
  TBitmap32 source;
  test::MakePicture(source, 200, 100);
  struct Case { float w, h, dpi; int32_t rw, rh; } cases[] = {
      {20, 10, 150, 118, 59},  // 118.1 x 59.06 target pixels
      {20, 10, 300, 200, 100}, // the shown size needs every pixel
      {20, 10, 1200, 200, 100},
      {20, 10, 0, 200, 100},   // no resolution: full size
      {0, 10, 150, 200, 100},  // no width
      {5, 5, 254, 100, 50},    // 50 x 50 target: the width ratio limits
  };
  for (const auto& c : cases) {
    for (TImageFormat format : {ifPng, ifJpeg}) {
      TMemoryStream s = Encoded(source, format);
      TBitmap32 b;
      LoadBitmap32FromStream(b, s, c.w, c.h, c.dpi);
      EXPECT_EQ(b.Width(), c.rw) << c.w << " mm at " << c.dpi << " " << ImageFormatName(format);
      EXPECT_EQ(b.Height(), c.rh) << c.w << " mm at " << c.dpi << " " << ImageFormatName(format);
    }
  }
  // A bitmap with pixels is left as it is, and the stream is not read.
  TBitmap32 full;
  full.SetSize(3, 3);
  full.Clear(clWhite32);
  TMemoryStream s = Encoded(source, ifPng);
  LoadBitmap32FromStream(full, s, 0, 0, 0);
  EXPECT_EQ(full.Width(), 3);
  EXPECT_EQ(full.Pixel(1, 1), clWhite32);
  EXPECT_EQ(s.Position(), 0);
  // Damaged bytes raise and leave the bitmap empty.
  TMemoryStream junk(std::vector<uint8_t>(100, 7));
  TBitmap32 b;
  EXPECT_THROW(LoadBitmap32FromStream(b, junk, 10, 10, 300), EImageError);
  EXPECT_TRUE(b.Empty());
}

TEST(SaveBitmap32ToStream, PngForAnyTransparencyElseJpeg) {
  TBitmap32 b;
  test::MakePicture(b, 40, 30);
  TMemoryStream opaque;
  SaveBitmap32ToStream(b, opaque);
  EXPECT_EQ(SniffImageFormat(opaque.Memory(), size_t(opaque.Size())).Format, ifJpeg);
  b.SetPixel(17, 9, WithAlpha(b.Pixel(17, 9), 254));
  TMemoryStream alpha;
  SaveBitmap32ToStream(b, alpha);
  EXPECT_EQ(SniffImageFormat(alpha.Memory(), size_t(alpha.Size())).Format, ifPng);
  alpha.SetPosition(0);
  TBitmap32 back;
  LoadBitmap32FromStream(back, alpha, 0, 0, 0);
  EXPECT_EQ(back.Pixel(17, 9), b.Pixel(17, 9));
}

TEST(ReduceBitmap32Linear, MatchesThePlainFilterAndIsTheSameOnAnyWorkerCount) {
  std::mt19937 random(7);
  TBitmap32 source(97, 61);
  for (int32_t y = 0; y < source.Height(); ++y)
    for (int32_t x = 0; x < source.Width(); ++x) {
      const uint32_t v = random();
      // Rows from 30 down are opaque (the fast path); above, some pixels have alpha.
      source.SetPixel(x, y, y < 30 && (x + y) % 5 == 0 ? v : (v | 0xFF000000));
    }
  for (auto [tw, th] : {std::pair{31, 20}, {96, 60}, {97, 61}, {40, 61}, {13, 7}, {60, 97}}) {
    TBitmap32 fast(tw, th);
    ReduceBitmap32Linear(source, fast);
    int worst = 0;
    for (int32_t y = 0; y < th; ++y)
      for (int32_t x = 0; x < tw; ++x) {
        const TColor32 a = fast.Pixel(x, y), b = ReferencePixel(source, tw, th, x, y);
        for (int s = 0; s < 32; s += 8) {
          // Colour under nearly no alpha carries no weight; compare it only where it shows.
          if (s < 24 && AlphaComponent(b) < 8) continue;
          worst = std::max(worst, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
        }
      }
    EXPECT_LE(worst, 1) << tw << " x " << th;
    for (int workers : {1, 2, 8}) {
      TRowWorkerCountScope scope(workers);
      TBitmap32 again(tw, th);
      ReduceBitmap32Linear(source, again);
      EXPECT_EQ(std::memcmp(again.Bits(), fast.Bits(), size_t(fast.PixelCount()) * 4), 0) << workers << " workers";
    }
  }
  // The same size copies exactly.
  TBitmap32 same(97, 61);
  ReduceBitmap32Linear(source, same);
  for (int32_t y = 0; y < 61; ++y)
    for (int32_t x = 0; x < 97; ++x)
      if (AlphaComponent(source.Pixel(x, y))) {
        ASSERT_EQ(same.Pixel(x, y), source.Pixel(x, y));
      }
}

TEST(ReduceBitmap32Linear, FlatAreasStayFlatAndClearPixelsDoNotBleed) {
  TBitmap32 source(64, 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      source.SetPixel(x, y, x < 32 ? Color32(255, 0, 0, 0) : Color32(20, 90, 200));  // clear red beside opaque blue
  TBitmap32 small(10, 10);
  ReduceBitmap32Linear(source, small);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const TColor32 c = small.Pixel(x, y);
      if (AlphaComponent(c) == 0) continue;
      EXPECT_EQ(c & 0xFFFFFF, Color32(20, 90, 200) & 0xFFFFFF) << x << "," << y;  // no red creeps in
    }
  EXPECT_EQ(small.Pixel(9, 5), Color32(20, 90, 200));
  EXPECT_EQ(small.Pixel(0, 5), 0u);
}

}  // namespace orv
