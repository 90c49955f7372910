// The property tables of the effect classes: per class one constant table of its
// properties (name, kind, XML default, bounds, what a change sets off), built from the
// fields and setters, so that SetValueByName, the XML, the start values and the undo
// records of an effect are spelled once. Each kind builds its own table in its own unit
// with the builders below; the editors and style files find a property here by name.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "effects/effect.h"
#include "effects/effect_defaults.h"

namespace orv {

using TEffectRows = TPropertyRows<TdtpEffect>;

namespace effect_rows_detail {
template <class M>
struct TSetterOf;
template <class C, class A>
struct TSetterOf<void (C::*)(A)> {
  using Class = C;
  using Arg = std::remove_cvref_t<A>;
};
template <class M>
struct TMemberOf;
template <class C, class T>
struct TMemberOf<T C::*> {
  using Type = T;
};
}  // namespace effect_rows_detail

// Rows whose setter files the undo record itself, and those that also widen what the
// effect draws around the shape.
inline constexpr unsigned pfRecorded = pfUndo;
inline constexpr unsigned pfRecordedWidens = pfUndo | pfWidens;

// A kind's table: its rows over its base class's table. It carries no name: the class's
// ClassName() is the one spelling, which the registry and the files take.
template <size_t N>
TEffectTable MakeEffectTable(const TEffectTable& parent, const TEffectRow (&rows)[N]) {
  return TEffectTable{"", &parent, std::span<const TEffectRow>(rows, N)};
}

// A row of a field that SetValueByName sets through the class's own setter, so that
// what the setter derives (a direction from an angle, a lookup table) follows too.
// Set by name, as the editors and the undo replays set it, a change is always recorded:
// for a row whose setter records nothing (one without pfUndo) the old value goes under
// the row's name first, so that Undo and Redo replay it as they replay any property.
// The setter itself stays as it is, unrecorded, for the file readers and the previews.
template <auto Member, auto Setter>
TEffectRow EffectRow(const char* name, TPropertyKind kind, TPropertyValue xmlDefault, unsigned flags = 0,
                     TPropertyValue lo = 0, TPropertyValue hi = 0) {
  using S = effect_rows_detail::TSetterOf<decltype(Setter)>;
  TEffectRow row = TEffectRows::Field<Member>(name, kind, xmlDefault, flags, lo, hi);
  if (row.Has(pfUndo)) {
    row.Set = [](TdtpEffect& e, TPropertyValue v) {
      (static_cast<typename S::Class&>(e).*Setter)(TEffectRows::FromValue<typename S::Arg>(v));
    };
  } else {
    row.Set = [](TdtpEffect& e, TPropertyValue v) {
      auto& effect = static_cast<typename S::Class&>(e);
      const auto value = TEffectRows::FromValue<typename S::Arg>(v);
      // Compared as the setter compares: an equal value records nothing.
      if (TEffectRows::ToValue<void>(effect.*Member) != TEffectRows::ToValue<void>(value))
        if (const TEffectRow* own = e.Properties().FindField(e, &(effect.*Member)))
          e.AddPropertyUndo(own->Name, PropertyUndoText(own->Kind, own->Get(e)));
      (effect.*Setter)(value);
    };
  }
  return row;
}

// The row's value is the start value of the next new effect of the class: a new effect
// takes it (ApplyStartValues), every change through the setter pattern keeps it.
template <auto Group, auto Member>
TEffectRow Remembered(TEffectRow row) {
  using T = typename effect_rows_detail::TMemberOf<decltype(Member)>::Type;
  row.Flags |= pfStart;
  row.LoadStart = [] { return TEffectRows::ToValue<void>(EffectStartValues().*Group.*Member); };
  row.StoreStart = [](TPropertyValue v) { EffectStartValues().*Group.*Member = TEffectRows::FromValue<T>(v); };
  return row;
}

// A window-system colour that the file keeps as its RGB: a system colour is written as
// the colour it stands for, so that another machine reads the same picture.
TEffectRow WrittenAsRgb(TEffectRow row);

// The table of an effect class, by its registered name; null for an unknown name.
const TEffectTable* FindEffectTable(const std::string& className);

// A row of the effect's table by name, read, and set as the editors and the undo replays
// set it (recorded, see EffectRow). Nothing for a name the table does not hold or a row
// not set by name; 0 read.
double EffectValue(const TdtpEffect& effect, const char* property);
void SetEffectValue(TdtpEffect& effect, const char* property, double value);

}  // namespace orv
