#include "panels/gradient/grad_builder.h"

namespace orv {

bool RunGradBuilder(IPanelHost&, TdtpGradientEffect&, QWidget*) { return false; }

}  // namespace orv
