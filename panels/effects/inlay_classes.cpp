#include "panels/effects/inlay_classes.h"

#include <utility>

#include "effects/border_effects.h"
#include "effects/colour_effects.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/gradient_effect.h"
#include "effects/mask_effect.h"
#include "effects/reflection_effect.h"
#include "effects/shadow_effect.h"
#include "effects/texture_effect.h"
#include "panels/class_registry.h"
#include "panels/effects/inlay.h"

namespace orv {

namespace {

template <class T> bool Is(const TdtpEffect* effect) { return dynamic_cast<const T*>(effect) != nullptr; }

struct TInlayRow {
  bool (*Matches)(const TdtpEffect*);
  const char* Inlay;
};

// The first match wins, so a class must come before any class it derives from.
constexpr TInlayRow kInlayRows[] = {
    {Is<TdtpBrightContrEffect>, "TfrBrightContrInlay"}, {Is<TdtpHSLAdjustEffect>, "TfrHslAdjustInlay"},
    {Is<TdtpShadowEffect>, "TfrShadowInlay"},           {Is<TdtpFrameEffect>, "TfrFrameInlay"},
    {Is<TdtpGradientEffect>, "TfrGradientInlay"},       {Is<TdtpTextureEffect>, "TfrTextureInlay"},
    {Is<TdtpSepiaEffect>, "TfrSepiaInlay"},             {Is<TdtpReflectionEffect>, "TfrReflectInlay"},
    {Is<TdtpMaskEffect>, "TfrMaskInlay"},               {Is<TdtpBlurEffect>, "TfrBlurInlay"},
    {Is<TdtpWhiteBalanceEffect>, "TfrWhiteInlay"},      {Is<TdtpNoiseEffect>, "TfrNoiseInlay"},
    {Is<TdtpBevelEffect>, "TfrBevelInlay"},             {Is<TdtpMotionBlurEffect>, "TfrMotionBlurInlay"},
    {Is<TdtpSharpenEffect>, "TfrSharpenInlay"},         {Is<TdtpVignetteEffect>, "TfrVignetteInlay"},
    {Is<TdtpAccentEffect>, "TfrAccentInlay"},           {Is<TdtpImageBorderEffect>, "TfrImageBorderInlay"},
    {Is<TdtpPencilEffect>, "TfrPencilInlay"},
};

TClassRegistry<TInlayFactory>& Inlays() {
  static TClassRegistry<TInlayFactory> inlays;
  return inlays;
}

}  // namespace

std::string InlayClassForEffect(const TdtpEffect* effect) {
  if (effect)
    for (const TInlayRow& row : kInlayRows)
      if (row.Matches(effect)) return row.Inlay;
  return TfrInlay::ClassName;
}

void RegisterInlayClass(const std::string& className, TInlayFactory factory) {
  Inlays().Add(className, std::move(factory));
}

bool InlayClassRegistered(const std::string& className) { return Inlays().Find(className) != nullptr; }

std::unique_ptr<TfrInlay> CreateInlay(const std::string& className, IPanelHost& host, QWidget* parent) {
  if (const TInlayFactory* create = Inlays().Find(className)) return (*create)(host, parent);
  return std::make_unique<TfrInlay>(host, parent);
}

void RegisterEffectInlays() {
  RegisterSliderInlays();
  RegisterKnobInlays();
  RegisterGradientInlay();
}

}  // namespace orv
