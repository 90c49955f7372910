#include "effects/effect_registry.h"

#include <algorithm>
#include <mutex>

#include "effects/border_effects.h"
#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/effect_shape.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/gradient_effect.h"
#include "effects/mask_effect.h"
#include "effects/recorded_ops_effect.h"
#include "effects/reflection_effect.h"
#include "effects/shadow_effect.h"
#include "effects/texture_effect.h"
#include "effects/transparent_effect.h"
#include "engine/shape_registry.h"
#include "platform/rtl/class_registry.h"

namespace orv {

namespace {

// The kinds the effects layer holds; each kind's unit adds its line here.
std::vector<TEffectClassHolder> BuiltInEffectClasses() {
  return {
      {EffectClassOf<TdtpEffect>(), "TdtpEffect", false, "", 100},
      // Colour and mask kinds, and the hidden ones the print and property frames add.
      {EffectClassOf<TdtpMaskEffect>(), "TdtpMaskEffect", true, "Dekor", 0},
      {EffectClassOf<TdtpBrightContrEffect>(), "TdtpBrightContrEffect", true, "Kolor", 1},
      {EffectClassOf<TdtpHSLAdjustEffect>(), "TdtpHSLAdjustEffect", true, "Kolor", 2},
      {EffectClassOf<TdtpSepiaEffect>(), "TdtpSepiaEffect", true, "Kolor", 3},
      {EffectClassOf<TdtpAccentEffect>(), "TdtpAccentEffect", true, "Kolor", 17},
      {EffectClassOf<TdtpCMYKEffect>(), "TdtpCMYKEffect", false, "none", 100},
      {EffectClassOf<TdtpImageEnEffect>(), "TdtpImageEnEffect", false, "none", 100},
      {EffectClassOf<TdtpTransparentEffect>(), "TdtpTransparentEffect", false, "none", 100},
      // Decorations and filters.
      {EffectClassOf<TdtpShadowEffect>(), "TdtpShadowEffect", true, "Dekor", 4},
      {EffectClassOf<TdtpFrameEffect>(), "TdtpFrameEffect", true, "Dekor", 5},
      {EffectClassOf<TdtpGradientEffect>(), "TdtpGradientEffect", true, "Dekor", 6},
      {EffectClassOf<TdtpTextureEffect>(), "TdtpTextureEffect", true, "Dekor", 7},
      {EffectClassOf<TdtpReflectionEffect>(), "TdtpReflectionEffect", true, "Dekor", 8},
      {EffectClassOf<TdtpBlurEffect>(), "TdtpBlurEffect", true, "Efekt", 9},
      {EffectClassOf<TdtpWhiteBalanceEffect>(), "TdtpWhiteBalanceEffect", true, "Efekt", 10},
      {EffectClassOf<TdtpNoiseEffect>(), "TdtpNoiseEffect", true, "Efekt", 11},
      {EffectClassOf<TdtpBevelEffect>(), "TdtpBevelEffect", true, "Efekt", 12},
      {EffectClassOf<TdtpMotionBlurEffect>(), "TdtpMotionBlurEffect", true, "Efekt", 13},
      {EffectClassOf<TdtpSharpenEffect>(), "TdtpSharpenEffect", true, "Efekt", 14},
      {EffectClassOf<TdtpVignetteEffect>(), "TdtpVignetteEffect", true, "Dekor", 15},
      {EffectClassOf<TdtpImageBorderEffect>(), "TdtpImageBorderEffect", true, "Dekor", 16},
      {EffectClassOf<TdtpPencilEffect>(), "TdtpPencilEffect", true, "Efekt", 18},
      {EffectClassOf<TdtpAlphaToColorEffect>(), "TdtpAlphaToColorEffect", false, "", 100},
  };
}

TClassRegistry<TEffectClassHolder>& Registry() {
  static TClassRegistry<TEffectClassHolder> registry({
      .Name = [](const TEffectClassHolder& h) -> std::string_view { return h.Name; },
      .SameClass = [](const TEffectClassHolder& a, const TEffectClassHolder& b) { return a.Class == b.Class; },
      .Repeated = rcKeepFirst,
      .BuiltIns = BuiltInEffectClasses,
  });
  return registry;
}

}  // namespace

void RegisterEffectClass(TdtpEffectClass effectClass, bool visible, const std::string& category, int order) {
  if (!effectClass) return;
  Registry().Register({effectClass, effectClass->ClassName, visible, category, order});
}

TdtpEffectClass FindEffectClass(const std::string& name) {
  const TEffectClassHolder* found = Registry().Find(name);
  return found ? found->Class : EffectClassOf<TdtpEffect>();
}

TdtpEffectPtr CreateEffectOfClass(const std::string& name) { return FindEffectClass(name)->Create(); }

std::vector<TEffectClassHolder> RegisteredEffectClasses() {
  std::vector<TEffectClassHolder> out;
  for (const TEffectClassHolder* h : Registry().Entries()) out.push_back(*h);
  std::stable_sort(out.begin(), out.end(),
                   [](const TEffectClassHolder& a, const TEffectClassHolder& b) { return a.Order < b.Order; });
  return out;
}

std::vector<TEffectClassHolder> ListEffectClasses() {
  std::vector<TEffectClassHolder> out = RegisteredEffectClasses();
  std::erase_if(out, [](const TEffectClassHolder& h) { return !h.Visible; });
  return out;
}

void RegisterEffectKinds() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterShapeClass<TdtpEffectShape>(); });
}

}  // namespace orv
