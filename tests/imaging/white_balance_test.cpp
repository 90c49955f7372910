// White balance: the reference colour turns white, the grey-world balance turns the
// picture's mean grey, and neither touches alpha or a transparent pixel.
#include "platform/imaging/white_balance.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(WhiteBalance, ReferenceColourBecomesWhite) {
  TBitmap32 b(3, 1);
  b.SetPixel(0, 0, Color32(200, 180, 150, 255));  // the reference
  b.SetPixel(1, 0, Color32(100, 90, 75, 128));    // half of it, half transparent
  b.SetPixel(2, 0, Color32(200, 180, 150, 0));    // transparent: kept as it is
  WhiteBalanceToColor(b, 200, 180, 150);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(1, 0), Color32(128, 128, 128, 128));
  EXPECT_EQ(b.Pixel(2, 0), Color32(200, 180, 150, 0));
  // A black reference channel counts as 1 and does not divide by zero.
  WhiteBalanceToColor(b, 0, 255, 255);
  EXPECT_EQ(b.Pixel(1, 0), Color32(255, 128, 128, 128));
}

TEST(WhiteBalance, GreyWorldTakesTheCastOut) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, Color32(120, 100, 80, 255));
  b.SetPixel(1, 0, Color32(60, 50, 40, 255));
  const auto gains = GreyWorldGains(b);
  EXPECT_DOUBLE_EQ(gains[0], 450.0 / 540.0);
  AutoWhiteBalance(b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(100, 100, 100, 255));
  EXPECT_EQ(b.Pixel(1, 0), Color32(50, 50, 50, 255));
  // Nothing opaque to measure: the picture stays.
  TBitmap32 clear(2, 2);
  clear.Clear(0x00FF0000);
  AutoWhiteBalance(clear);
  EXPECT_EQ(clear.Pixel(1, 1), 0x00FF0000u);
}

}  // namespace
}  // namespace orv
