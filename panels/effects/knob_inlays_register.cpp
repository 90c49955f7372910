/*
 * Makes the shadow, bevel, motion blur, frame and texture editors known through RegisterInlay,
 * with one call for each class.
 */
#include "panels/effects/inlay_classes.h"

#include "panels/effects/bevel_motion_inlays.h"
#include "panels/effects/picture_inlays.h"
#include "panels/effects/shadow_inlay.h"

namespace orv {

void RegisterKnobInlays() {
  RegisterInlay<TfrShadowInlay>();
  RegisterInlay<TfrBevelInlay>();
  RegisterInlay<TfrMotionBlurInlay>();
  RegisterInlay<TfrFrameInlay>();
  RegisterInlay<TfrTextureInlay>();
}

}  // namespace orv
