/*
 * Replays recorded picture operations from text on small generated pictures and compares the
 * pixels with an untouched copy, with direct calls of the same operations or with an expected
 * mean. A text holds one operation per line, its fields split by semicolons, and the last line is
 * not replayed, so the texts meant to act end in a "brak" line. The final test leaves pixels aside
 * and takes the effect that stores such a text through its setter, undo and XML.
 */
#include "effects/recorded_ops_effect.h"

#include <gtest/gtest.h>

#include <clocale>

#include "effects/effect_registry.h"
#include "engine/io/xml_factory.h"
#include "platform/imaging/image_ops.h"
#include "tests/support/compare.h"
#include "tests/support/effects/effects.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

// Needs a picture with at least one pixel: an empty one would divide 0 by 0 and give NaN, which no
// comparison accepts.
double MeanRed(const TBitmap32& b) {
  double sum = 0;
  for (int64_t i = 0; i < b.PixelCount(); ++i) sum += RedComponent(b.Bits()[i]);
  return sum / double(b.PixelCount());
}

// Every channel ends between 40 and 167 (40 + 255 / 2 in whole numbers), so adding 10 reaches 177
// at most and no pixel is clipped.
void Photo(TBitmap32& b) {
  test::MakePhotoLike(b, 64, 48, 1);
  // Keep the colours off the ends, so that offsets are not clipped away.
  for (int64_t i = 0; i < b.PixelCount(); ++i) {
    const TColor32 c = b.Bits()[i];
    b.Bits()[i] = Color32(uint8_t(40 + RedComponent(c) / 2), uint8_t(40 + GreenComponent(c) / 2),
                          uint8_t(40 + BlueComponent(c) / 2));
  }
}

TEST(RecordedOps, OnlyLinesBeforeTheLastReplay) {
  TBitmap32 source;
  Photo(source);
  struct Case { const char* text; bool changes; } cases[] = {
    {"brak", false},
    {"", false},
    {"RGB;10;10;10;", false},               // one line: the last is never replayed
    {"RGB;10;10;10;\nbrak", true},
    {"RGB;10;10;10\r\nbrak", true},          // no closing ";" and a CR LF break
    {"RGB;10;10;10;\n", false},              // the break ends the only line
    {"Nothing;1;2;\nbrak", false},           // unknown names do nothing
  };
  for (const auto& c : cases) {
    TBitmap32 b;
    b.Assign(source);
    ReplayRecordedOperations(b, c.text);
    EXPECT_EQ(!test::SamePixels(b, source), c.changes) << c.text;
  }
}

// The mean tells three outcomes apart. A rise of 10 means the bad line did nothing and the RGB
// line ran, 0 would mean the replay stopped at the bad line, and another value that the bad line
// altered the picture.
TEST(RecordedOps, BadLinesAreSkippedAndTheNextOnesRun) {
  TBitmap32 source;
  Photo(source);
  for (const char* text : {"HSV;x;0;0;\nRGB;10;10;10;\nbrak",
                           "Filter;1;1;1;1;1;1;1;1;1;0;\nRGB;10;10;10;\nbrak",   // divisor 0
                           "Wave;10;0;0;True;1;\nRGB;10;10;10;\nbrak",         // wavelength 0
                           "GammaCorrection;0;True;True;True;\nRGB;10;10;10;\nbrak",
                           "GammaCorrection;-1;True;True;True;\nRGB;10;10;10;\nbrak",
                           "Lens;1;1;1;1;0;1;\nRGB;10;10;10;\nbrak",
                           "Sharpen;8;\nRGB;10;10;10;\nbrak",               // missing field
                           "Lens;1;1;1;1;2;1e308;\nRGB;10;10;10;\nbrak"}) {  // a scale past any size
    TBitmap32 b;
    b.Assign(source);
    ReplayRecordedOperations(b, text);
    EXPECT_NEAR(MeanRed(b) - MeanRed(source), 10, 0.5) << text;
  }
}

// The third number, 10, is the offset given to all three channels. The second, 5, appears in
// neither direct call, so it must not influence the result.
TEST(RecordedOps, ContrastLineAppliesContrastThenIntensity) {
  TBitmap32 a, b;
  Photo(a);
  b.Assign(a);
  ReplayRecordedOperations(a, "Contrast;20;5;10;\nbrak");
  ContrastOp(b, 20);
  IntensityRGBall(b, 10, 10, 10);
  EXPECT_TRUE(test::SamePixels(a, b));
}

// Semicolons separate the fields, which leaves the comma free to be a decimal sign: "1,5" has to
// give the same gamma as "1.5". The mixed True, False, True also shows that the channel flags are
// read in order.
TEST(RecordedOps, FloatsReadWithPointOrCommaWhateverTheLocale) {
  TBitmap32 a, b, c;
  Photo(a);
  b.Assign(a);
  c.Assign(a);
  ReplayRecordedOperations(a, "GammaCorrection;1.5;True;False;True;\nbrak");
  ReplayRecordedOperations(b, "GammaCorrection;1,5;True;False;True;\nbrak");
  GammaCorrect(c, 1.5, true, false, true);
  EXPECT_TRUE(test::SamePixels(a, c));
  EXPECT_TRUE(test::SamePixels(b, c));
}

TEST(RecordedOps, EveryOperationRunsOnAPictureOfAnySize) {
  const char* lines[] = {
      "Contrast;30;0;-5;", "HSV;40;10;-10;", "HSL;-30;5;5;", "RGB;-20;0;20;",
      "Filter;0;-1;0;-1;5;-1;0;-1;0;1;", "Threshold;0,0,0;128,128,128;0,0,0;255,255,255;(Equalize);",
      "Bumpmap;60;40;50;50;80;255, 255 ,200;1;", "Lens;20;20;60;60;1.8;1;", "Wave;6;20;30;True;1;",
      "Wave;6;20;30;False;1;", "GammaCorrection;2.2;True;True;True;", "Sharpen;8;30;",
  };
  for (const char* line : lines)
    for (auto [w, h] : {std::pair{64, 48}, std::pair{1, 1}, std::pair{0, 0}}) {
      TBitmap32 b, copy;
      test::MakePhotoLike(b, w, h, 3);
      copy.Assign(b);
      // On a tiny picture a scaled size can come out 0: that line is skipped, not a crash.
      ReplayRecordedOperations(b, std::string(line) + "\nbrak");
      ASSERT_EQ(b.Width(), w) << line;
      // With one pixel or none an operation may have nothing to alter, so only the large picture
      // must differ; the small ones must just keep their width.
      if (w == 64) {
        EXPECT_FALSE(test::SamePixels(b, copy)) << line;
      }
    }
}

TEST(ImageEnEffect, SetterUndoAndXml) {
  test::TEffectDocument d;
  auto* e = d.Add<TdtpImageEnEffect>();
  EXPECT_EQ(e->ImageEnEffect(), "brak");
  EXPECT_EQ(e->Category(), "Hidden");
  // Drops the step that adding the effect may have recorded, so the Undo below can only concern
  // the setter.
  d.Doc.ClearUndo();
  e->SetImageEnEffect("RGB;1;2;3;\nbrak");
  d.Doc.Undo();
  EXPECT_EQ(e->ImageEnEffect(), "brak");
  e->SetImageEnEffect("HSV;1;2;3;\nbrak");
  auto xml = CreateXmlDocument("effect");
  e->WriteEffectXml(xml->Root());
  EXPECT_TRUE(xml->Root().NodeByName("DialogParams"));
  auto copy = CreateEffectOfClass("TdtpImageEnEffect");
  copy->ReadEffectXml(xml->Root());
  EXPECT_EQ(static_cast<TdtpImageEnEffect*>(copy.get())->ImageEnEffect(), "HSV;1;2;3;\nbrak");
  // Writing the copy again and comparing whole texts also catches differences in values that have
  // no check of their own here.
  auto again = CreateXmlDocument("effect");
  copy->WriteEffectXml(again->Root());
  EXPECT_EQ(again->WriteToString(), xml->WriteToString());
  // Written with CR LF elsewhere: read with one form of break, so it writes what it read.
  auto crlf = CreateXmlDocument("effect");
  crlf->Root().WriteString("ImageEnEffect", "RGB;1;1;1;\r\nbrak");
  copy->ReadEffectXml(crlf->Root());
  EXPECT_EQ(static_cast<TdtpImageEnEffect*>(copy.get())->ImageEnEffect(), "RGB;1;1;1;\nbrak");
  // A node without the value gives an empty text: neither the default "brak" nor the text that the
  // copy held before.
  auto bare = CreateXmlDocument("effect");
  copy->ReadEffectXml(bare->Root());
  EXPECT_EQ(static_cast<TdtpImageEnEffect*>(copy.get())->ImageEnEffect(), "");
}

}  // namespace
}  // namespace orv
