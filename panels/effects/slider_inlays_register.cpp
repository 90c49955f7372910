#include <memory>

#include "panels/effects/inlay_classes.h"
#include "panels/effects/slider_inlays.h"

namespace orv {

void RegisterSliderInlays() {
  for (const TInlaySpec& spec : SliderInlaySpecs())
    RegisterInlayClass(spec.ClassName, [&spec](IPanelHost& host, QWidget* parent) -> std::unique_ptr<TfrInlay> {
      return std::make_unique<InlayEditor>(host, spec, parent);
    });
}

}  // namespace orv
