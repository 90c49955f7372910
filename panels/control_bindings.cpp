/*
 * Finds the shape that a target's undo record belongs to, and files that shape's former state when
 * an edit changed it.
 */
#include "panels/control_bindings.h"

#include <utility>

#include "effects/effect.h"
#include "effects/effect_properties.h"
#include "effects/effect_shape.h"

namespace orv {

TdtpShape* RecordedShape(TdtpShape& shape) { return &shape; }
TdtpShape* RecordedShape(TdtpEffect& effect) { return effect.Shape(); }
void MergeNextUndoOf(TdtpShape& shape) { shape.MergeNextUndo(); }
void MergeNextUndoOf(TdtpEffect& effect) { effect.MergeNextUndo(); }

TFormerState::TFormerState(TdtpShape* shape)
    : FShape(shape && shape->UndoEnabled() && shape->Document() ? shape : nullptr) {
  if (!FShape) return;
  FState = FShape->ReplaceState();
  // Paused only after the state is taken; RecordIfChanged resumes before it files the record.
  FPaused.emplace(*FShape->Document());
}

void TFormerState::RecordIfChanged() {
  FPaused.reset();
  if (!FState || FShape->ReplaceState()->Bytes() == FState->Bytes()) return;
  FShape->AddReplaceUndo(std::move(FState));
}

TEffectBinding EffectRowBinding(QObject* control, const char* row, std::function<std::optional<double>()> value,
                                bool merge) {
  // The table calls Apply only after HasValue returned true, so value() is dereferenced unchecked;
  // row is kept as a pointer and must outlive the binding.
  return {
      .Control = control,
      .HasValue = [value] { return value().has_value(); },
      .Apply = [row, value](TdtpEffect& effect) { SetEffectValue(effect, row, *value()); },
      .Merge = merge,
  };
}

}  // namespace orv
