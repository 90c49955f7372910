#include "panels/effects/inlay_classes.h"

#include <memory>

#include "panels/effects/bevel_motion_inlays.h"
#include "panels/effects/picture_inlays.h"
#include "panels/effects/shadow_inlay.h"

namespace orv {

namespace {

template <class T> void RegisterKnobInlay() {
  RegisterInlayClass(T::ClassName, [](IPanelHost& host, QWidget* parent) -> std::unique_ptr<TfrInlay> {
    return std::make_unique<T>(host, parent);
  });
}

}  // namespace

void RegisterKnobInlays() {
  RegisterKnobInlay<TfrShadowInlay>();
  RegisterKnobInlay<TfrBevelInlay>();
  RegisterKnobInlay<TfrMotionBlurInlay>();
  RegisterKnobInlay<TfrFrameInlay>();
  RegisterKnobInlay<TfrTextureInlay>();
}

}  // namespace orv
