/*
 * Tests glyph outlines and metrics read from the test fonts, and the Arabic shaping that replaces
 * letters with their joined forms. The outline tests open a face by family, bold and italic, load
 * a glyph and check its geometry or the file behind it. The shaping tests work on strings alone
 * and need no font set up.
 */
#include "platform/text/glyph_outline.h"

#include <gtest/gtest.h>

#include "platform/text/arabic_text.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

class OutlineFaces : public ::testing::Test {
protected:
  void SetUp() override { test::UseTestFonts(); }
};

// In font units squared.
double SignedArea(const TArrayOfFixedPoint& c) {
  // The shoelace sum without the final halving, so it is twice the area; the tests use only its
  // sign and whether it is zero. The last point is not linked back to the first, so the contour
  // must repeat its start at the end.
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i)
    a += (double(c[i].X) * c[i + 1].Y - double(c[i + 1].X) * c[i].Y) / 65536.0 / 65536.0;
  return a;
}

TEST_F(OutlineFaces, FamiliesResolveThroughTheTestConfiguration) {
  struct Case { const char* family; bool bold, italic; const char* file; } cases[] = {
    {"Arial", false, false, "LiberationSans-Regular.ttf"},
    {"Arial", true, true, "LiberationSans-BoldItalic.ttf"},
    {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
  };
  for (const auto& c : cases) {
    auto face = TOutlineFace::Open(c.family, c.bold, c.italic);
    ASSERT_NE(face, nullptr) << c.family;
    EXPECT_NE(face->File().find(c.file), std::string::npos) << face->File();
  }
}

TEST_F(OutlineFaces, TheLetterOHasTwoClosedContoursOfOppositeWinding) {
  auto face = TOutlineFace::Open("DejaVu Sans", false, false);
  ASSERT_NE(face, nullptr);
  TGlyphMetrics m;
  TArrayOfArrayOfFixedPoint contours;
  ASSERT_TRUE(face->LoadGlyph(u'O', m, contours));
  ASSERT_EQ(contours.size(), 2u);
  for (const auto& c : contours) EXPECT_EQ(c.front(), c.back());
  // Exactly one area may be positive. A zero would pass as "not positive", so the next two lines
  // rule it out.
  EXPECT_NE(SignedArea(contours[0]) > 0, SignedArea(contours[1]) > 0);
  EXPECT_NE(SignedArea(contours[0]), 0);
  EXPECT_NE(SignedArea(contours[1]), 0);
  // y points down: the letter stands above the baseline (bar its overshoot).
  for (const auto& c : contours)
    for (const auto& p : c) EXPECT_LE(p.Y, 20 << 16);
  EXPECT_GT(m.AdvanceX, m.BlackBoxX);
  TFixed top = 0;
  for (const auto& c : contours)
    for (const auto& p : c) top = std::min(top, p.Y);
  // The highest point has the most negative y, hence the change of sign; 65536 turns 16.16 fixed
  // point into whole units.
  EXPECT_NEAR(m.OriginY, -top / 65536.0, 1.0);
}

TEST_F(OutlineFaces, MetricsComeFromTheWindowsValuesOfTheFace) {
  auto face = TOutlineFace::Open("Arial", false, false);
  ASSERT_NE(face, nullptr);
  // Liberation Sans: usWinAscent 1854, usWinDescent 434 at 2048 units per em.
  EXPECT_EQ(face->Ascent(), 905);
  // Thousandths of an em: 1854 * 1000 / 2048 = 905.3 gives 905, and 434 * 1000 / 2048 = 211.9
  // gives 212.
  EXPECT_EQ(face->Descent(), 212);
  TGlyphMetrics space;
  TArrayOfArrayOfFixedPoint none;
  ASSERT_TRUE(face->LoadGlyph(u' ', space, none));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(space.AdvanceX, 278);  // 569 / 2048 em, rounded
  EXPECT_EQ(space.BlackBoxX, 1);
}

TEST_F(OutlineFaces, ARealBoldFaceIsUsedAsItIs) {
  auto bold = TOutlineFace::Open("DejaVu Sans", true, false);
  auto plain = TOutlineFace::Open("DejaVu Sans", false, false);
  ASSERT_TRUE(bold && plain);
  TGlyphMetrics mb, mp;
  TArrayOfArrayOfFixedPoint cb, cp;
  bold->LoadGlyph(u'l', mb, cb);
  plain->LoadGlyph(u'l', mp, cp);
  EXPECT_GT(mb.BlackBoxX, mp.BlackBoxX);
  // A different file shows that the wider stem comes from the bold face, not from thickening the
  // regular one.
  EXPECT_NE(bold->File(), plain->File());
}

TEST(ArabicShaping, FormsFollowTheNeighbours) {
  // Lam followed by alef becomes a single ligature character, so the output can be shorter than
  // the input.
  struct Case { std::u16string in, out; } cases[] = {
    {u"\u0628", u"\uFE8F"},
    {u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
    {u"\u0644\u0627", u"\uFEFB"},
    {u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},
    {u"\u0627\u0628", u"\uFE8D\uFE8F"},  // alef joins nothing after it
    {u"ab", u"ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShapeArabicForms(c.in), c.out);
}

TEST(ArabicShaping, DisplayOrderReversesOnlyTheArabicRun) {
  EXPECT_EQ(ShapeArabicText(u"ab \u0628\u0628\u0628 cd"), u"ab \uFE90\uFE92\uFE91 cd");
  EXPECT_EQ(ShapeArabicText(u"(x)"), u"(x)");
  EXPECT_EQ(ShapeArabicText(u""), u"");
}

}  // namespace
}  // namespace orv
