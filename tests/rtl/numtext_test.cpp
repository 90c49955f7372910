/*
 * Checks conversions between numbers and text, and between UTF-8 and UTF-16, against fixed
 * expected values.
 */
#include "platform/rtl/exception.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"

#include <gtest/gtest.h>

namespace orv {

TEST(NumText, FloatTexts) {
  // The shortest form keeps the digits needed to read the value back; the XML form keeps six
  // significant digits and drops the sign of zero.
  struct Case { double v; const char* shortest; const char* xml; } cases[] = {
    {0.1, "0.1", "0.1"}, {12.5, "12.5", "12.5"}, {100, "100", "100"},
    {3.14159265, "3.14159265", "3.14159"}, {-0.0, "-0", "0"}, {1e-5, "1E-5", "1e-05"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToStr(c.v), c.shortest) << c.v;
    EXPECT_EQ(FloatToXmlText(c.v), c.xml) << c.v;
  }
  // Widened to double, 0.1f would print as 0.10000000149011612.
  EXPECT_EQ(FloatToStr(0.1f), "0.1");
}

TEST(NumText, ParsingIsStrictAndLocaleFree) {
  EXPECT_EQ(TryStrToInt("$FF"), 255);
  EXPECT_EQ(TryStrToInt("-12"), -12);
  EXPECT_FALSE(TryStrToInt("12x"));
  EXPECT_EQ(TryStrToFloat("2.5"), 2.5);
  EXPECT_FALSE(TryStrToFloat("2,5"));
  EXPECT_EQ(StrToBoolDef("True", false), true);
  EXPECT_THROW(StrToInt("abc"), EConvertError);
}

TEST(Strings, Utf16RoundTripAndCaseless) {
  const std::string text = "Zo\xC3\xAB \xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  // Four single units, Z, o, ë and the space, plus two for the emoji.
  EXPECT_EQ(wide.size(), 6u);  // the emoji is a surrogate pair
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\xFFFD");
  EXPECT_TRUE(SameText("Index.XML", "index.xml"));
}

}  // namespace orv
