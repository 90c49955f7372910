#include "panels/style_save.h"

namespace orv {

void SaveEffectStyle(IPanelHost& /*host*/, TdtpShape& /*shape*/, bool /*textStyle*/) {}

}  // namespace orv
