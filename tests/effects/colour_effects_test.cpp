// The colour effects: their per-pixel functions on worked values, what they never
// touch, the worker pass against the plain loop, the XML, and the automatic levels.
#include "effects/colour_effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/effect_defaults.h"
#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "engine/io/xml_factory.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/compare.h"
#include "tests/support/effects/effects.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::SamePixels;

TDeviceContext Screen() { return {}; }

TColor32 ApplyTo(TdtpEffect& e, TColor32 c) {
  TBitmap32 b(1, 1);
  b.SetPixel(0, 0, c);
  TDeviceContext d = Screen();
  e.Apply(b, d);
  return b.Pixel(0, 0);
}

TEST(BrightContr, TableFromBrightnessAndContrast) {
  TdtpBrightContrEffect e;
  EXPECT_EQ(e.Brightness(), 0);
  EXPECT_EQ(e.Contrast(), 1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(e.RedTable[i], i);
  e.SetContrast(2);
  EXPECT_EQ(ApplyTo(e, Color32(0, 100, 200)), Color32(0, 73, 255));  // -127 clamps to 0
  e.SetContrast(1);
  e.SetBrightness(-10.5f);  // 127 - 127 - 10.5 + 127: halves go to even
  EXPECT_EQ(e.RedTable[127], 116);
  EXPECT_EQ(e.GreenTable[5], 0);
}

TEST(ColourEffects, WorkedPixels) {
  TdtpSepiaEffect sepia;
  sepia.SetDepth(35);
  EXPECT_EQ(ApplyTo(sepia, Color32(255, 255, 255)), Color32(255, 255, 255));
  EXPECT_EQ(ApplyTo(sepia, Color32(0, 0, 0)), Color32(70, 35, 0));

  TdtpHSLAdjustEffect hsl;
  hsl.SetHue(0.5f);
  EXPECT_TRUE(test::NearColor(ApplyTo(hsl, Color32(255, 0, 0)), Color32(0, 255, 255), 1));
  hsl.SetHue(-0.25f);
  float h, s, l;
  const TColor32 hue01 = HSLToColor32(0.1f, 1, 0.5f);
  Color32ToHSL(ApplyTo(hsl, hue01), h, s, l);
  EXPECT_NEAR(h, 0.85f, 0.01f);
}

// Hue in degrees of a pixel made for the test: fully saturated, value 240.
TColor32 OfHue(int degrees) { return SetColorAlpha(HSLToColor32(degrees / 360.0f, 1, 0.47f), 255); }

TEST(Accent, KeepsTheBandAroundTheWindowColoursHue) {
  struct Case { uint32_t sel; float range; int hue; bool kept; } cases[] = {
    {0x00FF0000, 50, 240, true},   // Windows blue: 215 < h < 265
    {0x00FF0000, 50, 262, true},
    {0x00FF0000, 50, 200, false},
    {0x00FF0000, 50, 0, false},
    {0xFF0000FF, 50, 0, true},     // the start value is red in a window colour
    {0xFF0000FF, 50, 20, true},
    {0xFF0000FF, 50, 240, false},
    {0x00002BFF, 40, 25, true},    // centre ~10 (255, 43, 0): the band crosses 0
    {0x00002BFF, 40, 355, true},
    {0x00002BFF, 40, 35, false},
    {0x00002BFF, 40, 340, false},
  };
  for (const auto& c : cases) {
    TdtpAccentEffect e;
    e.SetSelColor(c.sel);
    e.SetRange(c.range);
    const TColor32 in = OfHue(c.hue), out = ApplyTo(e, in);
    if (c.kept) {
      EXPECT_EQ(out, in) << c.sel << " " << c.hue;
    } else {
      EXPECT_EQ(RedComponent(out), GreenComponent(out)) << c.sel << " " << c.hue;
      EXPECT_EQ(GreenComponent(out), BlueComponent(out)) << c.sel << " " << c.hue;
    }
  }
  // Exactly on the band's edge is outside.
  TdtpAccentEffect e;
  e.SetSelColor(0x00FF0000);
  float h, s, v;
  Color32ToHSV(Color32(0, 100, 240), h, s, v);
  ASSERT_FLOAT_EQ(h, 215);
  const TColor32 edge = ApplyTo(e, Color32(0, 100, 240));
  EXPECT_EQ(edge, Color32(240, 240, 240));
}

// Every per-pixel kind, made ready to change most pixels.
std::vector<std::function<std::unique_ptr<TdtpEffect>()>> Kinds() {
  return {
      [] { auto e = std::make_unique<TdtpBrightContrEffect>(); e->SetContrast(1.7f); e->SetBrightness(12); return std::unique_ptr<TdtpEffect>(std::move(e)); },
      [] { auto e = std::make_unique<TdtpHSLAdjustEffect>(); e->SetHue(0.3f); e->SetSaturation(-0.2f); e->SetLightness(0.1f); return std::unique_ptr<TdtpEffect>(std::move(e)); },
      [] { auto e = std::make_unique<TdtpSepiaEffect>(); e->SetDepth(20); return std::unique_ptr<TdtpEffect>(std::move(e)); },
      [] { auto e = std::make_unique<TdtpAccentEffect>(); e->SetSelColor(0x0000FF00); e->SetRange(90); return std::unique_ptr<TdtpEffect>(std::move(e)); },
  };
}

// The plain loop while the split pass is held off, the split one otherwise.
void RunPass(TdtpEffect& e, TBitmap32& b, bool split) {
  TFastPathScope pass(fpEffectRows, split);
  TDeviceContext d = Screen();
  e.Apply(b, d);
}

TEST(ColourEffects, TransparentPixelsUntouchedAndAlphaKept) {
  for (auto& make : Kinds()) {
    auto e = make();
    TBitmap32 b(64, 32), copy;
    test::FillRandomMixed(b, 3);
    copy.Assign(b);
    TDeviceContext d = Screen();
    e->Apply(b, d);
    int changed = 0;
    for (int64_t i = 0; i < b.PixelCount(); ++i) {
      const TColor32 was = copy.Bits()[i], now = b.Bits()[i];
      ASSERT_EQ(AlphaComponent(now), AlphaComponent(was)) << e->ClassName();
      if (AlphaComponent(was) == 0) {
        ASSERT_EQ(now, was) << e->ClassName();
      }
      changed += now != was;
    }
    EXPECT_GT(changed, b.PixelCount() / 4) << e->ClassName();
  }
}

TEST(ColourEffects, WorkerPassMatchesThePlainLoopByteForByte) {
  TBitmap32 source(2000, 2000);
  test::FillRandom(source, 11);  // random alpha, transparent pixels among them
  for (auto& make : Kinds()) {
    auto e = make();
    TBitmap32 plain;
    plain.Assign(source);
    RunPass(*e, plain, false);
    for (int workers : {1, 8}) {
      TRowWorkerCountScope scope(workers);
      TBitmap32 fast;
      fast.Assign(source);
      RunPass(*e, fast, true);
      EXPECT_TRUE(SamePixels(fast, plain)) << e->ClassName() << " " << workers;
    }
  }
}

// The table pass against the plain loop, byte for byte, on 3 workers with the byte
// permutes where the processor has them and with the baseline loop: the benchmark's
// photo and setting, and pictures of every alpha with odd widths and rows shorter than
// a vector, under the brightness/contrast tables of several settings and under random
// tables, one per channel.
TEST(ColorLUT, LanesMatchThePlainLoopByteForByte) {
  struct Setting { float brightness, contrast; } settings[] = {
      {10, 1.5f},     // the benchmark's: halves rounded to even
      {0, 1},         // the identity
      {-40.5f, 0.6f},
      {25, 2.5f},     // most entries at 0 or 255
      {0, -1},        // the picture inverted
  };
  std::vector<std::pair<std::string, std::unique_ptr<TdtpColorLUTEffect>>> effects;
  for (const Setting& s : settings) {
    auto e = std::make_unique<TdtpBrightContrEffect>();
    e->SetBrightness(s.brightness);
    e->SetContrast(s.contrast);
    effects.push_back({"brightness " + std::to_string(s.brightness) + " contrast " + std::to_string(s.contrast),
                       std::move(e)});
  }
  auto random = std::make_unique<TdtpColorLUTEffect>();
  std::mt19937 rng(17);
  for (auto* t : {&random->RedTable, &random->GreenTable, &random->BlueTable})
    for (uint8_t& v : *t) v = uint8_t(rng());
  effects.push_back({"random tables", std::move(random)});

  auto run = [](TdtpEffect& e, const TBitmap32& picture, bool split, bool wide) {
    const TFastPathScope rows(fpEffectRows, split);
    const TFastPathScope lanes(fpWideVectors, wide);
    const TRowWorkerCountScope workers(3);
    auto b = std::make_unique<TBitmap32>();
    b->Assign(picture);
    TDeviceContext d = Screen();
    e.Apply(*b, d);
    return b;
  };
  auto expectSame = [&](TdtpEffect& e, const TBitmap32& picture, const std::string& what) {
    const auto plain = run(e, picture, false, true);
    EXPECT_EQ(test::PixelDifference(*run(e, picture, true, true), *plain), "") << what << ", byte permutes";
    EXPECT_EQ(test::PixelDifference(*run(e, picture, true, false), *plain), "") << what << ", baseline loop";
  };

  TBitmap32 photo;
  test::MakePhotoLike(photo, 6000, 4000);
  expectSame(*effects[0].second, photo, "the benchmark's photo, " + effects[0].first);
  TBitmap32 mixed(173, 61), few(7, 5);
  test::FillRandomMixed(mixed, 23);
  test::FillRandomMixed(few, 29);
  for (auto& [name, e] : effects) {
    expectSame(*e, mixed, "173 x 61, " + name);
    expectSame(*e, few, "7 x 5, " + name);
  }
  EffectStartValues() = TEffectStartValues();
}

TEST(ColourEffects, XmlRoundTripAndStartValues) {
  TdtpHSLAdjustEffect hsl;
  hsl.SetHue(0.25f);
  hsl.SetSaturation(-0.5f);
  hsl.SetLightness(0.125f);
  TdtpHSLAdjustEffect next;  // takes the last values set, fractions kept
  EXPECT_EQ(next.Hue(), 0.25f);
  EXPECT_EQ(next.Saturation(), -0.5f);

  TdtpAccentEffect accent;
  accent.SetSelColor(0x00123456);
  accent.SetRange(33.5f);
  TdtpSepiaEffect sepia;
  sepia.SetDepth(-7);
  TdtpBrightContrEffect bc;
  bc.SetBrightness(4.5f);
  bc.SetContrast(0.75f);
  for (TdtpEffect* e : std::initializer_list<TdtpEffect*>{&hsl, &accent, &sepia, &bc}) {
    auto xml = CreateXmlDocument("effect");
    e->WriteEffectXml(xml->Root());
    auto copy = CreateEffectOfClass(e->ClassName());
    ASSERT_EQ(copy->ClassName(), e->ClassName());
    copy->ReadEffectXml(xml->Root());
    auto again = CreateXmlDocument("effect");
    copy->WriteEffectXml(again->Root());
    EXPECT_EQ(again->WriteToString(), xml->WriteToString()) << e->ClassName();
  }
  auto xml = CreateXmlDocument("effect");
  bc.WriteEffectXml(xml->Root());
  TdtpBrightContrEffect read;
  read.ReadEffectXml(xml->Root());
  EXPECT_EQ(read.RedTable[200], bc.RedTable[200]);  // the table follows what was read
  EffectStartValues() = TEffectStartValues();
}

TEST(LevelsFromHistogram, StretchesAndFallsBackToIdentity) {
  std::array<uint32_t, 256> h{};
  float b = -1, c = -1;
  // Nothing counted: the points stay at 0 and 255, and the steps still stretch.
  LevelsFromHistogram(h, b, c);
  EXPECT_NEAR(c, 0.966, 1e-6);
  EXPECT_NEAR(b, 0.017, 1e-4);
  h[0] = 1000;  // a black or fully transparent rendering
  LevelsFromHistogram(h, b, c);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);

  // Weight spread evenly over 64..191: the 2 % and 98 % points move towards the ends.
  h.fill(0);
  for (int i = 64; i < 192; ++i) h[i] = 100;
  LevelsFromHistogram(h, b, c);
  EXPECT_GT(c, 1);
  TdtpBrightContrEffect e;
  e.SetBrightness(b);
  e.SetContrast(c);
  EXPECT_LT(e.RedTable[66], 66);
  EXPECT_GT(e.RedTable[189], 189);
  EffectStartValues() = TEffectStartValues();
}

TEST(AutoLevels, LeavesOneBrightContrAtTheFront) {
  test::TEffectDocument d;
  auto* paint = d.Add<test::TestPaintEffect>();
  paint->SetColor(Color32(90, 100, 110));
  paint->SetRect(0, 0, 0.5f, 1);
  d.Shape->AddEffect(std::make_unique<TdtpBrightContrEffect>());
  d.Shape->InsertEffect(0, std::make_unique<TdtpBrightContrEffect>());
  AutoLevels(d.Shape);
  int count = 0;
  for (int i = 0; i < d.Shape->EffectCount(); ++i) count += d.Shape->GetEffects(i)->ClassName() == "TdtpBrightContrEffect";
  EXPECT_EQ(count, 1);
  auto* front = dynamic_cast<TdtpBrightContrEffect*>(d.Shape->GetEffects(0));
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(std::isfinite(front->Contrast()));
  AutoLevels(nullptr);

  // A shape too small to render has an empty histogram, whose levels are definite.
  test::TEffectDocument tiny;
  tiny.Shape->SetDocBounds(0, 0, 0.1f, 0.1f);
  AutoLevels(tiny.Shape);
  auto* empty = dynamic_cast<TdtpBrightContrEffect*>(tiny.Shape->GetEffects(0));
  ASSERT_NE(empty, nullptr);
  EXPECT_NEAR(empty->Contrast(), 0.966, 1e-6);
  EXPECT_NEAR(empty->Brightness(), 0.017, 1e-4);
  EffectStartValues() = TEffectStartValues();
}

}  // namespace
}  // namespace orv
