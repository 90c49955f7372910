#include "panels/io/display_unit.h"

#include <algorithm>

namespace orv {

namespace {

struct TUnitRow {
  float Factor;
  int Decimals;
  float Increment;
};

// Indexed by TDisplayUnitKind.
constexpr TUnitRow kUnits[] = {
    {1.0f, 2, 1.0f},       // millimetre
    {10.0f, 2, 0.1f},      // centimetre
    {25.4f, 3, 0.025f},    // inch
};

const TUnitRow& Row(TDisplayUnitKind kind) {
  // A kind read from outside (a settings byte) that names no unit shows millimetres.
  return kind <= duInch ? kUnits[kind] : kUnits[duMillimetre];
}

}  // namespace

void TDisplayUnit::SetKind(TDisplayUnitKind kind) {
  if (kind > duInch) kind = duMillimetre;
  if (kind == FKind) return;
  FKind = kind;
  // A subscriber may unsubscribe itself (a panel closing on the change) or subscribe
  // another: run over a copy so that neither invalidates the walk.
  const auto subscribers = FSubscribers;
  for (const auto& [id, onChange] : subscribers) {
    const bool stillSubscribed = std::any_of(FSubscribers.begin(), FSubscribers.end(),
                                             [id = id](const auto& s) { return s.first == id; });
    if (stillSubscribed && onChange) onChange();
  }
}

float TDisplayUnit::Factor() const { return Row(FKind).Factor; }
int TDisplayUnit::Decimals() const { return Row(FKind).Decimals; }
float TDisplayUnit::Increment() const { return Row(FKind).Increment; }

int TDisplayUnit::Subscribe(std::function<void()> onChange) {
  const int id = FNextId++;
  FSubscribers.emplace_back(id, std::move(onChange));
  return id;
}

void TDisplayUnit::Unsubscribe(int id) {
  std::erase_if(FSubscribers, [id](const auto& s) { return s.first == id; });
}

}  // namespace orv
