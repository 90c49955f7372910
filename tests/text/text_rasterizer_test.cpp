// Text in the system's fonts: extents that do not depend on the orientation, and glyphs
// that land in the cell the orientation gives, each quarter turn the upright picture
// turned.
#include "platform/text/text_rasterizer.h"

#include <gtest/gtest.h>

#include "tests/support/pictures.h"

namespace orv {
namespace {

constexpr TColor32 kGround = 0xFFFFFFFF;

// The bounding box of the pixels that are not the ground; empty when none.
TRect Inked(const TBitmap32& b) { return test::InkedRect(b, kGround); }

struct Text : ::testing::Test {
  TTextRasterizer& text = TTextRasterizer::Shared();
  TTextStyle style;
  void SetUp() override {
    if (!text.Available()) GTEST_SKIP() << "fontconfig knows no font on this system";
    style.EmPixels = 14;
  }
  void Draw(TBitmap32& b, int32_t orientation, int32_t x, int32_t y, const TRect& clip) {
    b.SetSize(120, 120);
    b.Clear(kGround);
    style.Orientation = orientation;
    text.Draw(b, clip, x, y, style, u"Hg 40", 0xFF000000);
  }
};

TEST_F(Text, ExtentsGrowWithTheTextAndIgnoreTheOrientation) {
  const TTextExtent e = text.Measure(style, u"Hg 40");
  EXPECT_GT(e.Width, 20);
  EXPECT_GE(e.Height, 14);
  EXPECT_GT(text.Measure(style, u"Hg 400").Width, e.Width);
  EXPECT_EQ(text.Measure(style, u"").Width, 0);
  for (int32_t o : {900, 2700}) {
    style.Orientation = o;
    EXPECT_EQ(text.Measure(style, u"Hg 40"), e) << o;
  }
  style.Family = "NoSuchFamilyAnywhere";  // fontconfig's nearest face stands in
  EXPECT_GT(text.Measure(style, u"Hg 40").Width, 0);
  EXPECT_FALSE(text.FontFile(style).empty());
}

TEST_F(Text, EachQuarterTurnIsTheUprightPictureTurned) {
  const TTextExtent e = text.Measure(style, u"Hg 40");
  TBitmap32 up, ccw, cw;
  const TRect all{0, 0, 120, 120};
  Draw(up, 0, 10, 20, all);
  Draw(ccw, 900, 30, 110, all);  // runs upward from (30, 110)
  Draw(cw, 2700, 90, 10, all);   // runs downward from (90, 10)
  const TRect inked = Inked(up);
  ASSERT_FALSE(inked.IsEmpty());
  // Inside the cells: (x, y)..(x + w, y + h); (x, y - w)..(x + h, y); (x - h, y)..(x, y + w).
  EXPECT_EQ(IntersectOf(inked, {10, 20, 10 + e.Width, 20 + e.Height}), inked);
  const TRect i900 = Inked(ccw), i2700 = Inked(cw);
  EXPECT_EQ(IntersectOf(i900, {30, 110 - e.Width, 30 + e.Height, 110}), i900);
  EXPECT_EQ(IntersectOf(i2700, {90 - e.Height, 10, 90, 10 + e.Width}), i2700);
  for (int32_t v = 0; v < e.Height; ++v)
    for (int32_t u = 0; u < e.Width; ++u) {
      const TColor32 p = up.Pixel(10 + u, 20 + v);
      ASSERT_EQ(ccw.Pixel(30 + v, 110 - 1 - u), p) << u << "," << v;
      ASSERT_EQ(cw.Pixel(90 - 1 - v, 10 + u), p) << u << "," << v;
    }
}

TEST_F(Text, OnlyTheClipChanges) {
  TBitmap32 b;
  Draw(b, 0, 10, 20, {0, 0, 25, 120});
  EXPECT_FALSE(Inked(b).IsEmpty());
  EXPECT_LE(Inked(b).Right, 25);
}

}  // namespace
}  // namespace orv
