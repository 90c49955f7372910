// Every decoration and filter kind at its start values on one generated photo, side by
// side in one picture held against tests/golden/effects/decorations.png. A change in any
// kind's pixels shows there, and the written difference map says which cell.
#include <gtest/gtest.h>

#include <functional>

#include "effects/border_effects.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/gradient_effect.h"
#include "effects/pixel_ops.h"
#include "effects/reflection_effect.h"
#include "effects/shadow_effect.h"
#include "effects/texture_effect.h"
#include "engine/raster/bitmap_utils.h"
#include "tests/effects/decoration_test_kit.h"
#include "tests/support/golden.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

TEST(DecorationGolden, EveryKindAtItsStartValues) {
  SetDefaultValues();
  NoiseRandom().SetSeed(12345);
  // Half the screen's resolution: sizes entered at screen scale show at half.
  const float dpm = static_cast<float>(ScreenDpm / 2);
  const std::function<TdtpEffectPtr()> kinds[] = {
      [] { return std::make_unique<TdtpShadowEffect>(); },     [] { return std::make_unique<TdtpFrameEffect>(); },
      [] { return std::make_unique<TdtpGradientEffect>(); },   [] { return std::make_unique<TdtpTextureEffect>(); },
      [] { return std::make_unique<TdtpReflectionEffect>(); }, [] { return std::make_unique<TdtpBlurEffect>(); },
      [] { return std::make_unique<TdtpWhiteBalanceEffect>(); }, [] { return std::make_unique<TdtpNoiseEffect>(); },
      [] { return std::make_unique<TdtpBevelEffect>(); },      [] { return std::make_unique<TdtpMotionBlurEffect>(); },
      [] { return std::make_unique<TdtpSharpenEffect>(); },    [] { return std::make_unique<TdtpVignetteEffect>(); },
      [] { return std::make_unique<TdtpImageBorderEffect>(); }, [] { return std::make_unique<TdtpPencilEffect>(); },
      [] { return std::make_unique<TdtpAlphaToColorEffect>(); },
  };
  constexpr int Columns = 5;
  TBitmap32 sheet;
  int index = 0;
  for (const auto& make : kinds) {
    test::TPlacedShape p(10, 7, dpm, 6);
    TBitmap32& b = p.Bitmap(0);
    TBitmap32 photo;
    test::MakePhotoLike(photo, p.Shape.GetPaintRight(p.Device) - p.Shape.GetPaintLeft(p.Device),
                        p.Shape.GetPaintBottom(p.Device) - p.Shape.GetPaintTop(p.Device), 4);
    b.Draw(p.Shape.GetPaintLeft(p.Device), p.Shape.GetPaintTop(p.Device), photo);
    TdtpEffect* e = p.Shape.GetEffects(p.Shape.AddEffect(make()));
    p.Apply(*e);
    if (sheet.Empty()) {
      sheet.SetSize(b.Width() * Columns, b.Height() * 3);
      sheet.Clear(0);
    }
    sheet.Draw(index % Columns * b.Width(), index / Columns * b.Height(), b);
    ++index;
  }
  const test::TGoldenResult r = test::CompareWithGolden(sheet, "effects/decorations", 1);
  EXPECT_TRUE(r.Matches) << r.Message;
  SetDefaultValues();
}

}  // namespace
}  // namespace orv
