// Each colour effect and each mask kind on one generated photo, against stored
// pictures in tests/golden/effects (ORVELLE_UPDATE_GOLDEN=1 writes them again).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/mask_effect.h"
#include "effects/recorded_ops_effect.h"
#include "effects/transparent_effect.h"
#include "engine/resources/bitmap_resource.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/golden.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

// Pairs picture names with functions that change a bitmap in place, then runs each pair on a newly
// drawn photo and compares the outcome with the stored picture of that name. Effects work through
// Apply with a default device context, masks through Masked, which rewrites alpha. No bitmap
// passes from one case to the next, so their order does not matter.
constexpr int kW = 120, kH = 80;

// The arguments are fixed because stored pictures can only match if the photo comes out the same
// on each run.
void Photo(TBitmap32& b) { test::MakePhotoLike(b, kW, kH, 7); }

// The alpha of b through one mask, over the whole picture.
void Masked(TBitmap32& b, TdtpMaskPtr mask) {
  TdtpMaskEffect effect;
  effect.AddMask(std::move(mask));
  TByteMap alpha;
  // The map has to hold the picture's own alpha before the masks are combined into it; only the
  // write below brings the result back to b.
  ByteMapReadFrom(alpha, b, ccAlpha);
  effect.CombineMasks(alpha, b.BoundsRect());
  ByteMapWriteTo(alpha, b, ccAlpha);
}

// The box spans 0.05 to 0.95 both ways (0.05 + 0.9), leaving equal margins. The cases below use
// shape 0 for the ellipse, 1 for the round rectangle and 2 for the star.
TdtpMaskPtr Polygon(uint8_t shape) {
  auto m = std::make_unique<TdtpPolygonMask>();
  m->Shape = shape;
  m->Left = 0.05f;
  m->Top = 0.05f;
  m->Width = 0.9f;
  m->Height = 0.9f;
  return m;
}

// The name also picks the stored picture, so renaming a case means writing its picture again.
struct TCase {
  const char* name;
  std::function<void(TBitmap32&)> run;
};

std::vector<TCase> Cases() {
  // Takes a maker instead of a finished effect: std::function needs a copyable callable, which a
  // lambda holding a unique_ptr is not.
  auto apply = [](auto make) {
    return [make](TBitmap32& b) {
      auto e = make();
      TDeviceContext d;
      e->Apply(b, d);
    };
  };
  return {
      {"bright_contrast", apply([] {
         auto e = std::make_unique<TdtpBrightContrEffect>();
         e->SetBrightness(15);
         e->SetContrast(1.6f);
         return e;
       })},
      {"hsl", apply([] {
         auto e = std::make_unique<TdtpHSLAdjustEffect>();
         e->SetHue(0.33f);
         e->SetSaturation(0.2f);
         e->SetLightness(-0.05f);
         return e;
       })},
      {"sepia", apply([] {
         auto e = std::make_unique<TdtpSepiaEffect>();
         e->SetDepth(35);
         return e;
       })},
      {"accent", apply([] {
         auto e = std::make_unique<TdtpAccentEffect>();
         e->SetSelColor(0x00FF8000);  // a window colour: azure
         e->SetRange(40);
         return e;
       })},
      {"transparent", [](TBitmap32& b) {
         // Keyed on the colour of the middle, as a user picks it from the picture.
         const TColor32 c = b.Pixel(kW / 2, kH / 2);
         TdtpTransparentEffect e;
         // TColor has red in the low byte, TColor32 has blue there: 0xFF204060 becomes 0x00604020.
         e.SetTransColor(TColor(RedComponent(c) | (GreenComponent(c) << 8) | (BlueComponent(c) << 16)));
         e.SetTolerance(40);
         TDeviceContext d;
         e.Apply(b, d);
       }},
      {"cmyk_proof", apply([] {
         auto e = std::make_unique<TdtpCMYKEffect>();
         e->SetSrcProfile("/usr/share/color/icc/ghostscript/srgb.icc");
         e->SetDestProfile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
         return e;
       })},
      {"recorded", [](TBitmap32& b) {
         ReplayRecordedOperations(b, "HSV;20;10;0;\nFilter;0;-1;0;-1;6;-1;0;-1;0;2;\nGammaCorrection;1.4;True;True;True;\n"
                                     "Wave;4;30;0;True;1;\nbrak");
       }},
      {"mask_feather", [](TBitmap32& b) {
         // A cut-out first, for the feather to soften.
         for (int y = 0; y < kH; ++y)
           for (int x = 0; x < kW; ++x)
             if (x < 15 || x >= kW - 15 || y < 12 || y >= kH - 12) b.SetPixel(x, y, b.Pixel(x, y) & 0xFFFFFF);
         // The loop left 90 x 56 pixels untouched (120 - 30 by 80 - 24); around them alpha is 0
         // but the colours remain.
         auto m = std::make_unique<TdtpFeatherMask>();
         m->Feather = 0.08f;
         Masked(b, std::move(m));
       }},
      {"mask_bitmap", [](TBitmap32& b) {
         TBitmap32 heart;
         DecodeImageFile((std::filesystem::path(ORVELLE_GOLDEN) / ".." / ".." / "data" / "masks" / "heart.png").string(),
                         heart);
         auto m = std::make_unique<TdtpBitmapMask>();
         m->Image().SetBitmap(&heart);
         // 0.1 + 0.9 ends at 1; Top and Height keep their initial values.
         m->Left = 0.1f;
         m->Width = 0.9f;
         Masked(b, std::move(m));
       }},
      {"mask_ellipse", [](TBitmap32& b) { Masked(b, Polygon(0)); }},
      {"mask_round_rect", [](TBitmap32& b) { Masked(b, Polygon(1)); }},
      {"mask_star", [](TBitmap32& b) { Masked(b, Polygon(2)); }},
  };
}

TEST(ColourGolden, EachEffectAndMaskOnOnePhoto) {
  for (const TCase& c : Cases()) {
    TBitmap32 b;
    Photo(b);
    c.run(b);
    const auto result = test::CompareWithGolden(b, std::string("effects/") + c.name, 1);
    // EXPECT lets the loop go on after a mismatch, so one run reports every case that differs.
    EXPECT_TRUE(result.Matches) << c.name << ": " << result.Message;
  }
}

}  // namespace
}  // namespace orv
