/*
 * Settings are written to text and parsed back, and lines that match no key travel in Foreign, so
 * a round trip keeps them. The later tests cover the recorded text: AdjustmentLine formats one
 * page of the same settings, and InsertAdjustmentLine puts such a line ahead of the closing one.
 */
#include "panels/io/dialog_params.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {

TEST(DialogParams, WrittenSettingsReadBackWithForeignLinesKept) {
  TColorAdjustParams p;
  p.Page = apGammaCorrection;
  p.Contrast = -40;
  p.Brightness = 12;
  p.HslHue = -170;
  p.Red = 10;
  p.Gamma = 2.2;
  p.GammaGreen = false;
  p.SharpenNeighbourhood = 8;
  p.Foreign = {"someone.else=3", "no equals sign"};
  const std::string text = WriteDialogParams(p);
  EXPECT_EQ(ReadDialogParams(text), p);
  // The foreign lines go back after ours, in their order.
  EXPECT_NE(text.find("someone.else=3\nno equals sign\n"), std::string::npos);
}

TEST(DialogParams, UnreadableOrOutOfRangeValuesKeepTheDefaults) {
  const TColorAdjustParams defaults;
  struct Case {
    // The number must fill the whole value, so the leading space in "contrast= 5" is refused just
    // as the letter is.
    const char* text;
  } cases[] = {
      {"page=6"},  {"page=-1"},  {"contrast=101"}, {"contrast=x"}, {"contrast= 5"}, {"brightness=99999999999999999"},
      {"gamma=0"}, {"gamma=nan"}, {"gamma=11"},    {"gamma.red=yes"}, {"sharpen.neighbourhood=5"}, {"rgb.red="},
  };
  for (const Case& c : cases) {
    const TColorAdjustParams p = ReadDialogParams(c.text);
    EXPECT_EQ(p, defaults) << c.text;
  }
  // Windows line ends and a missing last break read the same; bytes of no key are kept.
  const char bytes[] = "page=2\r\nrgb.blue=-7\r\n\x01\xfe\x00zz";
  // The explicit length keeps the zero byte inside the text, where a plain C string would end; the
  // minus one drops the literal's own terminator.
  const std::string raw(bytes, sizeof bytes - 1);
  const TColorAdjustParams p = ReadDialogParams(raw);
  EXPECT_EQ(p.Page, apHSL);
  EXPECT_EQ(p.Blue, -7);
  ASSERT_EQ(p.Foreign.size(), 1u);
  EXPECT_EQ(p.Foreign[0], std::string("\x01\xfe\x00zz", 5));
}

TEST(DialogParams, EachPageRecordsItsLineInTheEffectsGrammar) {
  TColorAdjustParams p;
  p.Contrast = 20;
  p.Brightness = 10;
  p.HsvHue = 40, p.HsvSaturation = 10, p.HsvValue = -10;
  p.HslHue = -30, p.HslSaturation = 5, p.HslLightness = 5;
  p.Red = 10, p.Green = 10, p.Blue = 10;
  // Only green is cleared, so True;False;True shows both the flag order and that the other two
  // start as true.
  p.Gamma = 1.5, p.GammaGreen = false;
  p.SharpenNeighbourhood = 8, p.SharpenIntensity = 30;
  struct Case {
    TAdjustPage page;
    const char* line;
  } cases[] = {
      {apContrast, "Contrast;20;0;10;"},
      {apHSV, "HSV;40;10;-10;"},
      {apHSL, "HSL;-30;5;5;"},
      {apRGB, "RGB;10;10;10;"},
      {apGammaCorrection, "GammaCorrection;1.5;True;False;True;"},
      {apSharpen, "Sharpen;8;30;"},
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustmentLine(p, c.page), c.line) << c.page;
}

TEST(DialogParams, ANewLineGoesBeforeTheLastOne) {
  struct Case {
    const char* recorded;
    const char* expected;
  } cases[] = {
      {"brak", "RGB;10;10;10;\nbrak"},
      {"", "RGB;10;10;10;\nbrak"},
      {"HSV;1;2;3;\nbrak", "HSV;1;2;3;\nRGB;10;10;10;\nbrak"},
      {"HSV;1;2;3;\nbrak\n", "HSV;1;2;3;\nRGB;10;10;10;\nbrak\n"},  // the break only ends the last line
  };
  // Empty text gives the same result as a lone "brak": the closing line is supplied when there is
  // none.
  for (const Case& c : cases) EXPECT_EQ(InsertAdjustmentLine(c.recorded, "RGB;10;10;10;"), c.expected) << c.recorded;
}

}  // namespace orv
