#include "shapes/shape_kinds.h"

#include <mutex>

#include "effects/effect_registry.h"
#include "engine/shape_registry.h"
#include "shapes/group_shape.h"

namespace orv {

void RegisterShapeKinds() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEffectKinds();
    RegisterShapeClass<TdtpGroupShape>();
  });
}

}  // namespace orv
