// The mask library under data/masks: what the generator drew must be usable as a
// bitmap mask: grey, opaque at the middle, fully transparent at the border, and small.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/imaging/image_codec.h"

namespace orv {
namespace {

const std::filesystem::path kMasks = std::filesystem::path(ORVELLE_GOLDEN) / ".." / ".." / "data" / "masks";

TEST(MaskContent, EachMaskIsGreyBlackAtTheBorderAndWhiteInside) {
  const char* names[] = {"soft-ellipse.png", "rounded-rectangle.png", "heart.png",
                         "star.png",         "torn-edge.png",         "brush-edge.png"};
  for (const char* name : names) {
    const std::filesystem::path file = kMasks / name;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_LE(std::filesystem::file_size(file), 80u * 1024) << name;
    TBitmap32 b;
    DecodeImageFile(file.string(), b);
    ASSERT_EQ(b.Width(), 1000) << name;
    ASSERT_EQ(b.Height(), 1000) << name;
    for (int64_t i = 0; i < b.PixelCount(); ++i) {
      const TColor32 c = b.Bits()[i];
      ASSERT_TRUE(RedComponent(c) == GreenComponent(c) && GreenComponent(c) == BlueComponent(c)) << name << " " << i;
      ASSERT_EQ(AlphaComponent(c), 255) << name;
    }
    for (int k = 0; k < 1000; ++k) {
      ASSERT_EQ(b.Pixel(k, 0) & 0xFFFFFF, 0u) << name;
      ASSERT_EQ(b.Pixel(k, 999) & 0xFFFFFF, 0u) << name;
      ASSERT_EQ(b.Pixel(0, k) & 0xFFFFFF, 0u) << name;
      ASSERT_EQ(b.Pixel(999, k) & 0xFFFFFF, 0u) << name;
    }
    EXPECT_EQ(b.Pixel(500, 500) & 0xFFFFFF, 0xFFFFFFu) << name;
    EXPECT_EQ(b.Pixel(500, 600) & 0xFFFFFF, 0xFFFFFFu) << name;
  }
}

}  // namespace
}  // namespace orv
