/*
 * Puts a fading mirror image under a shape by building it in a copy of the bitmap and blending the
 * original picture over that. Apply does not enlarge the bitmap, so the room has to come from
 * ExpandMargins beforehand. The fade step and the start are scaled to the device in Apply, while
 * the gap only affects the margin.
 */
#include "effects/reflection_effect.h"

#include "effects/effect_properties.h"
#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "effects/pixel_ops.h"
#include "engine/raster/bitmap_utils.h"

namespace orv {

TdtpReflectionEffect::TdtpReflectionEffect() { SetCategory("Dekor"); }

void TdtpReflectionEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const double k = ScreenScale(device);
  TBitmap32 mirror;
  // BuildReflection changes its bitmap in place, and the blend below still needs the untouched
  // picture.
  CopyPixels(mirror, bitmap);
  BuildReflection(&mirror, RoundPixels(FDeltaX * k), RoundPixels(FDeltaZ * k));
  // The shape over its reflection (and over its own unmirrored copy where nothing was
  // mirrored, which makes a half-transparent pixel more opaque).
  BlendBitmapOver(bitmap, mirror, 255);
}

// Only the bottom grows: a gap of 2 and a shape 50 high add 52. With no shape attached just the
// gap is added.
void TdtpReflectionEffect::ExpandMargins(float&, float&, float&, float& bottom) const {
  bottom += FDeltaY + (Shape() ? Shape()->DocHeight() : 0.0f);
}

// ---- the property table -------------------------------------------------------------

const TEffectTable& TdtpReflectionEffect::Table() {
  using C = TdtpReflectionEffect;
  constexpr double MaxMm = MaxEffectMillimetres;
  static const TEffectRow rows[] = {
      EffectRow<&C::FDeltaX, &C::SetDeltaX>("DeltaX", pkInt, 0, pfRecordedWidens),
      EffectRow<&C::FDeltaZ, &C::SetDeltaZ>("DeltaZ", pkInt, 0, pfRecordedWidens),
      EffectRow<&C::FDeltaY, &C::SetDeltaY>("DeltaY", pkMm, 0, pfRecordedWidens | pfBounded, -MaxMm, MaxMm),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv
