/*
 * Keeps one process-wide list of editor rows and finds the row, or a new editor, for an effect or
 * an editor name. The Register functions fill the list and the lookups search it from the front,
 * so registration has to come first. Until then an effect finds no row and CreateInlay makes the
 * bare base.
 */
#include "panels/effects/inlay_classes.h"

#include <utility>

#include "panels/effects/inlay.h"

namespace orv {

namespace {

std::vector<TInlayRow>& Rows() {
  static std::vector<TInlayRow> rows;
  return rows;
}

const TInlayRow* RowOfInlay(const std::string& inlayClass) {
  for (const TInlayRow& row : Rows())
    if (row.Inlay == inlayClass) return &row;
  return nullptr;
}

}  // namespace

// Rows live in a vector, so a row pointer obtained earlier may dangle once another row is added.
void RegisterInlayClass(TdtpEffectClass effect, const std::string& inlayClass, TInlayFactory factory) {
  if (!effect || !factory) return;
  for (const TInlayRow& row : Rows())
    if (row.Effect == effect) return;
  Rows().push_back({effect, inlayClass, std::move(factory)});
}

const std::vector<TInlayRow>& InlayRows() { return Rows(); }

const TInlayRow* InlayRowForEffect(const TdtpEffect* effect) {
  if (!effect) return nullptr;
  const std::string name = effect->ClassName();
  // Exact names go first, so an ancestor's row registered earlier cannot take an effect that has a
  // row of its own.
  for (const TInlayRow& row : Rows())
    if (row.Effect->ClassName == name) return &row;
  // A class of its own without an editor takes its ancestor's.
  for (const TInlayRow& row : Rows())
    if (row.Effect->Includes(*effect)) return &row;
  return nullptr;
}

std::string InlayClassForEffect(const TdtpEffect* effect) {
  const TInlayRow* row = InlayRowForEffect(effect);
  return row ? row->Inlay : TfrInlay::ClassName;
}

bool InlayClassRegistered(const std::string& inlayClass) { return RowOfInlay(inlayClass) != nullptr; }

std::unique_ptr<TfrInlay> CreateInlay(const std::string& inlayClass, IPanelHost& host, QWidget* parent) {
  if (const TInlayRow* row = RowOfInlay(inlayClass)) return row->Make(host, parent);
  return std::make_unique<TfrInlay>(host, parent);
}

void RegisterEffectInlays() {
  RegisterSliderInlays();
  RegisterKnobInlays();
  RegisterGradientInlay();
}

}  // namespace orv
