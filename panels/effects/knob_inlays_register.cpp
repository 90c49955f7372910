#include "panels/effects/inlay_classes.h"

namespace orv {

void RegisterKnobInlays() {}

}  // namespace orv
