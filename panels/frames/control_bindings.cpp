#include "panels/frames/control_bindings.h"

#include <utility>

namespace orv {

TControlBinding& TBindingTable::Add(TControlBinding binding) {
  FBindings.push_back(std::move(binding));
  return FBindings.back();
}

const TControlBinding* TBindingTable::Find(const QObject* control) const {
  for (const TControlBinding& b : FBindings)
    if (b.Control == control) return &b;
  return nullptr;
}

void TBindingTable::Refresh(const std::vector<TdtpShape*>& shapes) const {
  if (shapes.empty() || !shapes[0]) return;
  const TdtpShape& first = *shapes[0];
  for (const TControlBinding& b : FBindings) {
    // A control whose kind shape 0 is not shows what it showed: there is nothing to compare.
    if (!b.Concerns(first)) continue;
    b.Show(first);
    if (!b.Mix) continue;
    for (size_t i = 1; i < shapes.size(); ++i)
      if (shapes[i] && b.Concerns(*shapes[i])) b.Mix(*shapes[i]);
  }
}

}  // namespace orv
