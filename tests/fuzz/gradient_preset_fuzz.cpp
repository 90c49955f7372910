// Any bytes as a ".vlg" gradient preset, read into a gradient effect on a rectangle of
// its own document: a refused preset leaves the effect as it was; an accepted one builds
// its palette and renders, what it wrote reads back as the same preset, and its stops go
// through the builder's bars and segments back into stops, every position in 0..1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "effects/gradient_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "panels/io/gradient_presets.h"
#include "panels/io/stop_bar.h"
#include "shapes/polygon_shape.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

void FuzzGradientPreset(const uint8_t* data, size_t size) {
  static TdtpDocument* doc = [] {
    auto* d = new TdtpDocument();  // one document, reused
    d->SetUndoEnabled(false);
    return d;
  }();
  if (size > size_t(GradientPresetCap)) return;
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto owned = std::make_unique<TdtpRectangleShape>();
  owned->SetDocBounds(5, 5, 30, 20);
  TdtpRectangleShape* shape = owned.get();
  doc->CurrentPage()->AddShape(std::move(owned));
  auto* effect = static_cast<TdtpGradientEffect*>(shape->AddEffectOfClass(EffectClassOf<TdtpGradientEffect>(), true));
  const std::string before = GradientPresetText(*effect);
  int hooks = 0;
  if (!ReadGradientPreset(text, *effect, [&] { ++hooks; })) {
    if (hooks != 0 || GradientPresetText(*effect) != before) std::abort();
  } else {
    if (hooks != 1) std::abort();
    effect->BuildPalette();
    Try([&] { (void)shape->RenderToBitmap(64, 48, 0, dtScreen); });
    const std::string written = GradientPresetText(*effect);
    TdtpGradientEffect again;
    if (!ReadGradientPreset(written, again) || GradientPresetText(again) != written) std::abort();
    RoundTripStops(*effect);
    for (const TdtpColorStopList* stops : {&effect->ColorStops(), &effect->AlphaStops()})
      for (int i = 0; i < stops->Count(); ++i) {
        const double p = stops->GetItems(i)->Position;
        if (!(p >= 0 && p <= 1)) std::abort();
      }
  }
  doc->CurrentPage()->FreeShapes();
}

}  // namespace orv::fuzz
