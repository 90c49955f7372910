#include "panels/effects/inlay_classes.h"

namespace orv {

void RegisterSliderInlays() {}

}  // namespace orv
