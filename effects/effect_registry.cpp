/*
 * Maps class names to effect classes, for re-creating stored effects and for listing the kinds on
 * offer. One registry holds the built-in kinds and whatever RegisterEffectClass adds. Lookups by
 * name go to the registry itself, while the two listing functions hand out sorted copies, the
 * second being the first with the hidden entries taken out.
 */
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

TEffectClassHolder Holder(TdtpEffectClass effectClass, bool visible, int order) {
  return {effectClass, effectClass->ClassName, visible, effectClass->Category, order};
}

template <class T> TEffectClassHolder Kind(bool visible, int order) { return Holder(EffectClassOf<T>(), visible, order); }

// The kinds the effects layer holds, with whether they are offered and in which order;
// each kind's unit adds its line here.
std::vector<TEffectClassHolder> BuiltInEffectClasses() {
  // The order number decides the place in the lists, not the line here: the accent kind stands
  // early but, with 17, sorts between the image border (16) and the pencil (18). Hidden kinds
  // share 100 and so come after the offered ones.
  return {
      Kind<TdtpEffect>(false, 100),
      // Colour and mask kinds, and the hidden ones the print and property frames add.
      Kind<TdtpMaskEffect>(true, 0),
      Kind<TdtpBrightContrEffect>(true, 1),
      Kind<TdtpHSLAdjustEffect>(true, 2),
      Kind<TdtpSepiaEffect>(true, 3),
      Kind<TdtpAccentEffect>(true, 17),
      Kind<TdtpCMYKEffect>(false, 100),
      Kind<TdtpImageEnEffect>(false, 100),
      Kind<TdtpTransparentEffect>(false, 100),
      // Decorations and filters.
      Kind<TdtpShadowEffect>(true, 4),
      Kind<TdtpFrameEffect>(true, 5),
      Kind<TdtpGradientEffect>(true, 6),
      Kind<TdtpTextureEffect>(true, 7),
      Kind<TdtpReflectionEffect>(true, 8),
      Kind<TdtpBlurEffect>(true, 9),
      Kind<TdtpWhiteBalanceEffect>(true, 10),
      Kind<TdtpNoiseEffect>(true, 11),
      Kind<TdtpBevelEffect>(true, 12),
      Kind<TdtpMotionBlurEffect>(true, 13),
      Kind<TdtpSharpenEffect>(true, 14),
      Kind<TdtpVignetteEffect>(true, 15),
      Kind<TdtpImageBorderEffect>(true, 16),
      Kind<TdtpPencilEffect>(true, 18),
      Kind<TdtpAlphaToColorEffect>(false, 100),
  };
}

TClassRegistry<TEffectClassHolder>& Registry() {
  // Built on first use, so a registration made during static initialisation finds it ready. Two
  // entries count as the same class by their class pointer, not by name.
  static TClassRegistry<TEffectClassHolder> registry({
      .Name = [](const TEffectClassHolder& h) -> std::string_view { return h.Name; },
      .SameClass = [](const TEffectClassHolder& a, const TEffectClassHolder& b) { return a.Class == b.Class; },
      .Repeated = rcKeepFirst,
      .BuiltIns = BuiltInEffectClasses,
  });
  return registry;
}

}  // namespace

void RegisterEffectClass(TdtpEffectClass effectClass, bool visible, int order) {
  if (!effectClass) return;
  Registry().Register(Holder(effectClass, visible, order));
}

TdtpEffectClass FindEffectClass(const std::string& name) {
  const TEffectClassHolder* found = Registry().Find(name);
  // Never null for an unknown name, which CreateEffectOfClass relies on when it dereferences the
  // result.
  return found ? found->Class : EffectClassOf<TdtpEffect>();
}

TdtpEffectPtr CreateEffectOfClass(const std::string& name) { return FindEffectClass(name)->Create(); }

std::vector<TEffectClassHolder> RegisteredEffectClasses() {
  std::vector<TEffectClassHolder> out;
  for (const TEffectClassHolder* h : Registry().Entries()) out.push_back(*h);
  // The sort must be stable, or the kinds that share order 100 could change places among
  // themselves.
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
  // If the registration throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] { RegisterShapeClass<TdtpEffectShape>(); });
}

}  // namespace orv
