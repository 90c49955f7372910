// Runs any bytes as a script of display unit calls (set a kind, also one that names no
// unit; subscribe; unsubscribe; subscribe a handler that unsubscribes others, before or
// after it in the list, while the change runs) against a plain model: subscribers run
// in subscription order, each one still subscribed at its turn exactly once per real
// change, and the unit's values follow its kind.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "panels/io/display_unit.h"

namespace orv::fuzz {

namespace {

struct TModelSubscriber {
  int Id = 0;
  bool Live = true;
  int Calls = 0;
  int Expected = 0;
  std::vector<size_t> Drops;  // subscription indexes this one unsubscribes when it runs
};

}  // namespace

void FuzzDisplayUnit(const uint8_t* data, size_t size) {
  if (size > 4096) return;
  TDisplayUnit unit;
  std::vector<TModelSubscriber> model;  // in subscription order
  const float factors[] = {1.0f, 10.0f, 25.4f};
  const int decimals[] = {2, 2, 3};

  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i] % 4;
    const uint8_t arg = data[i + 1];
    switch (op) {
      case 0: {
        const auto kind = static_cast<TDisplayUnitKind>(arg % 5);
        const TDisplayUnitKind expected = kind > duInch ? duMillimetre : kind;
        if (expected != unit.Kind())
          for (auto& s : model) {
            if (!s.Live) continue;
            ++s.Expected;
            for (const size_t d : s.Drops)
              if (d < model.size()) model[d].Live = false;
          }
        unit.SetKind(kind);
        if (unit.Kind() != expected) std::abort();
        if (unit.Factor() != factors[unit.Kind()] || unit.Decimals() != decimals[unit.Kind()]) std::abort();
        break;
      }
      case 1:
      case 2: {
        const size_t index = model.size();
        TModelSubscriber s;
        if (op == 2) s.Drops = {size_t(arg % 16), size_t(arg / 16)};  // may name later ones
        const std::vector<size_t> drops = s.Drops;
        s.Id = unit.Subscribe([&model, &unit, index, drops] {
          ++model[index].Calls;
          for (const size_t d : drops)
            if (d < model.size()) unit.Unsubscribe(model[d].Id);
        });
        for (const auto& other : model)
          if (other.Id == s.Id) std::abort();  // an id is never given twice
        model.push_back(s);
        break;
      }
      case 3:
        if (!model.empty() && arg % 8) {
          auto& s = model[arg % model.size()];
          unit.Unsubscribe(s.Id);
          s.Live = false;
        } else {
          unit.Unsubscribe(-1 - arg);  // never given: changes nothing
        }
        break;
    }
  }
  for (const auto& s : model)
    if (s.Calls != s.Expected) std::abort();
}

}  // namespace orv::fuzz
