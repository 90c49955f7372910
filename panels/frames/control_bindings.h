// A frame's controls as a table: for each control, which shapes it concerns, how shape 0's
// value is shown, what a further shape with another value does to it, how the control's
// value reaches a shape, and what it writes into a default style first. The frame runs
// the table in one refresh and one apply, instead of a handler per control.
#pragma once

#include <functional>
#include <vector>

class QObject;

namespace orv {

class TdtpShape;

struct TControlBinding {
  QObject* Control = nullptr;
  // The shapes of the kinds the control edits; the others in a selection are skipped.
  std::function<bool(const TdtpShape&)> Concerns;
  // Shape 0's value into the control.
  std::function<void(const TdtpShape&)> Show;
  // A further shape's value against what the control shows: blanks it where they differ.
  // None: the control keeps shape 0's value.
  std::function<void(const TdtpShape&)> Mix;
  // Whether the control holds a value to give (a blank edit, a list without an item, does not).
  std::function<bool()> HasValue;
  // The control's value into one shape, through the shape's setter.
  std::function<void(TdtpShape&)> Apply;
  // Written before the shapes change: the default style the next new shape gets. May be empty.
  std::function<void()> Remember;
};

// Type test of the bound shapes, for Concerns.
template <class S> bool IsShape(const TdtpShape& shape) { return dynamic_cast<const S*>(&shape) != nullptr; }

class TBindingTable {
public:
  TControlBinding& Add(TControlBinding binding);
  // The binding of control; nullptr when it has none.
  const TControlBinding* Find(const QObject* control) const;
  // Shows shape 0's values in the controls that concern it, then lets each further shape
  // that a control concerns blank it. Nothing for no shapes.
  void Refresh(const std::vector<TdtpShape*>& shapes) const;

private:
  std::vector<TControlBinding> FBindings;
};

}  // namespace orv
