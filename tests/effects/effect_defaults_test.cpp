/*
 * Checks two things that effects build on: the table of starting values for new effects, and the
 * factory for XML documents. EffectStartValues hands out one shared table by reference and
 * SetDefaultValues refills it, so a value written by a test outlives that test. Both table tests
 * therefore begin with a reset, and the second resets again to show that its own changes go away.
 * The factory test does not touch the table.
 */
#include "effects/effect_defaults.h"

#include <gtest/gtest.h>

#include "engine/io/xml_factory.h"

namespace orv {

TEST(EffectStartValues, InitialTable) {
  SetDefaultValues();
  const TEffectStartValues& v = EffectStartValues();
  EXPECT_EQ(v.Shadow.DeltaX, 1.0f);
  EXPECT_EQ(v.Shadow.DeltaY, 1.0f);
  EXPECT_EQ(v.Shadow.Blur, 1.0f);
  EXPECT_EQ(v.Shadow.Color, 0u);
  EXPECT_EQ(v.Shadow.Intensity, 1.0f);
  EXPECT_EQ(v.Shadow.DeltaA, 13);
  EXPECT_EQ(v.Shadow.DeltaS, 1.0f);
  EXPECT_EQ(v.BrightContr.Brightness, 0.0f);
  EXPECT_EQ(v.BrightContr.Contrast, 1.0f);
  EXPECT_EQ(v.HSLAdjust.Hue, 0);
  EXPECT_EQ(v.HSLAdjust.Saturation, 0);
  EXPECT_EQ(v.HSLAdjust.Lightness, 0);
  EXPECT_EQ(v.Accent.SelColor, 0xFF0000FFu);
  EXPECT_EQ(v.Accent.Range, 50.0f);
  EXPECT_EQ(v.Sepia.Depth, 35);
  EXPECT_EQ(v.Frame.FillAlpha, 255);
  EXPECT_EQ(v.Frame.FillColor, 0xFFFFFFu);
  EXPECT_EQ(v.Frame.FrameWidth, 8.0f);
  EXPECT_EQ(v.Frame.FrameSpacing, 3.0f);
  EXPECT_EQ(v.Frame.FrameColor, 0u);
  EXPECT_EQ(v.Frame.FrameRadius, 0.0f);
  EXPECT_EQ(v.Frame.FillMethod, 0);
  EXPECT_EQ(v.Gradient.Color1, 0xFFFFFFFFu);
  EXPECT_EQ(v.Gradient.Color2, 0xFF000000u);
  EXPECT_EQ(v.Gradient.Direction, 0);
  EXPECT_EQ(v.Gradient.FillMethod, 0);
  EXPECT_EQ(v.Gradient.PaletteMethod, 0);
  EXPECT_EQ(v.Gradient.Preset, 0);
  EXPECT_EQ(v.Sharpen.Sharpen, 3);
  EXPECT_EQ(v.Blur.Blur, 3);
  EXPECT_EQ(v.Pencil.Pencil, 3);
  EXPECT_EQ(v.Bevel.Channel, 3);
  EXPECT_EQ(v.Bevel.EmbossP, 0);
  EXPECT_EQ(v.Bevel.Azimuth, 30.0f);
  EXPECT_EQ(v.Bevel.Elevation, 5.0f);
  EXPECT_EQ(v.Bevel.Depth, 2);
  EXPECT_EQ(v.Bevel.Blur, 30);
  EXPECT_EQ(v.WhiteBalance.Color, 0xFFFFFFu);
  EXPECT_EQ(v.WhiteBalance.Blur, 0);
  EXPECT_EQ(v.Noise.Amount, 100);
  EXPECT_EQ(v.Noise.TypeNoise, 0);
  EXPECT_EQ(v.MotionBlur.Azimuth, 0);
  EXPECT_EQ(v.MotionBlur.AzimuthK, 90);
  EXPECT_EQ(v.MotionBlur.Blur, 5);
  // Both border kinds use the same struct and differ only in Rounded and Coverage, so one loop
  // checks them; the name in each message tells which kind failed.
  struct Border { const char* name; const TBorderStartValues& b; float blur; int rounded, coverage; } borders[] = {
      {"vignette", v.Vignette, 10.0f, 50, 10}, {"image border", v.ImageBorder, 10.0f, 1, 20}};
  for (const auto& k : borders) {
    EXPECT_EQ(k.b.Blur, k.blur) << k.name;
    EXPECT_EQ(k.b.Rounded, k.rounded) << k.name;
    EXPECT_EQ(k.b.Coverage, k.coverage) << k.name;
    EXPECT_EQ(k.b.XOffset, 0) << k.name;
    EXPECT_EQ(k.b.YOffset, 0) << k.name;
    EXPECT_EQ(k.b.BorderColor, 0u) << k.name;
    EXPECT_EQ(k.b.Intensity, 255) << k.name;
  }
}

// A setter stores the user's choice for the next new effect; the start-up call puts the
// table back.
TEST(EffectStartValues, RememberedUntilReset) {
  SetDefaultValues();
  // These writes go through the returned reference into the shared table itself. If
  // EffectStartValues returned a copy, the next call would still give 0xFFFFFFFF for Color1.
  EffectStartValues().Gradient.Color1 = 0xFFFF0000;
  EffectStartValues().Vignette.Rounded = 7;
  EXPECT_EQ(EffectStartValues().Gradient.Color1, 0xFFFF0000u);
  EXPECT_EQ(EffectStartValues().ImageBorder.Rounded, 1);  // the two border kinds stay apart
  SetDefaultValues();
  EXPECT_EQ(EffectStartValues().Gradient.Color1, 0xFFFFFFFFu);
  EXPECT_EQ(EffectStartValues().Vignette.Rounded, 50);
}

TEST(CreateXmlDocument, EmptyRootAndTheEngineTextForm) {
  auto doc = CreateXmlDocument("effect");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Root().Name(), "effect");
  EXPECT_EQ(doc->Root().NodeCount(), 0);
  EXPECT_EQ(doc->XmlFormat, xfPreserve);
  EXPECT_EQ(doc->EolStyle, esCRLF);
  doc->Root().WriteInteger("Depth", 0);  // values equal to a default are still written
  const std::string text = doc->WriteToString();
  EXPECT_NE(text.find("<Depth>0</Depth>"), std::string::npos) << text;
  // The line ends follow from EolStyle being esCRLF: a lone line feed would not match this search.
  EXPECT_NE(text.find("\r\n"), std::string::npos) << text;
}

}  // namespace orv
