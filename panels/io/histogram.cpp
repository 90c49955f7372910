/*
 * Turns a shape into channel counts and those counts into an automatic levels effect.
 * RenderHistogramBitmap gives the pixels, CountHistogram sorts them into bins and mixes the grey
 * series, and AddLevelsEffect derives brightness and contrast from that series. The three share no
 * state: the caller carries the bitmap and the counts from one to the next.
 */
#include "panels/io/histogram.h"

#include <cmath>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/effect_shape.h"
#include "engine/brackets.h"
#include "engine/shape.h"
#include "platform/gfx/bitmap32.h"

namespace orv {

std::unique_ptr<TBitmap32> RenderHistogramBitmap(TdtpShape& shape) {
  const auto width = static_cast<int32_t>(std::nearbyint(shape.DocWidth()));
  const auto height = static_cast<int32_t>(std::nearbyint(shape.DocHeight()));
  return shape.RenderToBitmap(width, height, 0, dtTransparent);
}

THistogram CountHistogram(const TBitmap32& bitmap) {
  THistogram h;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      ++h.Red[RedComponent(p[x])];
      ++h.Green[GreenComponent(p[x])];
      ++h.Blue[BlueComponent(p[x])];
    }
  }
  for (int i = 0; i < 256; ++i) {
    // 64 bits: a channel count times its weight passes 32 bits past 24 million pixels.
    const uint64_t mix = 21ull * h.Blue[i] + 174ull * h.Green[i] + 61ull * h.Red[i];
    // The weights add up to 256, so three bins holding 300 each give a grey bin of 300.
    h.Gray[i] = static_cast<uint32_t>(mix / 256);
  }
  return h;
}

TdtpBrightContrEffect* AddLevelsEffect(TdtpEffectShape& shape, const std::array<uint32_t, 256>& gray) {
  // The effect and its two levels are one undo step.
  TUndoGroup group(shape);
  const TdtpEffectClass cls = EffectClassOf<TdtpBrightContrEffect>();
  const int n = shape.EffectCount();
  // Inserting at n - 1 pushes the closing CMYK effect to n; the n > 0 test comes first so that an
  // empty chain never asks for effect -1.
  TdtpEffect* added = n > 0 && EffectClassOf<TdtpCMYKEffect>()->Includes(*shape.GetEffects(n - 1))
                          ? shape.InsertEffectOfClass(n - 1, cls, true)
                          : shape.AddEffectOfClass(cls, true);
  auto* levels = static_cast<TdtpBrightContrEffect*>(added);
  if (!levels) return nullptr;
  float brightness = 0, contrast = 1;
  LevelsFromHistogram(gray, brightness, contrast);
  levels->SetBrightness(brightness);
  levels->SetContrast(contrast);
  group.Close();
  return levels;
}

}  // namespace orv
