// A panel's controls as a table, and the one way an edit made through a panel reaches
// the model. For each control: which targets it concerns (shapes of a kind, or the
// effect an editor is bound to), how the first target's value is shown, what a further
// target with another value does to it, whether the control holds a value to give, how
// the value reaches a target through its setter, what it writes into a default style
// first, and how the edit is recorded where the setter records nothing.
//
// Every edit is one undo step of the document, Redo applies it again, and its change
// events are held back until it ends, so that the panels are bound again once. A held
// control (a slider, a knob, a spin box's arrow) makes its whole drag one step with a
// drag group (panels/drag_undo.h) around the edits it applies.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/shape.h"
#include "panels/shape_edit_scope.h"

class QObject;

namespace orv {

class TdtpEffect;

// How an edit is recorded, beyond what the setter records itself.
enum TEditRecord {
  erSetter,   // the setter records the old value (a row of the property table set by name)
  erReplace,  // it records nothing, or not all it changes: the shape's former state is
              // recorded (TdtpShape::AddReplaceUndo), one record per shape, when the
              // edit changed it (a dialog the user cancels records nothing)
};

template <class Target>
struct TBinding {
  QObject* Control = nullptr;
  // The targets the control edits; none: every target. The others are skipped.
  std::function<bool(const Target&)> Concerns = {};
  // The first target's value into the control; none: the panel shows it itself.
  std::function<void(const Target&)> Show = {};
  // A further target's value against what the control shows: blanks it where they
  // differ. None: the control keeps the first target's value.
  std::function<void(const Target&)> Mix = {};
  // Whether the control holds a value to give (a blank edit, a list without an item, does not).
  std::function<bool()> HasValue = {};
  // The control's value into one target, through the target's setter.
  std::function<void(Target&)> Apply = {};
  // Written before the targets change: the default style the next new shape gets.
  std::function<void()> Remember = {};
  TEditRecord Record = erSetter;
  // Each step of a drag folds into the record of the step before, where records fold.
  bool Merge = false;
  // The control edits the first target only (a photo's picture, the effect chain).
  bool FirstOnly = false;
};

using TControlBinding = TBinding<TdtpShape>;
using TEffectBinding = TBinding<TdtpEffect>;

// Type test of the bound shapes, for Concerns.
template <class S> bool IsShape(const TdtpShape& shape) { return dynamic_cast<const S*>(&shape) != nullptr; }

// The shape an edit of the target is recorded on.
TdtpShape* RecordedShape(TdtpShape& shape);
TdtpShape* RecordedShape(TdtpEffect& effect);
void MergeNextUndoOf(TdtpShape& shape);
void MergeNextUndoOf(TdtpEffect& effect);

// The former state of the shape an erReplace edit changes, taken before the edit and
// filed after it when the shape differs: the one record of the edit, so that what the
// setters would record meanwhile (an effect inserted, a value) is not filed. Nothing
// for no shape and while its document records nothing.
class TFormerState {
public:
  explicit TFormerState(TdtpShape* shape);
  // Recording goes on; the state is filed when the shape differs from it.
  void RecordIfChanged();

private:
  TdtpShape* FShape;
  std::unique_ptr<TMemoryStream> FState;
  std::optional<TRecordingPaused<TdtpDocument>> FPaused;
};

template <class Target>
class TBindingTable {
public:
  TBinding<Target>& Add(TBinding<Target> binding) {
    FBindings.push_back(std::move(binding));
    return FBindings.back();
  }
  // The binding of control; nullptr when it has none.
  const TBinding<Target>* Find(const QObject* control) const {
    for (const TBinding<Target>& b : FBindings)
      if (b.Control == control) return &b;
    return nullptr;
  }
  const std::vector<TBinding<Target>>& Rows() const { return FBindings; }
  // Every edit through the table records its targets' former states (erReplace), its
  // rows' own Record aside: for targets whose setters set off more than they record.
  void RecordFormerStates() { FFormerStates = true; }

  // Shows the first target's values in the controls that concern it, then lets each
  // further target that a control concerns blank it. Nothing for no targets.
  void Refresh(const std::vector<Target*>& targets) const {
    if (targets.empty() || !targets[0]) return;
    const Target& first = *targets[0];
    for (const TBinding<Target>& b : FBindings) {
      // A control whose kind the first target is not shows what it showed.
      if (!b.Show || !Concerned(b, first)) continue;
      b.Show(first);
      if (!b.Mix || b.FirstOnly) continue;
      for (size_t i = 1; i < targets.size(); ++i)
        if (targets[i] && Concerned(b, *targets[i])) b.Mix(*targets[i]);
    }
  }

  // The control's value into every target its binding concerns (the first only, for
  // a control of the first), as one undo step of document. False, changing no target,
  // for a control without a binding, without a value to give, or without a target.
  bool Apply(const QObject* control, const std::vector<Target*>& targets, TdtpDocument* document) const {
    const TBinding<Target>* b = Find(control);
    if (!b || !b->Apply || (b->HasValue && !b->HasValue())) return false;
    // The default style follows the control, whether or not a shape takes the value.
    if (b->Remember) b->Remember();
    std::vector<Target*> concerned;
    for (Target* t : targets) {
      if (t && Concerned(*b, *t)) concerned.push_back(t);
      if (b->FirstOnly) break;
    }
    if (concerned.empty()) return false;
    ShapeEditScope edit(document, false, static_cast<int>(concerned.size()));
    for (Target* t : concerned) {
      TFormerState former(b->Record == erReplace || FFormerStates ? RecordedShape(*t) : nullptr);
      if (b->Merge) MergeNextUndoOf(*t);
      b->Apply(*t);
      former.RecordIfChanged();
    }
    edit.Close();
    return true;
  }

private:
  static bool Concerned(const TBinding<Target>& b, const Target& t) { return !b.Concerns || b.Concerns(t); }

  std::vector<TBinding<Target>> FBindings;
  bool FFormerStates = false;
};

// The binding of a control that edits one row of the effect's property table, by the
// row's name (effects/effect_properties.h): set so, a change is recorded even where
// the row's setter records nothing. value gives the control's value for the row; none
// while the control holds none.
TEffectBinding EffectRowBinding(QObject* control, const char* row, std::function<std::optional<double>()> value,
                                bool merge = false);

}  // namespace orv
