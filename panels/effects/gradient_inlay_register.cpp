#include "panels/effects/inlay_classes.h"

namespace orv {

void RegisterGradientInlay() {}

}  // namespace orv
