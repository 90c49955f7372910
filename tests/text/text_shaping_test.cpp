// Shaped raster text in the test fonts: cell heights that give the face's em, caret
// prefixes that are what measuring each prefix gives, Arabic that joins, underline and
// strike-out bands, and large glyphs drawn from their outlines into the clip.
#include <gtest/gtest.h>

#include "tests/support/pictures.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/text_rasterizer.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

constexpr TColor32 kGround = 0xFF000000;

TRect Inked(const TBitmap32& b) { return test::InkedRect(b, kGround); }

int InkedInRow(const TBitmap32& b, int32_t y) {
  int n = 0;
  for (int32_t x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) != kGround;
  return n;
}

struct Shaping : ::testing::Test {
  TTextRasterizer& text = TTextRasterizer::Shared();
  void SetUp() override {
    test::UseTestFonts();
    if (!text.Available()) GTEST_SKIP() << "no font";
  }
  static TTextStyle Style(const char* family, int32_t em, int32_t cell = 0) {
    TTextStyle s;
    s.Family = family;
    s.EmPixels = em;
    s.CellPixels = cell;
    return s;
  }
};

TEST_F(Shaping, ACellHeightIsTheFacesWindowsAscentAndDescent) {
  // Liberation Sans: 2048 units per em, Windows ascent + descent 2288 = 143 / 128 of
  // the em; DejaVu Sans: 2384 = 149 / 128.
  struct Case { const char* Family; int32_t Cell, Em; } cases[] = {{"Liberation Sans", 143, 128}, {"DejaVu Sans", 149, 128}};
  for (const auto& c : cases) {
    const TTextExtent byCell = text.Measure(Style(c.Family, 0, c.Cell), u"Hello, Wide World");
    const TTextExtent byEm = text.Measure(Style(c.Family, c.Em), u"Hello, Wide World");
    EXPECT_EQ(byCell.Height, c.Cell) << c.Family;
    EXPECT_EQ(byCell.Width, byEm.Width) << c.Family;
    EXPECT_EQ(byEm.Height, c.Cell + 1) << c.Family;  // the em's own ascent and descent, each rounded up
  }
  for (int32_t cell : {1, 7, 20, 53}) EXPECT_EQ(text.Measure(Style("Liberation Sans", 0, cell), u"x").Height, cell);
  EXPECT_EQ(text.Measure(Style("Liberation Sans", 40), u"").Width, 0);
}

TEST_F(Shaping, PrefixWidthsAreWhatMeasuringEachPrefixGives) {
  const std::u16string texts[] = {
    u"Hello, world: AV To.",                        // one glyph per character
    u"\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645",  // joined, right to left
    u"abc \u05E9\u05DC\u05D5\u05DD 123",             // a Hebrew run inside a Latin line
    u"a\U0001F600b e\u0301",                          // a surrogate pair, a combining mark
    u"\xD800x",                                       // a lone surrogate
  };
  for (const char* family : {"Liberation Sans", "DejaVu Sans"})
    for (const auto& t : texts) {
      const TTextStyle style = Style(family, 23);
      const std::vector<int32_t> widths = text.PrefixWidths(style, t);
      ASSERT_EQ(widths.size(), t.size() + 1);
      for (size_t i = 0; i <= t.size(); ++i)
        EXPECT_EQ(widths[i], text.Measure(style, t.substr(0, i)).Width) << family << " prefix " << i;
    }
}

TEST_F(Shaping, ArabicJoinsAndDrawsInsideItsExtent) {
  const TTextStyle style = Style("DejaVu Sans", 40);
  const std::u16string word = u"\u0628\u0628\u0628\u0628";  // four beh: initial, medial, medial, final
  const int32_t isolated = text.Measure(style, u"\u0628").Width;
  const TTextExtent joined = text.Measure(style, word);
  EXPECT_LT(joined.Width, 4 * isolated);
  TBitmap32 b(200, 80);
  b.Clear(kGround);
  text.Draw(b, b.BoundsRect(), 20, 10, style, word, 0xFFFFFFFF);
  const TRect ink = Inked(b);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Left, 20 - 1);
  EXPECT_LE(ink.Right, 20 + joined.Width + 1);
  EXPECT_LE(ink.Bottom, 10 + joined.Height);
  // Joined letters leave no gap: every column across the ink has some.
  for (int32_t x = ink.Left + 2; x < ink.Right - 2; ++x) {
    int n = 0;
    for (int32_t y = 0; y < b.Height(); ++y) n += b.Pixel(x, y) != kGround;
    EXPECT_GT(n, 0) << x;
  }
}

TEST_F(Shaping, UnderlineAndStrikeOutAreBandsAcrossTheText) {
  TTextStyle style = Style("Liberation Sans", 40);
  const std::u16string t = u"oooo";
  const int32_t width = text.Measure(style, t).Width;
  for (int which = 0; which < 2; ++which) {
    TBitmap32 plain(220, 60), marked(220, 60);
    plain.Clear(kGround);
    marked.Clear(kGround);
    text.Draw(plain, plain.BoundsRect(), 10, 5, style, t, 0xFFFFFFFF);
    TTextStyle s = style;
    (which == 0 ? s.Underline : s.StrikeOut) = true;
    text.Draw(marked, marked.BoundsRect(), 10, 5, s, t, 0xFFFFFFFF);
    // A row that the plain text leaves partly empty is inked across the whole width.
    int bands = 0;
    for (int32_t y = 0; y < 60; ++y)
      if (InkedInRow(marked, y) >= width && InkedInRow(plain, y) < width) ++bands;
    EXPECT_GE(bands, 1) << which;
    const int32_t ascent = 5 + 37;  // the baseline: Liberation Sans at 40 has an ascent of 36.2, rounded up
    for (int32_t y = 0; y < 60; ++y)
      if (InkedInRow(marked, y) >= width && InkedInRow(plain, y) < width) {
        if (which == 0) EXPECT_GE(y, ascent - 1) << "underline below the baseline";
        else EXPECT_LT(y, ascent - 5) << "strike-out above it";
      }
  }
}

TEST_F(Shaping, LargeGlyphsDrawIntoTheClipAndTurnWithTheText) {
  TTextStyle style = Style("Liberation Sans", 400);
  TBitmap32 up(300, 300), turned(300, 300);
  up.Clear(kGround);
  turned.Clear(kGround);
  const TRect clip{20, 20, 280, 280};
  text.Draw(up, clip, 0, -60, style, u"H", 0xFFFFFFFF);
  const TRect ink = Inked(up);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_EQ(IntersectOf(ink, clip), ink);
  // At 900 the text runs upward from (x, y): the upright picture turned a quarter.
  style.Orientation = 900;
  text.Draw(turned, {0, 0, 300, 300}, -60, 300, style, u"H", 0xFFFFFFFF);
  int differ = 0;
  for (int32_t v = 20; v < 280; ++v)
    for (int32_t u = 20; u < 280; ++u) {
      const int a = up.Pixel(u, v) & 0xFF, b = turned.Pixel(v, 299 - u) & 0xFF;
      differ += std::abs(a - b) > 8;
    }
  EXPECT_LT(differ, 40);
}

}  // namespace
}  // namespace orv
