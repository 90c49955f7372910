/*
 * Registers the gradient editor as an inlay class when called.
 */
#include "panels/effects/inlay_classes.h"

#include "panels/gradient/gradient_inlay.h"

namespace orv {

void RegisterGradientInlay() { RegisterInlay<TfrGradientInlay>(); }

}  // namespace orv
