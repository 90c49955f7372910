/*
 * Looks effect properties up by name and reads or sets them through their table rows.
 */
#include "effects/effect_properties.h"

#include "effects/effect_registry.h"
#include "platform/ui/color.h"

namespace orv {

TEffectRow WrittenAsRgb(TEffectRow row) {
  row.WriteAs = [](TPropertyValue v) { return TPropertyValue(ColorToRGB(static_cast<TColor>(static_cast<int64_t>(v)))); };
  return row;
}

const TEffectTable* FindEffectTable(const std::string& className) {
  const TdtpEffectClass c = FindEffectClass(className);
  // FindEffectClass answers an unknown name with the base effect's class, so comparing the names
  // tells that fallback from a match.
  if (c->ClassName != className) return nullptr;
  // The tables are constants of their classes, alive after the effect asked goes.
  return &c->Create()->Properties();
}

double EffectValue(const TdtpEffect& effect, const char* property) {
  const TEffectRow* row = effect.Properties().Find(property);
  return row ? row->Get(effect) : 0;
}

void SetEffectValue(TdtpEffect& effect, const char* property, double value) {
  const TEffectRow* row = effect.Properties().Find(property);
  if (!row || row->Has(pfNoSet)) return;
  // A row's own Set runs the class's setter; rows without one take the generic path.
  if (row->Set) row->Set(effect, value);
  else SetPropertyValue(*row, effect, value);
}

}  // namespace orv
