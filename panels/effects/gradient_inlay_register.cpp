#include "panels/effects/inlay_classes.h"

#include <memory>

#include "panels/gradient/gradient_inlay.h"

namespace orv {

void RegisterGradientInlay() {
  RegisterInlayClass(TfrGradientInlay::ClassName, [](IPanelHost& host, QWidget* parent) -> std::unique_ptr<TfrInlay> {
    return std::make_unique<TfrGradientInlay>(host, parent);
  });
}

}  // namespace orv
