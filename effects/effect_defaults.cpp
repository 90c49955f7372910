/*
 * Holds the single set of start values that new effects and setters share.
 */
#include "effects/effect_defaults.h"

namespace orv {

TEffectStartValues& EffectStartValues() {
  static TEffectStartValues values;
  return values;
}

void SetDefaultValues() { EffectStartValues() = TEffectStartValues{}; }

}  // namespace orv
