// The filter effects, the vignette and the image border: margins, what each keeps as
// it was, their worked geometry, and the registry entries of the decoration kinds.
#include <gtest/gtest.h>

#include "effects/border_effects.h"
#include "effects/effect_registry.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/reflection_effect.h"
#include "effects/shadow_effect.h"
#include "engine/raster/bitmap_utils.h"
#include "platform/gfx/row_workers.h"
#include "tests/effects/decoration_test_kit.h"
#include "tests/support/compare.h"
#include "tests/support/effects/effects.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::TPlacedShape;

// Dpm and OutputDpm get the same value, so a length of 3 comes out as 3 x k pixels. The scale is
// the one thing that varies between the devices built here.
TDeviceContext AtScale(double k) {
  TDeviceContext d;
  d.Dpm = d.OutputDpm = static_cast<float>(ScreenDpm * k);
  return d;
}

// Effects work in place, so each test takes this copy before Apply to have something to compare
// with. The caller owns the copy, and later changes to the source do not reach it.
std::unique_ptr<TBitmap32> CopyOf(const TBitmap32& b) {
  auto c = std::make_unique<TBitmap32>();
  c->Assign(b);
  return c;
}

// An opaque square inside a transparent border, soft at its edge.
void SoftSquare(TBitmap32& b, int32_t size, int32_t border) {
  test::MakePhotoLike(b, size, size, 3);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      // The distance to the nearest side, less the border: negative in the border and 0 on the
      // first pixel past it.
      const int32_t d = std::min({x, y, size - 1 - x, size - 1 - y}) - border;
      // The alpha climbs over four pixels, 0, 64, 128, 192, and is 255 from d = 4 on. With a
      // border of 5, column 5 is still clear, column 6 has alpha 64 and column 9 is opaque.
      const uint32_t a = d < 0 ? 0 : d >= 4 ? 255 : uint32_t(64 * d);
      // The colour is kept even where alpha becomes 0, so a whole-pixel comparison also notices a
      // change of colour under a transparent pixel.
      b.SetPixel(x, y, (b.Pixel(x, y) & 0x00FFFFFF) | a << 24);
    }
}

TEST(BlurEffect, MarginsAndRadiiBelowAPixel) {
  // The call takes no object, so the defaults are state shared by the whole program. It comes
  // before the effect is made because the margins expected below, 1.5 times the blur of 3, rest on
  // them.
  SetDefaultValues();
  TdtpBlurEffect blur;
  EXPECT_EQ(test::MarginsOf(blur), (test::TMargins{4.5f, 4.5f, 4.5f, 4.5f}));
  TBitmap32 pic;
  test::MakePhotoLike(pic, 40, 30);
  const auto before = CopyOf(pic);
  TDeviceContext d = AtScale(0.3);  // 3 x 0.3 < 1 pixel
  blur.Apply(pic, d);
  EXPECT_TRUE(test::SamePixels(pic, *before));
  // This second case runs at full scale, so the unchanged picture is owed to the zero blur and not
  // to a radius that shrank below a pixel.
  blur.SetBlur(0);
  EXPECT_EQ(test::MarginsOf(blur), (test::TMargins{0, 0, 0, 0}));
  d = AtScale(1);
  blur.Apply(pic, d);
  EXPECT_TRUE(test::SamePixels(pic, *before));
  SetDefaultValues();
}

TEST(PencilEffect, WhiteAndBlackStayGreyWhitensStrokeFollowsScale) {
  // Each picture is one flat colour, so no stroke has an edge to follow and the result shows the
  // tone rule alone. The last case is the same grey at alpha 0x40: it whitens too, but its alpha
  // must survive.
  struct Case { TColor32 in, out; } cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF}, {0xFF000000, 0xFF000000}, {0xFF808080, 0xFFFFFFFF}, {0x40808080, 0x40FFFFFF},
  };
  TdtpPencilEffect pencil;
  for (const Case& c : cases) {
    TBitmap32 b(20, 20);
    b.Clear(c.in);
    TDeviceContext d = AtScale(1);
    pencil.Apply(b, d);
    EXPECT_EQ(b.Pixel(10, 10), c.out) << std::hex << c.in;
  }
  // The width is the stroke times the scale, held between 1 and 20 pixels: 3 x 0.3 = 0.9 and 3 x
  // 0.01 = 0.03 both give 1, and 300 is cut to 20.
  EXPECT_EQ(TdtpPencilEffect::StrokeWidth(3, 1), 3);
  EXPECT_EQ(TdtpPencilEffect::StrokeWidth(3, 0.3), 1);
  EXPECT_EQ(TdtpPencilEffect::StrokeWidth(3, 0.01), 1);
  EXPECT_EQ(TdtpPencilEffect::StrokeWidth(300, 1), 20);
}

TEST(NoiseEffect, NeverTouchesAlphaNorTransparentPixels) {
  for (int32_t type : {0, 1}) {
    TBitmap32 b;
    test::MakePicture(b, 32, 32, test::akRamp);
    const auto before = CopyOf(b);
    TdtpNoiseEffect noise;
    noise.SetTypeNoise(type);
    TDeviceContext d = AtScale(1);
    noise.Apply(b, d);
    int changed = 0;
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 32; ++x) {
        const TColor32 o = before->Pixel(x, y), n = b.Pixel(x, y);
        EXPECT_EQ(o >> 24, n >> 24);
        // Where nothing is visible the colour bits must stay as well, so the whole pixel is
        // compared and not just its alpha.
        if ((o >> 24) == 0) {
          EXPECT_EQ(o, n);
        }
        changed += o != n;
      }
    }
    // The checks above would also pass for an effect that does nothing, so more than 100 of the
    // 1024 pixels must have changed.
    EXPECT_GT(changed, 100) << type;
  }
  SetDefaultValues();
}

TEST(WhiteBalanceEffect, ReferenceOrAutomatic) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, Color32(200, 160, 120));
  b.SetPixel(1, 0, Color32(100, 80, 60));
  TdtpWhiteBalanceEffect wb;
  EXPECT_EQ(wb.Category(), "Kolor");
  // In this effect Blur holds the mode: 1 balances against the reference colour set on the next
  // line.
  wb.SetBlur(1);
  // The bytes spell red 200, green 160, blue 120, which is the colour of the first pixel. A pixel
  // equal to the reference must become pure white.
  wb.SetColor(static_cast<TColor>(120 << 16 | 160 << 8 | 200));  // a window colour: red lowest
  TDeviceContext d = AtScale(1);
  const auto before = CopyOf(b);
  wb.Apply(b, d);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
  // Any mode but 1 balances automatically.
  TBitmap32 two, zero;
  // Both start from the saved copy because b has already been balanced. The reference colour stays
  // set, so equal results for modes 2 and 0 mean that it plays no part in them.
  two.Assign(*before), zero.Assign(*before);
  wb.SetBlur(2);
  wb.Apply(two, d);
  wb.SetBlur(0);
  wb.Apply(zero, d);
  EXPECT_TRUE(test::SamePixels(two, zero));
  EXPECT_FALSE(test::SamePixels(two, *before));
  SetDefaultValues();
}

// Differs from a plain shape only in calling itself text, which is enough to send the bevel down
// its text path.
class TextShape : public TdtpEffectShape {
public:
  bool IsTextShape() const override { return true; }
};

TEST(BevelEffect, PhotoKeepsItsInsideTextKeepsItsEdges) {
  SetDefaultValues();
  TBitmap32 photo;
  SoftSquare(photo, 100, 5);
  const auto original = CopyOf(photo);
  TdtpEffectShape plain;
  auto bevel = std::make_unique<TdtpBevelEffect>();
  // The move hands over the pointer, not the object, so this reference stays valid for as long as
  // the shape keeps the effect. The effect joins its shape before Apply because the kind of shape
  // decides how it works.
  TdtpBevelEffect& e = *bevel;
  plain.AddEffect(std::move(bevel));
  TDeviceContext d = AtScale(1);
  e.Apply(photo, d);  // Blur 30, Elevation 5
  // With a blur of 30 the bevel may reach 30 pixels in from each side, which leaves columns and
  // rows 30 to 69 of the 100 untouched.
  for (int32_t y = 30; y < 70; ++y) {
    for (int32_t x = 30; x < 70; ++x) ASSERT_EQ(photo.Pixel(x, y), original->Pixel(x, y)) << x << "," << y;
  }
  EXPECT_FALSE(test::SamePixels(photo, *original));

  TBitmap32 letters;
  SoftSquare(letters, 60, 10);
  const auto before = CopyOf(letters);
  TextShape text;
  text.AddEffect(std::make_unique<TdtpBevelEffect>());
  text.GetEffects(0)->Apply(letters, d);
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 60; ++x) {
      // The soft square has alphas 0, 64, 128, 192 and 255, so this covers everything except the
      // opaque inside. Only alpha is compared, since the bevel may recolour the edge pixels.
      if ((before->Pixel(x, y) >> 24) < 254) {
        ASSERT_EQ(letters.Pixel(x, y) >> 24, before->Pixel(x, y) >> 24);
      }
    }
  }
}

TEST(MotionBlurEffect, StaysInsideThePaintRectangle) {
  SetDefaultValues();
  TPlacedShape p(10, 10, 2, 5);
  TBitmap32& b = p.Bitmap(0xFF808080);
  // Random pixels are needed here: a flat grey would blur to itself and the count of changed
  // pixels would stay 0.
  test::FillRandom(b, 11);
  const auto before = CopyOf(b);
  auto& m = p.Add<TdtpMotionBlurEffect>();
  m.SetBlur(10);
  p.Apply(m);
  const TRect inside = p.Shape.GetPaintRect(p.Device);
  // The shape is 10 x 2 = 20 pixels wide and starts at 5 x 2 = 10, so it covers 10 to 30. The
  // paint rectangle is one pixel wider on each side, 9 to 31, with the right side exclusive.
  EXPECT_EQ(inside.Left, 9);
  EXPECT_EQ(inside.Right, 31);
  int changed = 0;
  for (int32_t y = 0; y < b.Height(); ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) {
      const bool in = x >= inside.Left && x < inside.Right && y >= inside.Top && y < inside.Bottom;
      if (!in) {
        ASSERT_EQ(b.Pixel(x, y), before->Pixel(x, y)) << x << "," << y;
      }
      changed += in && b.Pixel(x, y) != before->Pixel(x, y);
    }
  }
  EXPECT_GT(changed, 200);
  SetDefaultValues();
}

// ---- vignette and image border -----------------------------------------------------

TEST(VignetteEffect, WindowAndCorners) {
  // A coverage of 10 takes 5 percent from each side: 20 of 400 pixels and 15 of 300. The x offset
  // of 10 in the next case moves the window 20 pixels right and keeps its width of 360.
  EXPECT_EQ(TdtpVignetteEffect::Window(400, 300, 10, 0, 0), (TRect{20, 15, 380, 285}));
  EXPECT_EQ(TdtpVignetteEffect::Window(400, 300, 10, 10, 0), (TRect{40, 15, 400, 285}));
  int32_t rx, ry;
  // A rounding of 50 gives radii of half the window, 360 / 2 and 270 / 2, so the four corners meet
  // and the window is a full ellipse.
  TdtpVignetteEffect::CornerEllipse({20, 15, 380, 285}, 50, rx, ry);
  EXPECT_EQ(rx, 180);
  EXPECT_EQ(ry, 135);

  SetDefaultValues();
  for (int32_t rounded : {0, 50}) {
    TBitmap32 b(400, 300);
    b.Clear(0xFFFFFFFF);
    b.SetPixel(0, 299, 0x00FFFFFF);  // a transparent corner stays transparent
    TdtpVignetteEffect v;
    // Without blur the window has a hard edge, so the pixels on either side of it can be checked
    // exactly.
    v.SetBlur(0);
    v.SetRounded(rounded);
    TDeviceContext d = AtScale(1);
    v.Apply(b, d);
    EXPECT_EQ(b.Pixel(10, 10), 0xFF000000u);
    // The window runs from 20 to 380 with its right side exclusive: 19 is border, 20 and 379 are
    // picture, 380 is border again. Rows 284 and 285 show the same at the bottom.
    EXPECT_EQ(b.Pixel(19, 150), 0xFF000000u);
    EXPECT_EQ(b.Pixel(20, 150), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(379, 150), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(380, 150), 0xFF000000u);
    EXPECT_EQ(b.Pixel(200, 284), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(200, 285), 0xFF000000u);
    EXPECT_EQ(b.Pixel(20, 15), rounded ? 0xFF000000u : 0xFFFFFFFFu);
    // Pixel (25, 20) lies in the rectangle but not in the ellipse around (200, 150): (174.5 /
    // 180)² + (129.5 / 135)² is about 1.86, more than 1.
    EXPECT_EQ(b.Pixel(25, 20), rounded ? 0xFF000000u : 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(0, 299) >> 24, 0u);
  }
  SetDefaultValues();
}

TEST(ImageBorderEffect, BandRingAndHole) {
  SetDefaultValues();
  TBitmap32 b;
  test::MakePhotoLike(b, 400, 200, 5);
  const auto original = CopyOf(b);
  TdtpImageBorderEffect e;
  e.SetRounded(0);
  e.SetBlur(2);
  TDeviceContext d = AtScale(1);
  e.Apply(b, d);
  // A 40 px band, blurred; a one-pixel ring; the picture inside as it was.
  EXPECT_NE(b.Pixel(20, 100), original->Pixel(20, 100));
  // The ring lies on columns 40 and 360 and on rows 40 and 160. The untouched picture is therefore
  // 41 to 359 by 41 to 159, and the band is one pixel narrower on the right and at the bottom.
  EXPECT_EQ(b.Pixel(40, 100), 0xFF000000u);
  EXPECT_EQ(b.Pixel(360, 100), 0xFF000000u);
  EXPECT_EQ(b.Pixel(200, 40), 0xFF000000u);
  EXPECT_EQ(b.Pixel(200, 160), 0xFF000000u);
  EXPECT_EQ(b.Pixel(41, 100), original->Pixel(41, 100));
  EXPECT_EQ(b.Pixel(200, 159), original->Pixel(200, 159));
  // The pixel just outside the ring is not black, so the ring is no wider than one pixel on this
  // side.
  EXPECT_EQ(b.Pixel(39, 100) == 0xFF000000u, false);
  // XOffset is stored only.
  TBitmap32 c;
  c.Assign(*original);
  // The same effect object runs again on a fresh copy of the picture, so the offset is the one
  // setting that differs.
  e.SetXOffset(30);
  e.Apply(c, d);
  EXPECT_TRUE(test::SamePixels(b, c));
  SetDefaultValues();
}

TEST(ImageBorderEffect, RowWorkersMatchThePlainLoop) {
  auto render = [](bool fast, int workers) {
    // Both switches hold until the lambda returns, so each render picks its own path and worker
    // count. The picture is made anew from the same seed, which gives all three runs the same
    // input.
    TFastPathScope path(fpEffectRows, fast);
    TRowWorkerCountScope count(workers);
    TBitmap32 b;
    test::MakePhotoLike(b, 123, 77, 9);
    TdtpImageBorderEffect e;
    TDeviceContext d = AtScale(0.7);
    e.Apply(b, d);
    return CopyOf(b);
  };
  const auto plain = render(false, 1);
  // One worker tests the fast loop by itself; eight also test how the rows are shared out. The 77
  // rows do not divide by 8, so the shares cannot all be equal.
  EXPECT_TRUE(test::SamePixels(*plain, *render(true, 1)));
  EXPECT_TRUE(test::SamePixels(*plain, *render(true, 8)));
  SetDefaultValues();
}

// The vignette's merge that skips the window's clear middle against the merge of every
// pixel: random alpha and an opaque photo, the window moved and turned square,
// translucent and no intensity.
TEST(VignetteEffect, RowWorkersMatchThePlainLoops) {
  SetDefaultValues();
  // The sizes at 2.2 give fractions, 27 x 2.2 = 59.4, so the shape does not end on a pixel
  // boundary. A coverage or an intensity of 0 tests the ends of those ranges.
  struct Case { float w, h, dpm, margin, blur; int32_t coverage, xOffset, yOffset, rounded, intensity; bool random; } cases[] = {
      {100, 70, 3, 4, 10, 10, 0, 0, 50, 255, true},  {100, 70, 3, 4, 4, 30, 20, -10, 0, 128, false},
      {27, 61, 2.2f, 0, 2, 0, -5, 7, 100, 0, true}, {27, 61, 2.2f, 6, 25, 60, 0, 0, 50, 255, false},
  };
  for (const Case& c : cases) {
    // Shape, picture and effect are built inside the lambda, so every run starts from the same
    // state and none sees the result of another.
    test::ExpectRowsMatchThePlainLoops([&] {
      TPlacedShape p(c.w, c.h, c.dpm, c.margin);
      TBitmap32& b = p.Bitmap(0xFF204060);
      if (c.random) test::FillRandomMixed(b, 5);
      else test::MakePhotoLike(b, b.Width(), b.Height(), 4);
      auto& v = p.Add<TdtpVignetteEffect>();
      v.SetBlur(c.blur);
      v.SetCoverage(c.coverage);
      v.SetXOffset(c.xOffset);
      v.SetYOffset(c.yOffset);
      v.SetRounded(c.rounded);
      v.SetIntensity(c.intensity);
      // The three bytes differ, so a path that swapped two channels would not match.
      v.SetBorderColor(0x3070B0);
      p.Apply(v);
      // The bitmap belongs to the placed shape, which goes away with the lambda, so a copy is
      // returned.
      return CopyOf(b);
    }, std::to_string(c.coverage) + " " + std::to_string(c.intensity));
  }
  SetDefaultValues();
}

// ---- in the chain ------------------------------------------------------------------

TEST(DecorationChain, BlurAfterAPictureFrameLeavesNoLayerColour) {
  SetDefaultValues();
  test::TEffectDocument doc;
  auto* frame = doc.Add<TdtpFrameEffect>();
  frame->SetFillMethod(fmPictureFrame);
  TBitmap32 picture(40, 30);
  picture.Clear(0xFFC08020);
  picture.FillRect({8, 8, 32, 22}, 0);  // the window
  frame->Frame().SetBitmap(&picture);
  // Added after the frame, so it blurs what the frame has painted, including the border of the
  // transparent window.
  doc.Add<TdtpBlurEffect>();
  const auto out = test::RenderShape(*doc.Shape);
  int framed = 0;
  for (int32_t y = 0; y < out->Height(); ++y) {
    for (int32_t x = 0; x < out->Width(); ++x) {
      const TColor32 c = out->Pixel(x, y);
      // Pixels with almost no alpha are left out, as their colour is hardly seen.
      if ((c >> 24) < 8) continue;
      ++framed;
      // The colour looked for is a strong magenta. The picture has red C0, green 80 and blue 20,
      // so it meets none of the three conditions, and such a pixel could only be a leftover of the
      // layer.
      ASSERT_FALSE(RedComponent(c) > 0xE0 && BlueComponent(c) > 0xC0 && GreenComponent(c) < 0x60)
          << x << "," << y << " " << std::hex << c;
    }
  }
  EXPECT_GT(framed, 100);
  SetDefaultValues();
}

// ---- undo --------------------------------------------------------------------------

// Each setter that records files the old value under its property's name, and the
// replay through SetValueByName restores it (floats and colours as their text).
TEST(DecorationUndo, PropertyChangesUndoToTheirOldValues) {
  SetDefaultValues();
  test::TEffectDocument doc;
  auto* vignette = doc.Add<TdtpVignetteEffect>();
  auto* bevel = doc.Add<TdtpBevelEffect>();
  auto* reflection = doc.Add<TdtpReflectionEffect>();
  auto* shadow = doc.Add<TdtpShadowEffect>();
  // Emptied after the effects are added, so the list holds just the eight changes that follow.
  doc.Doc.ClearUndo();
  vignette->SetIntensity(100);
  vignette->SetBorderColor(static_cast<TColor>(0x123456));
  vignette->SetBlur(2.5f);
  bevel->SetPreview(false);
  bevel->SetAzimuth(12.25f);
  reflection->SetDeltaY(7.5f);
  shadow->SetColor(static_cast<TColor>(0xFF));
  shadow->SetDeltaA(-90);
  // One step for each of the eight setters, the latest first.
  for (int i = 0; i < 8; ++i) doc.Doc.Undo();
  EXPECT_EQ(vignette->Intensity(), 255);
  EXPECT_EQ(vignette->BorderColor(), 0);
  EXPECT_EQ(vignette->Blur(), 10.0f);
  EXPECT_TRUE(bevel->Preview());
  EXPECT_EQ(bevel->Azimuth(), 30.0f);
  EXPECT_EQ(reflection->DeltaY(), 2.0f);
  EXPECT_EQ(shadow->Color(), 0);
  EXPECT_EQ(shadow->DeltaA(), 135);
  // DeltaX was never set; undoing the angle must leave it alone.
  EXPECT_EQ(shadow->DeltaX(), 1.0f);
  // Undo ended with the first change made, so a single redo brings back the intensity of 100 and
  // nothing later.
  doc.Doc.Redo();
  EXPECT_EQ(vignette->Intensity(), 100);
  SetDefaultValues();
}

// ---- registry ----------------------------------------------------------------------

TEST(EffectRegistry, TheNineteenVisibleKindsInTheEditorsOrderAndAllRecreatedByName) {
  const std::vector<std::string> visible = {
      "TdtpMaskEffect",       "TdtpBrightContrEffect", "TdtpHSLAdjustEffect",    "TdtpSepiaEffect",
      "TdtpShadowEffect",     "TdtpFrameEffect",       "TdtpGradientEffect",     "TdtpTextureEffect",
      "TdtpReflectionEffect", "TdtpBlurEffect",        "TdtpWhiteBalanceEffect", "TdtpNoiseEffect",
      "TdtpBevelEffect",      "TdtpMotionBlurEffect",  "TdtpSharpenEffect",      "TdtpVignetteEffect",
      "TdtpImageBorderEffect", "TdtpAccentEffect",     "TdtpPencilEffect"};
  // The system's own kinds only: the tests register kinds of their own beside them, at
  // orders from 20 on.
  std::vector<std::string> listed;
  for (const TEffectClassHolder& h : ListEffectClasses())
    if (h.Order < 20) listed.push_back(h.Name);
  // The lists are compared as sequences, so a kind at the wrong place fails just as a missing one
  // does.
  EXPECT_EQ(listed, visible);
  std::vector<std::string> all = visible;
  for (const char* hidden :
       {"TdtpCMYKEffect", "TdtpAlphaToColorEffect", "TdtpImageEnEffect", "TdtpTransparentEffect", "TdtpEffect"})
    all.push_back(hidden);
  // The name must survive the round trip. A kind that fell back to the base would answer
  // TdtpEffect here and fail.
  for (const std::string& name : all) EXPECT_EQ(CreateEffectOfClass(name)->ClassName(), name);
  // An unknown name finds the base kind, not null.
  EXPECT_EQ(FindEffectClass("TdtpReplacementEffect"), EffectClassOf<TdtpEffect>());
}

}  // namespace
}  // namespace orv
