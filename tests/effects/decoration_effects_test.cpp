// The decoration effects: shadow, frame, gradient, texture, reflection and alpha to
// colour, each against worked examples of its geometry, its XML and its faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "effects/effect_defaults.h"
#include "effects/frame_effect.h"
#include "effects/gradient_effect.h"
#include "effects/reflection_effect.h"
#include "effects/shadow_effect.h"
#include "effects/texture_effect.h"
#include "engine/io/xml_factory.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "tests/effects/decoration_test_kit.h"
#include "tests/support/compare.h"
#include "tests/support/effects/effects.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

using test::TPlacedShape;

// The effect's XML with elements replaced by the given texts (nullptr removes).
template <class T>
void ReadXml(T& e, std::initializer_list<std::pair<const char*, const char*>> elements) {
  auto xml = CreateXmlDocument("effect");
  for (const auto& [name, value] : elements) xml->Root().WriteString(name, value);
  e.ReadEffectXml(xml->Root());
}

template <class T>
void RoundTrip(T& from, T& to) {
  auto xml = CreateXmlDocument("effect");
  from.WriteEffectXml(xml->Root());
  to.ReadEffectXml(xml->Root());
}

// ---- shadow ------------------------------------------------------------------------

TEST(ShadowEffect, DirectionsOfAngles) {
  struct Case { int32_t a; float x, y; } cases[] = {
      {0, 0, -1}, {90, 1, 0}, {135, 1, 1}, {-90, -1, 0}, {-135, -1, 1}, {180, 0, 1}, {45, 1, -1}, {22, 0.4888889f, -1},
  };
  for (const Case& c : cases) {
    float x, y;
    TdtpShadowEffect::DirectionOf(c.a, x, y);
    EXPECT_NEAR(x, c.x, 1e-6) << c.a;
    EXPECT_NEAR(y, c.y, 1e-6) << c.a;
  }
}

TEST(ShadowEffect, NewShadowsStartAt135UnlessTheUserLastChose13) {
  SetDefaultValues();
  {
    TdtpShadowEffect s;
    EXPECT_EQ(s.DeltaA(), 135);
    EXPECT_EQ(s.DeltaS(), 1);
    s.SetDeltaA(13);  // remembered, and no longer the untouched start
  }
  TdtpShadowEffect next;
  EXPECT_EQ(next.DeltaA(), 13);
  EXPECT_EQ(next.DeltaS(), 1);
  SetDefaultValues();
}

TEST(ShadowEffect, OldOffsetsConvertOnlyWithoutAngleAndDistance) {
  struct Case { const char* dx; const char* dy; int32_t a; float s; } cases[] = {
      {"2", "2", 135, 2}, {"3", "0", 90, 3}, {"2", "1", 13, 1}, {"0", "0", 0, 0}, {"-1", "-1", -45, 1},
  };
  for (const Case& c : cases) {
    TdtpShadowEffect s;
    ReadXml(s, {{"Enabled", "True"}, {"DeltaX", c.dx}, {"DeltaY", c.dy}});
    EXPECT_EQ(s.DeltaA(), c.a) << c.dx << "," << c.dy;
    EXPECT_EQ(s.DeltaS(), c.s) << c.dx << "," << c.dy;
  }
  // 13 degrees at 1 mm, as the user set it, comes back as it was written.
  TdtpShadowEffect user, back;
  user.SetDeltaA(13);
  user.SetDeltaS(1);
  RoundTrip(user, back);
  EXPECT_EQ(back.DeltaA(), 13);
  EXPECT_EQ(back.DeltaS(), 1);
  SetDefaultValues();
}

TEST(ShadowEffect, HardShadowOfAWhiteSquare) {
  SetDefaultValues();
  TPlacedShape p(10, 10, 10, 2);
  TBitmap32& b = p.Bitmap(0xFFFFFFFF);
  auto& s = p.Add<TdtpShadowEffect>();
  s.SetDeltaA(135);
  s.SetDeltaS(2);
  s.SetBlur(0);
  p.Apply(s);
  // The square is at 20..120 in a 140 px bitmap; its shadow 20 px right and down.
  EXPECT_EQ(b.Pixel(20 + 110, 20 + 110), 0xFF000000u);
  EXPECT_EQ(b.Pixel(20 + 50, 20 + 50), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(20 + 5, 20 + 115) >> 24, 0u);
  s.SetBlur(1);
  EXPECT_EQ(test::MarginsOf(s), (test::TMargins{0, 0, 3.5f, 3.5f}));
  SetDefaultValues();
}

// ---- frame -------------------------------------------------------------------------

TEST(FrameEffect, DrawnFrameAtStartValues) {
  SetDefaultValues();
  TPlacedShape p(100, 150, 2, 25);
  TBitmap32& b = p.Bitmap(0xFF204060);
  auto& f = p.Add<TdtpFrameEffect>();
  EXPECT_EQ(test::MarginsOf(f), (test::TMargins{11.5f, 11.5f, 11.5f, 22.5f}));
  p.Apply(f);
  const int32_t mid = (25 + 75) * 2;
  EXPECT_EQ(b.Pixel((25 - 2) * 2, mid), 0xFFFFFFFFu);          // 2 mm left of the shape
  EXPECT_EQ(b.Pixel((25 - 5) * 2, mid) >> 24, 0u);             // past the frame
  EXPECT_EQ(b.Pixel(100, (25 + 150 + 6) * 2), 0xFFFFFFFFu);    // deep at the bottom
  EXPECT_EQ(b.Pixel(100, (25 + 150 + 10) * 2) >> 24, 0u);
  EXPECT_EQ(b.Pixel(100, mid), 0xFF204060u);                   // the shape lies on top

  TPlacedShape small(40, 30, 2);
  auto& round = small.Add<TdtpFrameEffect>();
  round.SetFrameRadius(100);
  EXPECT_FLOAT_EQ(round.CornerRadius(), 15);
  SetDefaultValues();
}

TEST(FrameEffect, NoFillAndNoOutlineDrawsNothingButWidens) {
  TPlacedShape p(20, 20, 2, 15);
  TBitmap32& b = p.Bitmap(0xFF204060);
  TBitmap32 before;
  before.Assign(b);
  auto& f = p.Add<TdtpFrameEffect>();
  f.SetFillAlpha(0);
  f.SetFrameWidth(0);
  p.Apply(f);
  EXPECT_TRUE(test::SamePixels(before, b));
  EXPECT_EQ(test::MarginsOf(f), (test::TMargins{3.5f, 3.5f, 3.5f, 6.5f}));
  SetDefaultValues();
}

TEST(FrameEffect, PictureFrameCoversTheShapePlusAPixelOnTop) {
  TPlacedShape p(10, 10, 4, 2);
  TBitmap32& b = p.Bitmap(0xFF204060);
  auto& f = p.Add<TdtpFrameEffect>();
  f.SetFillMethod(fmPictureFrame);
  TBitmap32 before;
  before.Assign(b);
  p.Apply(f);  // no picture: nothing
  EXPECT_TRUE(test::SamePixels(before, b));
  TBitmap32 red(16, 16);
  red.Clear(0xFFFF0000);
  f.Frame().SetBitmap(&red);
  f.Frame().SetStorage(TdtpResourceStorage::rsArchive);
  f.Frame().SetArchiveName("TMPframe");
  std::vector<std::string> names;
  f.GetArchiveNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"TMPframe"});  // the picture travels with pastes and undo blobs
  p.Apply(f);
  // The shape covers 8..48; the picture 7..49.
  EXPECT_EQ(b.Pixel(7, 7), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(48, 48), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(6, 20) >> 24, 0u);
  EXPECT_EQ(b.Pixel(49, 20) >> 24, 0u);
  EXPECT_EQ(b.Pixel(20, 20), 0xFFFF0000u);  // above the photo
  SetDefaultValues();
}

// A frame's picture lives in a temporary stream of the document: deleting the effect
// takes it along in the undo record, and undoing the deletion brings both back.
TEST(FrameEffect, DeletedPictureFrameUndoesWithItsPicture) {
  test::TEffectDocument d;
  auto* f = d.Add<TdtpFrameEffect>();
  f->SetFillMethod(fmPictureFrame);
  TBitmap32 red(8, 6);
  red.Clear(0xFFFF0000);
  f->Frame().SetBitmap(&red);
  f->Frame().SetStorage(TdtpResourceStorage::rsArchive);  // stored under a temporary name
  const std::string stream = f->Frame().ArchiveName();
  ASSERT_EQ(stream.substr(0, 3), "TMP");
  ASSERT_TRUE(d.Doc.Storage()->StreamExists(stream));
  d.Doc.ClearUndo();
  d.Shape->DeleteEffect(0);
  EXPECT_FALSE(d.Doc.Storage()->StreamExists(stream));
  d.Doc.Undo();
  ASSERT_EQ(d.Shape->EffectCount(), 1);
  auto* back = dynamic_cast<TdtpFrameEffect*>(d.Shape->GetEffects(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->FillMethod(), fmPictureFrame);
  EXPECT_TRUE(d.Doc.Storage()->StreamExists(stream));
  TdtpBitmapAccess picture = back->Frame().Bitmap();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(7, 5), 0xFFFF0000u);
}

// The drawn frame on its layer from the arena, merged only where the shape lets it
// through, against the fresh layer merged everywhere: random alpha over the whole
// picture, and an opaque shape in a random margin; round and square corners, no fill,
// a translucent one, no outline. The arena's blocks are dirty, as a pass before
// leaves them.
TEST(FrameEffect, DrawnFrameMatchesThePlainLayer) {
  SetDefaultValues();
  struct Case { float w, h, dpm, margin, radius, width, spacing; int32_t fillAlpha; bool opaqueShape; } cases[] = {
      {100, 70, 3, 12, 5, 2, 1, 255, true},  {100, 70, 3, 12, 0, 2, 1, 100, false},
      {33, 71, 2.3f, 9, 20, 0, 2, 255, false}, {33, 71, 2.3f, 9, 3, 1.5f, 0.5f, 0, true},
  };
  for (const Case& c : cases) {
    test::ExpectRowsMatchThePlainLoops([&] {
      TPlacedShape p(c.w, c.h, c.dpm, c.margin);
      TBitmap32& b = p.Bitmap(0xFF204060);
      test::DirtyScratch(b.PixelCount());
      TBitmap32 random;
      random.SetSize(b.Width(), b.Height());
      test::FillRandomMixed(random, 11);
      for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
          if (!c.opaqueShape || b.Pixel(x, y) == 0) b.SetPixel(x, y, random.Pixel(x, y));
      auto& f = p.Add<TdtpFrameEffect>();
      f.SetFrameRadius(c.radius);
      f.SetFrameWidth(c.width);
      f.SetFrameSpacing(c.spacing);
      f.SetFillAlpha(c.fillAlpha);
      p.Apply(f);
      auto out = std::make_unique<TBitmap32>();
      out->Assign(b);
      return out;
    }, std::to_string(c.w) + " " + std::to_string(c.radius) + " " + std::to_string(c.fillAlpha));
  }
  SetDefaultValues();
}

// ---- gradient ----------------------------------------------------------------------

TEST(GradientEffect, StripFromWhiteToBlack) {
  SetDefaultValues();
  TBitmap32 b(100, 1);
  b.Clear(0x80102030);
  TdtpGradientEffect g;
  TDeviceContext d;
  g.Apply(b, d);
  EXPECT_EQ(b.Pixel(0, 0), 0x80FFFFFFu);  // the alpha kept (mode Alpha)
  EXPECT_EQ(b.Pixel(49, 0), 0x80818181u);
  EXPECT_EQ(b.Pixel(99, 0), 0x80000000u);
  b.Clear(0xFF102030);
  g.Apply(b, d);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(49, 0), 0xFF818181u);
  EXPECT_EQ(b.Pixel(99, 0), 0xFF000000u);
  // A run of one pixel takes entry 0.
  TBitmap32 one(1, 3);
  one.Clear(0xFF102030);
  g.Apply(one, d);
  EXPECT_EQ(one.Pixel(0, 2), 0xFFFFFFFFu);
}

TEST(GradientEffect, NineDirectionsOn4x3) {
  struct Case { int32_t dir; int32_t entries; const char* rows; } cases[] = {
      {0, 4, "0123 0123 0123"}, {1, 3, "0000 1111 2222"}, {2, 8, "0123 1234 2345"}, {3, 8, "3210 4321 5432"},
      {4, 4, "0123 1123 2223"}, {5, 4, "3210 3211 3222"}, {6, 4, "2223 1123 0123"}, {7, 4, "3222 3211 3210"},
      {8, 3, "2111 2101 2111"}, {9, 1, "0000 0000 0000"},
  };
  for (const Case& c : cases) {
    const TGradientIndexMap map = GradientIndexMap(c.dir, 4, 3);
    EXPECT_EQ(map.Entries, c.entries) << c.dir;
    std::string rows;
    for (int y = 0; y < 3; ++y) {
      if (y) rows += ' ';
      for (int x = 0; x < 4; ++x) rows += char('0' + map.Index[size_t(y * 4 + x)]);
    }
    EXPECT_EQ(rows, c.rows) << c.dir;
  }
}

TEST(GradientEffect, Palettes) {
  SetDefaultValues();
  TdtpGradientEffect g;
  g.SetFillMethod(2);
  g.BuildPalette();
  const TColor32 w1022 = LerpColor32(0xFFFFFFFF, 0xFF000000, 1022.0f / 1023.0f);
  EXPECT_EQ(g.Palette()[511], w1022);
  EXPECT_EQ(g.Palette()[512], w1022);
  EXPECT_EQ(g.Palette()[0], 0xFFFFFFFFu);
  EXPECT_EQ(g.Palette()[1023], 0xFFFFFFFFu);

  g.SetFillMethod(0);
  g.SetPaletteMethod(pmPreset);
  g.SetPreset(gpRainbow);
  g.BuildPalette();
  EXPECT_EQ(g.Palette()[0], 0xFF610061u);
  EXPECT_EQ(g.ColorStops().Count(), 0);
  g.SetPreset(8);  // Fire
  g.BuildPalette();
  EXPECT_EQ(g.ColorStops().Count(), 3);

  // The stop lists with fewer than two colour stops: the two colours.
  TdtpGradientEffect s;
  s.SetPaletteMethod(pmStops);
  s.ColorStops().AddStop(0xFFFF0000, 0.5);
  s.AlphaStops().AddStop(0xFF000000, 0);
  s.AlphaStops().AddStop(0xFFFFFFFF, 1);
  s.BuildPalette();
  EXPECT_EQ(s.Palette()[0], 0xFFFFFFFFu);
  EXPECT_EQ(s.Palette()[1023], 0x00000000u);  // faded out along the opacity stops
  SetDefaultValues();
}

// Two renders at once (the screen and an export) of an effect whose palette is not
// built yet make what one makes alone: one builds the palette, both read it.
TEST(GradientEffect, TwoRendersAtOnceMakeWhatOneMakesAlone) {
  SetDefaultValues();
  for (const uint8_t method : {uint8_t(pmTwoColors), uint8_t(pmPreset)}) {
    TdtpGradientEffect once, twice;
    for (TdtpGradientEffect* g : {&once, &twice}) {
      g->SetPaletteMethod(method);
      g->SetPreset(8);
      g->SetDirection(4);
    }
    TBitmap32 picture(301, 211);
    test::FillRandom(picture, 7);
    TDeviceContext device;
    TBitmap32 alone, a, b;
    for (TBitmap32* t : {&alone, &a, &b}) t->Assign(picture);
    once.Apply(alone, device);
    ASSERT_FALSE(twice.PaletteBuilt());
    std::thread other([&] { twice.Apply(a, device); });
    twice.Apply(b, device);
    other.join();
    EXPECT_TRUE(test::SamePixels(a, alone)) << int(method);
    EXPECT_TRUE(test::SamePixels(b, alone)) << int(method);
  }
  SetDefaultValues();
}

TEST(GradientEffect, StoredPaletteRoundTripsAndShortListsLeaveZeros) {
  SetDefaultValues();
  TdtpGradientEffect g, back;
  g.SetPaletteMethod(pmPreset);
  g.SetPreset(3);
  g.BuildPalette();
  const TGradientTable built = g.Palette();
  auto xml = CreateXmlDocument("effect");
  g.SetPaletteMethod(pmStored);
  g.WriteEffectXml(xml->Root());
  EXPECT_EQ(xml->Root().NodeByName("Palette").NodesByName("C").size(), 1024u);
  back.ReadEffectXml(xml->Root());
  back.BuildPalette();
  EXPECT_EQ(back.Palette(), built);

  auto shortXml = CreateXmlDocument("effect");
  shortXml->Root().WriteInteger("PaletteMethod", 3);
  TXmlNode palette = shortXml->Root().NodeFindOrCreate("Palette");
  palette.NodeNew("C").SetValueAsString("$FF112233");
  palette.NodeNew("C").SetValueAsString("not a colour");
  back.ReadEffectXml(shortXml->Root());
  EXPECT_EQ(back.Palette()[0], 0xFF112233u);
  EXPECT_EQ(back.Palette()[1], 0u);
  EXPECT_EQ(back.Palette()[1023], 0u);
  SetDefaultValues();
}

TEST(AlphaToColorEffect, BlackWhiteAndGrey) {
  TBitmap32 b(3, 1);
  b.SetPixel(0, 0, 0xFF123456);
  b.SetPixel(1, 0, 0x00123456);
  b.SetPixel(2, 0, 0x80123456);
  TdtpAlphaToColorEffect e;
  TDeviceContext d;
  e.Apply(b, d);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(test::NearColor(b.Pixel(2, 0), 0xFF7F7F7F, 1)) << std::hex << b.Pixel(2, 0);
}

// ---- texture -----------------------------------------------------------------------

// A texture whose pixel (x, y) says where it is: no two pixels alike.
void CoordinatePicture(TBitmap32& t, int32_t w, int32_t h) {
  t.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) t.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x / 256 + 16 * (y / 256))));
}

TEST(TextureEffect, TilesKeepTheirPhysicalSize) {
  TPlacedShape p(60, 60, 11.811f);
  TBitmap32& b = p.Bitmap(0xFF808080);
  auto& t = p.Add<TdtpTextureEffect>();
  TBitmap32 picture;
    CoordinatePicture(picture, 150, 150);
  t.Texture().SetBitmap(&picture);
  EXPECT_FLOAT_EQ(t.RenderDpm(), DefaultTextureDpm);
  p.Apply(t);
  // 150 px at 150 dpi, drawn at 300 dpi: a 300 px tile.
  EXPECT_EQ(b.Pixel(10, 20), b.Pixel(310, 20));
  EXPECT_EQ(b.Pixel(10, 20), b.Pixel(10, 320));
  EXPECT_NE(b.Pixel(10, 20), b.Pixel(160, 20));
  EXPECT_EQ(b.Pixel(0, 0), picture.Pixel(0, 0));
  EXPECT_EQ(b.Pixel(2, 0), picture.Pixel(1, 0));
}

TEST(TextureEffect, StretchedOverTheShapeAndOffsetsOnlyWhenTiled) {
  TBitmap32 picture;
    CoordinatePicture(picture, 40, 30);
  auto render = [&](bool tiled, float offsetX) {
    TPlacedShape p(40, 30, 10);
    p.Bitmap(0xFF808080);
    auto& t = p.Add<TdtpTextureEffect>();
    t.Texture().SetBitmap(&picture);
    t.SetTiled(tiled);
    t.SetRenderDpm(1);  // tiled: 400 x 300 px, the same as stretched
    t.SetOffsetX(offsetX);
    p.Apply(t);
    auto out = std::make_unique<TBitmap32>();
    out->Assign(p.Picture);
    return out;
  };
  const auto stretched = render(false, 0);
  EXPECT_EQ(stretched->Pixel(0, 0), picture.Pixel(0, 0));
  EXPECT_EQ(stretched->Pixel(399, 299), picture.Pixel(39, 29));
  EXPECT_EQ(stretched->Pixel(205, 105), picture.Pixel(20, 10));
  EXPECT_TRUE(test::SamePixels(*render(false, 5), *stretched));
  const auto shifted = render(true, 5);
  EXPECT_EQ(shifted->Pixel(50, 0), picture.Pixel(0, 0));  // 5 mm at 10 dots per mm
  EXPECT_TRUE(test::SamePixels(*render(true, 0), *stretched));
}

TEST(TextureEffect, EmptyTexturePaintsBlackAndKeepsIt) {
  TPlacedShape p(10, 10, 2);
  TBitmap32& b = p.Bitmap(0xFF808080);
  auto& t = p.Add<TdtpTextureEffect>();
  p.Apply(t);
  EXPECT_EQ(b.Pixel(5, 5), 0xFF000000u);
  TdtpBitmapAccess kept = t.Texture().Bitmap();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Width(), 100);
  EXPECT_EQ(kept->Pixel(99, 99), 0xFF000000u);
}

TEST(TextureEffect, UnusableResolutionsAndTiles) {
  TdtpTextureEffect t;
  for (const char* dpm : {"0", "-3", "nan", ""}) {
    if (*dpm) ReadXml(t, {{"RenderDpm", dpm}});
    else ReadXml(t, {});
    EXPECT_FLOAT_EQ(t.RenderDpm(), DefaultTextureDpm) << dpm;
  }
  // A tile under a pixel, and one past the bitmap limit, draw nothing.
  for (float dpm : {1e9f, 1e-9f}) {
    TPlacedShape p(10, 10, 2);
    TBitmap32& b = p.Bitmap(0xFF808080);
    auto& e = p.Add<TdtpTextureEffect>();
    TBitmap32 picture;
    CoordinatePicture(picture, 4, 4);
    e.Texture().SetBitmap(&picture);
    e.SetRenderDpm(dpm);
    p.Apply(e);
    EXPECT_EQ(b.Pixel(3, 3), 0xFF808080u) << dpm;
  }
}

// ---- reflection --------------------------------------------------------------------

TEST(ReflectionEffect, FadesInByStepsFromTheStartRow) {
  // Opaque rows 5 and 50..99 (but 94), so that what is mirrored shows where nothing is.
  TBitmap32 b(2, 100);
  b.Clear(0);
  for (int y = 0; y < 100; ++y)
    if (y == 5 || (y >= 50 && y != 94)) b.FillRect({0, y, 2, y + 1}, 0xFFFF0000);
  TdtpReflectionEffect r;
  r.SetDeltaX(2);
  r.SetDeltaZ(5);
  TDeviceContext d;
  d.Dpm = static_cast<float>(ScreenDpm);  // scale 1
  r.Apply(b, d);
  EXPECT_EQ(b.Pixel(0, 0), 0x2FFF0000u);   // row 99 at 47
  EXPECT_EQ(b.Pixel(0, 1), 0x2EFF0000u);   // row 98 at 46
  EXPECT_EQ(b.Pixel(0, 94) >> 24, 0u);     // row 5 at 0
  EXPECT_EQ(b.Pixel(0, 60), 0xFFFF0000u);  // the shape itself

  // Step 0 counts as 1; from row 0 on, row i is mirrored at alpha i.
  TBitmap32 c(1, 300);
  c.Clear(0);
  c.FillRect({0, 150, 1, 300}, 0xFF00FF00);
  r.SetDeltaX(0);
  r.SetDeltaZ(0);
  r.Apply(c, d);
  EXPECT_EQ(c.Pixel(0, 299 - 200) >> 24, 200u);
  EXPECT_EQ(c.Pixel(0, 299 - 160) >> 24, 160u);

  // A half-transparent pixel leaves no reflection and grows more opaque.
  TBitmap32 half(1, 4);
  half.Clear(0x80336699);
  r.Apply(half, d);
  EXPECT_EQ(half.Pixel(0, 2) >> 24, 0xC0u);
}

TEST(ReflectionEffect, OnlyTheBottomMarginGrows) {
  TPlacedShape p(40, 30, 2);
  auto& r = p.Add<TdtpReflectionEffect>();
  EXPECT_EQ(test::MarginsOf(r), (test::TMargins{0, 0, 0, 2 + 30}));
}

// ---- the plain loops against the row workers -------------------------------------

struct TShadowCase {
  int32_t angle;
  float distance, intensity, blur;
  float dpm = 5;
  TColor colour = 0;
};

// The shadow of the case applied to a copy of the picture.
std::unique_ptr<TBitmap32> RenderShadow(const TBitmap32& picture, const TShadowCase& c) {
  TdtpShadowEffect shadow;
  shadow.SetDeltaA(c.angle);
  shadow.SetDeltaS(c.distance);
  shadow.SetIntensity(c.intensity);
  shadow.SetBlur(c.blur);
  shadow.SetColor(c.colour);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = c.dpm;
  auto b = std::make_unique<TBitmap32>();
  b->Assign(picture);
  shadow.Apply(*b, device);
  return b;
}

// The shadow's buffer made in one pass on the workers against the copy, the alpha
// conversion and the move one after the other (the lanes held off, as where they do
// not hold the shadow): moves each way, past the picture, opacities above 1 and below 0.
TEST(DecorationRows, ShadowBufferMatchesThePlainSteps) {
  SetDefaultValues();
  const TShadowCase cases[] = {
      {135, 1, 0.5f, 1}, {-45, 2, 1, 0.5f}, {90, 0, 0.7f, 2}, {0, 40, 1, 1}, {180, 3, 3, 0}, {-135, 1, -0.5f, 1},
  };
  TBitmap32 picture(301, 157);
  test::FillRandomMixed(picture, 21);
  for (const TShadowCase& c : cases) {
    auto render = [&](bool fast, int workers) {
      TFastPathScope path(fpEffectRows, fast);
      TFastPathScope lanes(fpVectorLoops, false);
      TRowWorkerCountScope count(workers);
      return RenderShadow(picture, c);
    };
    const auto plain = render(false, 1);
    EXPECT_TRUE(test::SamePixels(*plain, *render(true, 1))) << c.angle << " " << c.distance;
    EXPECT_TRUE(test::SamePixels(*plain, *render(true, 8))) << c.angle << " " << c.distance;
  }
  SetDefaultValues();
}

// The shadow's two passes in the lanes against the plain steps (buffer, blur, colour,
// blend one after the other), byte for byte, with the AVX2 lanes, the baseline lanes
// and on 1, 3 and 8 workers: windows of 3, 24 (the 600 dpi millimetre), 100 (past the
// plain quotient, corrected) and past the lanes (plain steps again), opacities whose
// values are alpha x 256, rounded products and past 16 bits, moves each way and past
// the picture, a picture one column wider than a strip and one barely taller than the
// passes reach.
TEST(DecorationRows, ShadowLanesMatchThePlainSteps) {
  SetDefaultValues();
  struct Case {
    int w, h;
    TShadowCase shadow;
  } cases[] = {
      {211, 173, {135, 1, 1, 1, 24}},          {211, 173, {-45, 2, 0.6f, 0.5f, 24, 0x336699}},
      {120, 420, {13, 1, 1, 5, 20, 0x0000FF}}, {33, 97, {90, 2, 0.9f, 1, 3, 0xFFFFFF}},
      {64, 100, {-135, 3, 1, 1.4f, 1.5f}},     {80, 60, {0, 1, 1.5f, 1, 5}},
      {40, 1200, {45, 0, 1, 1, 300}},          {96, 100, {180, 400, 1, 1, 4, 0x808080}},
      {301, 157, {135, 1, -0.5f, 1, 5}},
  };
  for (const Case& c : cases) {
    // A photo inside a clear margin, its edge fading, over pixels of every alpha.
    TBitmap32 picture(c.w, c.h);
    test::FillRandomMixed(picture, uint32_t(c.w + c.h));
    TBitmap32 photo;
    test::MakePhotoLike(photo, c.w / 2, c.h / 2, 3);
    for (int y = 0; y < photo.Height(); ++y)
      for (int x = 0; x < photo.Width(); ++x)
        picture.SetPixel(c.w / 4 + x, c.h / 4 + y,
                         (photo.Pixel(x, y) & 0x00FFFFFF) | TColor32(std::min(255, 60 * (x + 1))) << 24);
    auto render = [&](bool fast, bool wide, int workers) {
      TFastPathScope path(fpEffectRows, fast);
      TFastPathScope lanes(fpWideVectors, wide);
      TRowWorkerCountScope count(workers);
      return RenderShadow(picture, c.shadow);
    };
    const auto plain = render(false, false, 1);
    const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + " blur " +
                             std::to_string(c.shadow.blur * c.shadow.dpm) + " intensity " +
                             std::to_string(c.shadow.intensity);
    EXPECT_EQ(test::PixelDifference(*render(true, true, 1), *plain), "") << what << ", AVX2 lanes";
    EXPECT_EQ(test::PixelDifference(*render(true, true, 8), *plain), "") << what << ", AVX2 lanes, 8 workers";
    EXPECT_EQ(test::PixelDifference(*render(true, false, 3), *plain), "") << what << ", baseline lanes";
  }
  SetDefaultValues();
}

TEST(DecorationRows, RowWorkersMatchThePlainLoops) {
  SetDefaultValues();
  auto render = [](bool fast, int workers) {
    TFastPathScope path(fpEffectRows, fast);
    TRowWorkerCountScope count(workers);
    TPlacedShape p(30, 20, 5, 2);
    TBitmap32& b = p.Bitmap(0xFF808080);
    test::FillRandomMixed(b, 7);
    auto& g = p.Add<TdtpGradientEffect>();
    g.SetDirection(8);
    g.SetReplace(rmRed);
    p.Apply(g);
    auto& t = p.Add<TdtpTextureEffect>();
    TBitmap32 picture;
    CoordinatePicture(picture, 37, 23);
    t.Texture().SetBitmap(&picture);
    t.SetReplace(rmAny);
    p.Apply(t);
    auto out = std::make_unique<TBitmap32>();
    out->Assign(b);
    return out;
  };
  const auto plain = render(false, 1);
  EXPECT_TRUE(test::SamePixels(*plain, *render(true, 1)));
  EXPECT_TRUE(test::SamePixels(*plain, *render(true, 8)));
}

}  // namespace
}  // namespace orv
