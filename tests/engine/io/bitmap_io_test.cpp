#include "engine/io/bitmap_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/raster/reduce.h"
#include "platform/gfx/fast_paths.h"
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

// A photo-like picture with fine noise, so that a JPEG of it is not tiny and every
// filter tap matters.
void NoisyPhoto(TBitmap32& b, int32_t w, int32_t h, uint32_t seed = 1) {
  std::mt19937 random(seed);
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int n = int(random() % 33) - 16;
      auto c = [n](int v) { return uint8_t(std::clamp(v + n, 0, 255)); };
      b.SetPixel(x, y, Color32(c(x * 255 / w), c(y * 255 / h), c(((x / 37 + y / 23) & 1) ? 190 : 60)));
    }
}

// The reduction's loops for a scope: the plain ones, the 128-bit ones, the best there are.
enum TLoops { lpPlain, lpSse2, lpBest };

class TLoopsScope {
public:
  explicit TLoopsScope(TLoops loops)
      : FVectors(fpVectorLoops, loops != lpPlain), FWide(fpWideVectors, loops == lpBest) {}

private:
  TFastPathScope FVectors, FWide;
};

constexpr TLoops FastLoops[] = {lpSse2, lpBest};

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), size_t(a.PixelCount()) * sizeof(TColor32)) == 0;
}

// A stream that is neither a memory stream nor contiguous: bytes come in pieces of at
// most Piece, and reading may fail from a given offset on.
class TPiecewiseStream : public TStream {
public:
  TPiecewiseStream(std::vector<uint8_t> bytes, int64_t piece, int64_t failAt = -1)
      : FBytes(std::move(bytes)), FPiece(piece), FFailAt(failAt) {}
  int64_t Read(void* buffer, int64_t count) override {
    if (FFailAt >= 0 && FPosition >= FFailAt) throw EReadError("Stream read error");
    const int64_t n = std::clamp<int64_t>(std::min(count, FPiece), 0, int64_t(FBytes.size()) - FPosition);
    std::memcpy(buffer, FBytes.data() + FPosition, size_t(n));
    FPosition += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : int64_t(FBytes.size());
    FPosition = std::clamp<int64_t>(base + offset, 0, int64_t(FBytes.size()));
    return FPosition;
  }

private:
  std::vector<uint8_t> FBytes;
  int64_t FPiece, FFailAt, FPosition = 0;
};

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

TEST(ReduceBitmap32Linear, FastLoopsGiveThePlainBytes) {
  // Sizes that reach every branch: remainders beside the four- and eight-pixel steps,
  // rows too narrow for the wide taps, reductions from a hair to fifteen-fold (more
  // taps than the fixed loops take), the same size, and enlargement.
  struct Case { int32_t w, h, tw, th; } cases[] = {
      {600, 400, 372, 248}, {97, 61, 31, 20}, {203, 98, 101, 49}, {5, 40, 3, 7}, {3, 3, 2, 2},
      {640, 90, 41, 6}, {130, 130, 129, 127}, {64, 48, 64, 48}, {20, 10, 37, 21}, {1000, 30, 330, 29},
  };
  std::mt19937 random(11);
  for (const auto& c : cases) {
    TBitmap32 source;
    NoisyPhoto(source, c.w, c.h, uint32_t(c.w));
    // Every fifth row has transparency: bands mix opaque and translucent rows.
    for (int32_t y = 2; y < c.h; y += 5)
      for (int32_t x = 0; x < c.w; x += 3) source.SetPixel(x, y, WithAlpha(source.Pixel(x, y), uint8_t(random())));
    TBitmap32 plain(c.tw, c.th);
    {
      TLoopsScope loops(lpPlain);
      ReduceBitmap32Linear(source, plain);
    }
    for (auto level : FastLoops)
      for (int workers : {1, 3, 8}) {
        TLoopsScope loops(level);
        TRowWorkerCountScope scope(workers);
        TBitmap32 fast(c.tw, c.th);
        ReduceBitmap32Linear(source, fast);
        EXPECT_TRUE(SamePixels(fast, plain)) << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th << " loops "
                                             << int(level) << ", " << workers << " workers";
      }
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

namespace orv {

// A JPEG is reduced while it is decoded, its bands shared among the row workers (one
// decoding ahead while the others filter behind it): the picture must be the one the two
// steps (decode whole, then reduce with the plain loops) give, from memory or from a
// stream read in pieces, on any worker count, with AVX2 or SSE2 loops, for chroma at
// half and at full resolution and sides of any parity, the last band short.
TEST(LoadBitmap32FromStream, JpegReducedOnTheWayIsTheDecodedPictureReduced) {
  struct Photo { int32_t w, h, quality; const char* name; } photos[] = {
      {1203, 801, 90, "4:2:0"},
      {1001, 667, 100, "4:4:4, odd sides"},
      {517, 1999, 90, "4:2:0, tall, odd sides"},
      {2001, 45, 100, "4:4:4, a strip of three bands"},
  };
  // The shown size: a reduction by 1.7 with no DCT scaling, by 4.1 (1/2 by the DCT,
  // then reduced) and by 9.7 (1/8 by the DCT where the picture is large enough).
  for (const Photo& p : photos) {
    TBitmap32 photo;
    NoisyPhoto(photo, p.w, p.h, uint32_t(p.w));
    TEncodeOptions encode;
    encode.Quality = p.quality;
    const std::vector<uint8_t> jpeg = EncodeImage(photo, ifJpeg, encode);
    for (const double by : {1.7, 4.1, 9.7}) {
      const float dpi = 254, wMM = float(p.w / by / 10), hMM = float(p.h / by / 10);
      const TPoint reduced = ReducedSize(p.w, p.h, int32_t(std::nearbyint(double(wMM) * dpi / 25.4)),
                                         int32_t(std::nearbyint(double(hMM) * dpi / 25.4)));
      ASSERT_LT(reduced.X, p.w) << p.name;
      TBitmap32 expected;
      {
        TDecodeOptions options;
        options.TargetWidth = reduced.X;
        options.TargetHeight = reduced.Y;
        TBitmap32 decoded;
        DecodeImage(jpeg, decoded, options);
        TLoopsScope loops(lpPlain);
        expected.SetSize(reduced.X, reduced.Y);
        ReduceBitmap32Linear(decoded, expected);
      }
      for (int workers : {1, 2, 8})
        for (int source = 0; source < 2; ++source) {
          // The loops the bands are filtered with: AVX2 where there is room, SSE2 forced.
          const TLoops level = FastLoops[(workers + source) % 2];
          TRowWorkerCountScope scope(workers);
          TLoopsScope loops(level);
          TBitmap32 b;
          if (source == 0) {
            TMemoryStream s(jpeg);
            LoadBitmap32FromStream(b, s, wMM, hMM, dpi);
            EXPECT_EQ(s.Position(), s.Size());
          } else {
            TPiecewiseStream s(jpeg, 1000);
            LoadBitmap32FromStream(b, s, wMM, hMM, dpi);
          }
          EXPECT_TRUE(b.IsMemoryMapped());
          EXPECT_TRUE(SamePixels(b, expected)) << p.name << ", reduced by " << by << ", " << workers << " workers, "
                                               << (source ? "pieces" : "memory") << (level == lpSse2 ? ", SSE2" : ", best loops");
        }
    }
  }
}

// Damage anywhere in a JPEG that is reduced on the way raises and leaves nothing, on
// any worker count: cut files, a flipped marker, a stream that fails to read on.
TEST(LoadBitmap32FromStream, DamagedJpegOnTheReducedPathRaises) {
  TBitmap32 photo;
  NoisyPhoto(photo, 900, 600);
  const std::vector<uint8_t> jpeg = EncodeImage(photo, ifJpeg, {.Quality = 90});
  std::vector<uint8_t> marker = jpeg;
  for (size_t i = jpeg.size() / 2; i + 1 < jpeg.size(); ++i)
    if (marker[i] == 0xFF && marker[i + 1] == 0x00) {  // a stuffed byte becomes a stray marker
      marker[i + 1] = 0xD9;
      break;
    }
  const std::vector<uint8_t> damaged[] = {
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 3)),
      std::vector<uint8_t>(jpeg.begin(), jpeg.end() - long(jpeg.size() / 10)),
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 300),  // inside the header
      marker,
  };
  for (int workers : {1, 8}) {
    TRowWorkerCountScope scope(workers);
    for (const auto& bytes : damaged) {
      TMemoryStream s(bytes);
      TBitmap32 b;
      EXPECT_THROW(LoadBitmap32FromStream(b, s, 60, 40, 300), EImageError) << bytes.size() << " bytes";
      EXPECT_TRUE(b.Empty());
    }
    TPiecewiseStream failing(jpeg, 4096, int64_t(jpeg.size() / 2));
    TBitmap32 b;
    EXPECT_THROW(LoadBitmap32FromStream(b, failing, 60, 40, 300), EImageError);
    EXPECT_TRUE(b.Empty());
  }
}

}  // namespace orv
