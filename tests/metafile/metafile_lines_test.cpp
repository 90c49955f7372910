// Lines: extended pens painted with a hatch or a pattern bitmap instead of their colour,
// and pens dashed by lengths of their own or every other pixel, thin ones pixel by pixel;
// written by our writer and, for the hatched pens, again through libuemf.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/hatch.h"
#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/golden.h"
#include "tests/support/metafile_writer.h"

namespace orv {
namespace {

using namespace test;

constexpr uint32_t kThickFlat = mf::PS_GEOMETRIC | mf::PS_SOLID | mf::PS_ENDCAP_FLAT;

// A pen 16 pixels wide painted with a hatch: its lines where the hatch has them (from
// the device's origin), the background colour or nothing between them by the
// background mode, nothing past the pen.
TEST(MetafilePens, HatchedPens) {
  struct Case {
    const char* name;
    uint32_t hatch;
    bool opaque;
  } cases[] = {
      {"vertical hatch, transparent gaps", mf::HS_VERTICAL, false},
      {"cross hatch, opaque gaps", mf::HS_CROSS, true},
      {"diagonal hatch, transparent gaps", mf::HS_FDIAGONAL, false},
  };
  auto scene = [](auto&& w, const Case& c) {
    w.SetBkMode(c.opaque ? mf::OPAQUE : mf::TRANSPARENT);
    if constexpr (std::is_same_v<std::decay_t<decltype(w)>, TEmfWriter>) w.SetBkColor(RefOf(kRgbBlue));
    w.ExtCreatePen(1, kThickFlat, 16, RefOf(kRgbRed), mf::BS_HATCHED, c.hatch);
    w.SelectObject(1);
    w.MoveTo(4, 32);
    w.LineTo(60, 32);
    return w.Finish();
  };
  for (const Case& c : cases)
    for (int writer = 0; writer < 2; ++writer) {
      if (writer && c.opaque) continue;  // the library's writer has no background colour record
      SCOPED_TRACE(::testing::Message() << c.name << (writer ? ", libuemf" : ", our writer"));
      const auto bytes = writer ? scene(TUemfEmfWriter(PixelFrame(64, 64)), c) : scene(TEmfWriter(PixelFrame(64, 64)), c);
      bool ok = false;
      const auto b = Played(bytes, 64, 64, nullptr, nullptr, &ok);
      EXPECT_TRUE(ok);
      int lines = 0;
      for (int y = 25; y < 39; ++y)
        for (int x = 6; x < 58; ++x) {
          const bool on = HatchCovers(THatch(c.hatch), x, y);
          lines += on;
          ASSERT_EQ(b->Pixel(x, y), on ? 0xFF000000 | kRgbRed : c.opaque ? 0xFF000000 | kRgbBlue : 0u) << x << "," << y;
        }
      EXPECT_GT(lines, 40);
      EXPECT_EQ(b->Pixel(30, 20), 0u);
      EXPECT_EQ(b->Pixel(30, 44), 0u);
    }
}

// A pen painted with a pattern bitmap tiles it pixel for pixel from the device's
// origin: a DIB carried by the record, in its colours or, one bit a pixel, in the text
// colour (clear bits) and the background colour (set bits).
TEST(MetafilePens, PatternPens) {
  struct Case {
    const char* name;
    uint32_t brushStyle;
    TDib pattern;
    std::array<uint32_t, 4> tile;  // rows of the 2 x 2 tile
  } cases[] = {
      {"dib pattern", mf::BS_DIBPATTERNPT, MakeDib(2, 2, {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00}),
       {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00}},
      {"pattern of one bit", mf::BS_PATTERN, MakeMonoDib({"01", "10"}), {0x00FF00, 0xFFFF00, 0xFFFF00, 0x00FF00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEmfWriter w(PixelFrame(64, 64));
    w.SetTextColor(RefOf(kRgbGreen));
    w.SetBkColor(RefOf(kRgbYellow));
    w.ExtCreatePen(1, kThickFlat, 12, RefOf(kRgbRed), c.brushStyle, mf::DIB_RGB_COLORS, &c.pattern);
    w.SelectObject(1);
    w.MoveTo(32, 4);
    w.LineTo(32, 60);
    bool ok = false;
    const auto b = Played(w.Finish(), 64, 64, nullptr, nullptr, &ok);
    EXPECT_TRUE(ok);
    for (int y = 8; y < 56; ++y)
      for (int x = 27; x < 37; ++x)
        ASSERT_EQ(b->Pixel(x, y), 0xFF000000 | c.tile[size_t(y % 2) * 2 + size_t(x % 2)]) << x << "," << y;
    EXPECT_EQ(b->Pixel(20, 30), 0u);
  }
}

// Dashes of the pen's own lengths: device pixels for a cosmetic pen, logical units for
// a geometric one (here played twice enlarged); PS_ALTERNATE sets every other pixel.
TEST(MetafilePens, StyledDashes) {
  struct Case {
    const char* name;
    uint32_t style, width;
    std::vector<uint32_t> dashes;
    std::vector<int> runs;  // device pixels on, off, on, ... from the line's start
  } cases[] = {
      {"cosmetic, three on and two off", mf::PS_USERSTYLE, 1, {3, 2}, {3, 2, 3, 2, 3, 2}},
      {"cosmetic, an odd count swaps on the second round", mf::PS_USERSTYLE, 1, {4, 1, 2}, {4, 1, 2, 4, 1, 2}},
      {"geometric, in logical units", mf::PS_GEOMETRIC | mf::PS_USERSTYLE | mf::PS_ENDCAP_FLAT, 1, {4, 2},
       {8, 4, 8, 4}},
      {"every other pixel", mf::PS_ALTERNATE, 1, {}, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool geometric = c.style & mf::PS_GEOMETRIC;
    const int scale = geometric ? 2 : 1;
    TEmfWriter w(PixelFrame(64 / scale, 8));
    w.ExtCreatePen(1, c.style, c.width, RefOf(kRgbRed), mf::BS_SOLID, 0, nullptr, c.dashes);
    w.SelectObject(1);
    w.MoveTo(0, 2);
    w.LineTo(64 / scale, 2);
    bool ok = false;
    const auto b = Played(w.Finish(), 64, 8 * scale, nullptr, nullptr, &ok);
    EXPECT_TRUE(ok);
    // The row through the line's middle.
    const int row = geometric ? 4 : 2;
    int x = 0;
    bool on = true;
    for (int run : c.runs) {
      for (int i = 0; i < run; ++i, ++x)  // (the frame's size in 0.01 mm rounds the scale a little)
        EXPECT_NEAR(int(b->Pixel(x, row) >> 24), on ? 255 : 0, 12) << "pixel " << x;
      on = !on;
    }
  }
}

// A thin dashed line at a slant steps its pattern one pixel a column, as the device does,
// and each column it inks shares one pixel's worth of ink between the rows the line
// crosses there: smooth, not stepped to one row, and never doubled.
TEST(MetafilePens, ThinDashesAtASlant) {
  TEmfWriter w(PixelFrame(64, 20));
  w.ExtCreatePen(1, mf::PS_USERSTYLE, 1, RefOf(kRgbRed), mf::BS_SOLID, 0, nullptr, {3, 2});
  w.SelectObject(1);
  w.MoveTo(0, 2);
  w.LineTo(60, 14);
  bool ok = false;
  const auto b = Played(w.Finish(), 64, 20, nullptr, nullptr, &ok);
  EXPECT_TRUE(ok);
  int shared = 0;
  for (int x = 0; x < 64; ++x) {
    int ink = 0, rows = 0;
    for (int y = 0; y < 20; ++y) {
      const int a = int(b->Pixel(x, y) >> 24);
      ink += a;
      rows += a > 0;
    }
    const bool on = x < 60 && x % 5 < 3;  // the last point's column is left out
    EXPECT_NEAR(ink, on ? 255 : 0, on ? 6 : 0) << "column " << x;
    shared += rows > 1;
  }
  EXPECT_GT(shared, 20);
}

// The pens at a size a person can look at: hatched and patterned strokes, an ellipse
// outlined with a pattern, a rectangle dashed by its own lengths and a dotted line.
TEST(MetafileLineGoldens, Pens) {
  TEmfWriter w(PixelFrame(160, 100));
  w.SetBkMode(mf::TRANSPARENT);
  w.ExtCreatePen(1, kThickFlat, 14, RefOf(0x2050A0), mf::BS_HATCHED, mf::HS_DIAGCROSS);
  w.SelectObject(1);
  w.MoveTo(10, 12);
  w.LineTo(70, 40);
  std::vector<uint32_t> tile;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.push_back((x / 2 + y / 2) % 2 ? 0xE07020 : 0x803010);
  const TDib pattern = MakeDib(8, 8, tile);
  w.ExtCreatePen(2, mf::PS_GEOMETRIC | mf::PS_SOLID | mf::PS_JOIN_ROUND, 10, 0, mf::BS_DIBPATTERNPT, mf::DIB_RGB_COLORS,
                 &pattern);
  w.SelectObject(2);
  w.SelectObject(mf::NULL_BRUSH);
  w.Ellipse({90, 10, 150, 50});
  w.ExtCreatePen(3, mf::PS_GEOMETRIC | mf::PS_USERSTYLE | mf::PS_ENDCAP_FLAT, 3, RefOf(0x208040), mf::BS_SOLID, 0,
                 nullptr, {12, 4, 2, 4});
  w.SelectObject(3);
  w.Rectangle({12, 56, 80, 90});
  w.ExtCreatePen(4, mf::PS_ALTERNATE, 1, RefOf(0x000000));
  w.SelectObject(4);
  w.MoveTo(96, 70);
  w.LineTo(150, 70);
  w.MoveTo(96, 80);
  w.LineTo(96, 94);
  const auto b = Played(w.Finish(), 320, 200);
  const TGoldenResult r = CompareWithGolden(*b, "metafile/pens", 2);
  EXPECT_TRUE(r.Matches) << r.Message;
}

}  // namespace
}  // namespace orv
