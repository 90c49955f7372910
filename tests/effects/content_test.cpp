// The frames and textures shipped under data/: each frame's window lets the photo
// through, each texture tile wraps without a seam, and none outgrows its share.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/image_codec.h"
#include "platform/imaging/png_codec.h"

namespace orv {
namespace {

const std::filesystem::path Data = std::filesystem::path(ORVELLE_GOLDEN) / ".." / ".." / "data";

bool Load(const std::filesystem::path& file, TBitmap32& b, uintmax_t& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
  bytes = data.size();
  imaging::DecodePng(data.data(), data.size(), b, {});
  return !b.Empty();
}

TEST(ShippedContent, FramesHaveATransparentWindow) {
  for (const char* name : {"mat", "rounded mat", "gold bevel", "instant photo"}) {
    TBitmap32 b;
    uintmax_t bytes = 0;
    ASSERT_TRUE(Load(Data / "frames" / (std::string(name) + ".png"), b, bytes)) << name;
    EXPECT_LE(bytes, 200u * 1024) << name;
    EXPECT_EQ(b.Width(), 1600) << name;
    EXPECT_EQ(b.Height(), 1200) << name;
    EXPECT_EQ(b.Pixel(800, 600) >> 24, 0u) << name;
    EXPECT_EQ(b.Pixel(400, 400) >> 24, 0u) << name;
    EXPECT_EQ(b.Pixel(2, 2) >> 24, 255u) << name;
    EXPECT_EQ(b.Pixel(1597, 1197) >> 24, 255u) << name;
  }
}

// The mean difference between neighbouring columns (and rows) inside the tile, and
// across its wrap: a seam stands out as a much larger step at the wrap.
TEST(ShippedContent, TexturesWrapWithoutASeam) {
  for (const char* name : {"paper", "canvas", "linen", "kraft"}) {
    TBitmap32 b;
    uintmax_t bytes = 0;
    ASSERT_TRUE(Load(Data / "textures" / (std::string(name) + ".png"), b, bytes)) << name;
    EXPECT_LE(bytes, 150u * 1024) << name;
    ASSERT_EQ(b.Width(), 512);
    ASSERT_EQ(b.Height(), 512);
    auto step = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      const TColor32 a = b.Pixel(x0, y0), c = b.Pixel(x1, y1);
      double d = 0;
      for (int s = 0; s < 24; s += 8) d += std::abs(int((a >> s) & 0xFF) - int((c >> s) & 0xFF));
      return d;
    };
    double inside = 0, wrap = 0;
    for (int32_t i = 0; i < 512; ++i) {
      inside += step(255, i, 256, i) + step(i, 255, i, 256);
      wrap += step(511, i, 0, i) + step(i, 511, i, 0);
    }
    EXPECT_LE(wrap, 1.5 * inside + 512) << name << " inside " << inside << " wrap " << wrap;
  }
}

// What the libraries offer: backgrounds at print size within their byte share, picture
// cliparts cut out by their alpha, and the texture browser's JPEG tiles in folders.
TEST(ShippedContent, LibraryPictures) {
  struct Case { std::string file; int32_t width, height; uintmax_t maxBytes; bool cutOut; } cases[] = {
      {"backgrounds/dawn.jpg", 3000, 2000, 400 * 1024, false},
      {"backgrounds/meadow.jpg", 3000, 2000, 400 * 1024, false},
      {"backgrounds/sea.jpg", 3000, 2000, 400 * 1024, false},
      {"backgrounds/dusk.jpg", 3000, 2000, 400 * 1024, false},
      {"cliparts/star.png", 512, 512, 100 * 1024, true},
      {"cliparts/heart.png", 512, 512, 100 * 1024, true},
      {"cliparts/ribbon.png", 512, 512, 100 * 1024, true},
      {"cliparts/balloon.png", 512, 512, 100 * 1024, true},
      {"textures/Paper/laid.jpg", 512, 512, 100 * 1024, false},
      {"textures/Paper/recycled.jpg", 512, 512, 100 * 1024, false},
      {"textures/Fabric/denim.jpg", 512, 512, 100 * 1024, false},
      {"textures/Fabric/felt.jpg", 512, 512, 100 * 1024, false},
  };
  for (const Case& c : cases) {
    std::ifstream in(Data / c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    EXPECT_LE(data.size(), c.maxBytes) << c.file;
    TBitmap32 b;
    DecodeImage(data, b);
    EXPECT_EQ(b.Width(), c.width) << c.file;
    EXPECT_EQ(b.Height(), c.height) << c.file;
    if (c.cutOut) {
      EXPECT_EQ(b.Pixel(2, 2) >> 24, 0u) << c.file;          // a corner shows what is under it
      EXPECT_EQ(b.Pixel(256, 256) >> 24, 255u) << c.file;    // the middle is the clipart
    }
  }
}

}  // namespace
}  // namespace orv
