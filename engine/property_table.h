// One constant table of typed properties per class: the name each property has in the
// XML files and undo records, its kind, how to read and store it, what an absent
// element reads, the bounds a value from a file is held to, and what a change of it
// sets off. The XML readers and writers, SetValueByName, the undo records and the
// editors all walk the same table, so that a property is spelled once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"
#include "platform/xml/xml.h"

namespace orv {

enum TPropertyKind {
  pkInt,     // a whole number, written in decimal
  pkFloat,   // a float
  pkMm,      // a float length in millimetres
  pkColour,  // 32 bits, written as "$AARRGGBB", recorded for undo as its integer value
  pkBool,    // "true"/"false" in XML, "True"/"False" in undo records
  pkEnum,    // a whole number naming one of EnumNames
};

enum TPropertyFlag : unsigned {
  pfUndo = 1,             // a change records the old value for undo
  pfWidens = 2,           // a change moves where the owner draws: the old area repaints first
  pfStart = 4,            // a change is remembered as the start value of the next new owner
  pfBounded = 8,          // a value read from a file is held to [Lo, Hi] (a float NaN reads the default)
  pfNoXml = 16,           // not read or written by the XML walkers (a conversion does it)
  pfKeepWhenAbsent = 32,  // an absent or unreadable element leaves the value as it stands
  pfEnumByName = 64,      // an enum written as its name, not its number
  pfNoSet = 128,          // read and written, but not set by name (a derived value)
};

// The value of every kind as the walkers pass it: a double holds every int32, uint32
// and float exactly.
using TPropertyValue = double;

template <class Owner>
struct TPropertyRow {
  const char* Name;
  TPropertyKind Kind;
  TPropertyValue (*Get)(const Owner&);
  // The field alone, with nothing set off: what the XML reader and the setter store.
  void (*Store)(Owner&, TPropertyValue);
  TPropertyValue XmlDefault = 0;  // what an absent (or unreadable) element reads
  unsigned Flags = 0;
  TPropertyValue Lo = 0, Hi = 0;  // with pfBounded
  std::span<const char* const> EnumNames = {};
  // The address of the field, so that a setter finds its row without spelling the name.
  const void* (*Field)(const Owner&) = nullptr;
  // Recomputes what follows from the value after a change; may be null.
  void (*Derive)(Owner&) = nullptr;
  // The remembered start value (pfStart); may be null.
  void (*StoreStart)(TPropertyValue) = nullptr;
  // A setter of its own, used by SetValueByName in place of the generic pattern; may be null.
  void (*Set)(Owner&, TPropertyValue) = nullptr;
  // The remembered start value a new owner takes (ApplyStartValues); may be null.
  TPropertyValue (*LoadStart)() = nullptr;
  // The value as the file keeps it, where that differs (a system colour as its RGB); may be null.
  TPropertyValue (*WriteAs)(TPropertyValue) = nullptr;
  // An XML form of its own (a text, a nested element, a colour written resolved), used
  // by the XML walkers in place of the kind's; each may be null.
  void (*ReadXml)(const TPropertyRow& row, Owner&, TXmlNode) = nullptr;
  void (*WriteXml)(const TPropertyRow& row, const Owner&, TXmlNode) = nullptr;

  bool Has(unsigned flag) const { return (Flags & flag) != 0; }
};

template <class Owner>
struct TPropertyTable {
  const char* ClassName;
  const TPropertyTable* Parent;  // the base class's rows come first; may be null
  std::span<const TPropertyRow<Owner>> Rows;

  // By name, as the XML and the undo records spell it (case-sensitive); this table's
  // rows first, then the parent's. Null for an unknown name.
  const TPropertyRow<Owner>* Find(std::string_view name) const {
    for (const TPropertyTable* t = this; t; t = t->Parent)
      for (const auto& row : t->Rows)
        if (name == row.Name) return &row;
    return nullptr;
  }
  // The row whose field lives at address in owner; null when none.
  const TPropertyRow<Owner>* FindField(const Owner& owner, const void* address) const {
    for (const TPropertyTable* t = this; t; t = t->Parent)
      for (const auto& row : t->Rows)
        if (row.Field && row.Field(owner) == address) return &row;
    return nullptr;
  }
  // fn(row) for every row, the parent's first, in XML order.
  template <class F>
  void ForEach(F&& fn) const {
    if (Parent) Parent->ForEach(fn);
    for (const auto& row : Rows) fn(row);
  }
};

// What the setter pattern asks of the owner; the layer that owns Owner specialises it
// with static Widen(owner) (repaint the old area), Undo(owner, name, oldText) and
// Changed(owner, row).
template <class Owner>
struct TPropertyOwner;

// The text an undo record holds for a value of the kind: decimal integers (a colour as
// its integer value), the shortest float text, "True" / "False".
inline std::string PropertyUndoText(TPropertyKind kind, TPropertyValue v) {
  switch (kind) {
    case pkBool: return v != 0 ? "True" : "False";
    case pkFloat:
    case pkMm: return FloatToStr(static_cast<float>(v));
        default: return IntToStr(static_cast<int64_t>(v));
  }
}

// The 32 bits of a colour value, whether its field is signed or not.
inline uint32_t PropertyColourBits(TPropertyValue v) { return static_cast<uint32_t>(static_cast<int64_t>(v)); }

// The value of an undo record's (or an editor's) text for the kind; raises
// EConvertError for text that is no number.
inline TPropertyValue PropertyValueOfText(TPropertyKind kind, const std::string& text) {
  switch (kind) {
    case pkBool: return text == "True" ? 1 : 0;
    case pkFloat:
    case pkMm: return static_cast<float>(StrToFloat(text));
    case pkColour: return static_cast<TPropertyValue>(StrToInt(text));
    default: return static_cast<TPropertyValue>(static_cast<int32_t>(StrToInt(text)));
  }
}

// The value an element of the row reads; def when absent.
template <class Owner>
TPropertyValue ReadPropertyXml(const TPropertyRow<Owner>& row, TXmlNode node, TPropertyValue def) {
  const bool bounded = row.Has(pfBounded);
  switch (row.Kind) {
    case pkBool: return node.ReadBool(row.Name, def != 0) ? 1 : 0;
    case pkColour: return node.ReadColor(row.Name, PropertyColourBits(def));
    case pkFloat:
    case pkMm: {
      const double v = node.ReadFloat(row.Name, def);
      if (!bounded) return static_cast<float>(v);
      if (std::isnan(v)) return static_cast<float>(def);
      return static_cast<float>(std::clamp(v, row.Lo, row.Hi));
    }
    case pkEnum:
      if (row.Has(pfEnumByName)) {
        const std::string text = node.ReadString(row.Name, "");
        for (size_t i = 0; i < row.EnumNames.size(); ++i)
          if (text == row.EnumNames[i]) return static_cast<TPropertyValue>(i);
        return def;
      }
      [[fallthrough]];
    case pkInt:
    default:
    {
      // A whole number reads as the file's integers do (32 bits, signed or not).
      const int32_t v = node.ReadInteger(row.Name, static_cast<int32_t>(def));
      if (!bounded) return v;
      return static_cast<TPropertyValue>(std::clamp<int64_t>(v, static_cast<int64_t>(row.Lo), static_cast<int64_t>(row.Hi)));
    }
  }
}

template <class Owner>
void WritePropertyXml(const TPropertyRow<Owner>& row, TXmlNode node, TPropertyValue v) {
  switch (row.Kind) {
    case pkBool: node.WriteBool(row.Name, v != 0); break;
    case pkColour: node.WriteColor(row.Name, PropertyColourBits(v)); break;
    case pkFloat:
    case pkMm: node.WriteFloat(row.Name, static_cast<float>(v)); break;
    case pkEnum:
      if (row.Has(pfEnumByName)) {
        // A value no name stands for is written as the first name.
        const size_t i = v >= 0 && static_cast<size_t>(v) < row.EnumNames.size() ? static_cast<size_t>(v) : 0;
        node.WriteString(row.Name, row.EnumNames.empty() ? "" : row.EnumNames[i]);
        break;
      }
      [[fallthrough]];
    default: node.WriteInteger(row.Name, static_cast<int64_t>(v)); break;
  }
}

// The walkers take the owner as Owner or any class derived from it.

// Every row's element into owner, without undo or repaint. Nothing for a null node.
template <class Owner>
void ReadTableXml(const TPropertyTable<Owner>& table, std::type_identity_t<Owner>& owner, TXmlNode node) {
  if (!node) return;
  table.ForEach([&](const TPropertyRow<Owner>& row) {
    if (row.Has(pfNoXml)) return;
    if (row.ReadXml) row.ReadXml(row, owner, node);
    else if (row.Has(pfKeepWhenAbsent)) row.Store(owner, ReadPropertyXml(row, node, row.Get(owner)));
    else row.Store(owner, ReadPropertyXml(row, node, row.XmlDefault));
  });
}

// Every row's element from owner, in table order. Nothing for a null node.
template <class Owner>
void WriteTableXml(const TPropertyTable<Owner>& table, const std::type_identity_t<Owner>& owner, TXmlNode node) {
  if (!node) return;
  table.ForEach([&](const TPropertyRow<Owner>& row) {
    if (row.Has(pfNoXml)) return;
    if (row.WriteXml) row.WriteXml(row, owner, node);
    else WritePropertyXml(row, node, row.WriteAs ? row.WriteAs(row.Get(owner)) : row.Get(owner));
  });
}

// Every remembered start value into a new owner, without undo or repaint.
template <class Owner>
void ApplyStartValues(const TPropertyTable<Owner>& table, std::type_identity_t<Owner>& owner) {
  table.ForEach([&](const TPropertyRow<Owner>& row) {
    if (row.LoadStart) row.Store(owner, row.LoadStart());
  });
}

// The setter pattern: nothing for an equal value (floats compare exactly); else the
// old area repaints when the value widens the drawing, the old value is recorded, the
// value stored and remembered as the start value, derived values recomputed and the
// change reported. Values are never refused: ranges are the editors' business.
template <class Owner>
bool SetPropertyValue(const TPropertyRow<Owner>& row, std::type_identity_t<Owner>& owner, TPropertyValue value) {
  const TPropertyValue old = row.Get(owner);
  if (old == value) return false;
  if (row.Has(pfWidens)) TPropertyOwner<Owner>::Widen(owner);
  if (row.Has(pfUndo)) TPropertyOwner<Owner>::Undo(owner, row.Name, PropertyUndoText(row.Kind, old));
  row.Store(owner, value);
  if (row.StoreStart) row.StoreStart(row.Get(owner));
  if (row.Derive) row.Derive(owner);
  TPropertyOwner<Owner>::Changed(owner, row);
  return true;
}

// The replay of an undo record or an editor's text: false for a name the table does
// not hold (the caller may know it). Raises EConvertError for text that is no number.
template <class Owner>
bool SetTableValueByName(const TPropertyTable<Owner>& table, std::type_identity_t<Owner>& owner, std::string_view name,
                         const std::string& text) {
  const TPropertyRow<Owner>* row = table.Find(name);
  if (!row || row->Has(pfNoSet)) return false;
  const TPropertyValue v = PropertyValueOfText(row->Kind, text);
  if (row->Set) row->Set(owner, v);
  else SetPropertyValue(*row, owner, v);
  return true;
}

// The undo text of the named property as it stands; empty for an unknown name.
template <class Owner>
std::string PropertyUndoTextByName(const TPropertyTable<Owner>& table, const std::type_identity_t<Owner>& owner,
                                   std::string_view name) {
  const TPropertyRow<Owner>* row = table.Find(name);
  return row ? PropertyUndoText(row->Kind, row->Get(owner)) : std::string();
}

// Builds the rows of a table over Owner from fields of a class derived from it (or
// Owner itself), given as member pointers: the getter, the store and the field address
// come from the member. Form the member pointers where the fields are accessible.
template <class Owner>
struct TPropertyRows {
  template <class Class, class T>
  static TPropertyValue ToValue(const T& v) {
    if constexpr (std::is_enum_v<T>) return static_cast<TPropertyValue>(static_cast<std::underlying_type_t<T>>(v));
    else return static_cast<TPropertyValue>(v);
  }
  template <class T>
  static T FromValue(TPropertyValue v) {
    if constexpr (std::is_same_v<T, bool>) return v != 0;
    else if constexpr (std::is_enum_v<T>) return static_cast<T>(static_cast<std::underlying_type_t<T>>(static_cast<int64_t>(v)));
    else if constexpr (std::is_integral_v<T>) return static_cast<T>(static_cast<int64_t>(v));
    else return static_cast<T>(v);
  }

  template <auto Member>
  static constexpr TPropertyRow<Owner> Field(const char* name, TPropertyKind kind, TPropertyValue xmlDefault,
                                             unsigned flags = 0, TPropertyValue lo = 0, TPropertyValue hi = 0) {
    return Make<Member>(name, kind, xmlDefault, flags, lo, hi);
  }

  // A text field (UTF-8, or UTF-16 that the file keeps as UTF-8) in an element of its
  // own, empty when absent. A text is no number: the walkers call its XML form, and
  // SetValueByName leaves it to the class.
  template <auto Member>
  static TPropertyRow<Owner> Text(const char* name, unsigned flags = 0) {
    using C = typename MemberOf<decltype(Member)>::Class;
    using T = typename MemberOf<decltype(Member)>::Type;
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, std::u16string>);
    TPropertyRow<Owner> row{name, pkInt, [](const Owner&) { return TPropertyValue(0); }, [](Owner&, TPropertyValue) {}};
    row.Flags = flags | pfNoSet;
    row.Field = [](const Owner& o) -> const void* { return &(static_cast<const C&>(o).*Member); };
    row.ReadXml = [](const TPropertyRow<Owner>& r, Owner& o, TXmlNode node) {
      std::string text = node.ReadString(r.Name, "");
      if constexpr (std::is_same_v<T, std::u16string>) static_cast<C&>(o).*Member = Utf8ToUtf16(text);
      else static_cast<C&>(o).*Member = std::move(text);
    };
    row.WriteXml = [](const TPropertyRow<Owner>& r, const Owner& o, TXmlNode node) {
      const T& text = static_cast<const C&>(o).*Member;
      if constexpr (std::is_same_v<T, std::u16string>) node.WriteString(r.Name, Utf16ToUtf8(text));
      else node.WriteString(r.Name, text);
    };
    return row;
  }

private:
  template <class M>
  struct MemberOf;
  template <class C, class T>
  struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
  };

  template <auto Member>
  static constexpr TPropertyRow<Owner> Make(const char* name, TPropertyKind kind, TPropertyValue xmlDefault,
                                            unsigned flags, TPropertyValue lo, TPropertyValue hi) {
    using C = typename MemberOf<decltype(Member)>::Class;
    using T = typename MemberOf<decltype(Member)>::Type;
    TPropertyRow<Owner> row{name, kind,
                            [](const Owner& o) { return ToValue<C>(static_cast<const C&>(o).*Member); },
                            [](Owner& o, TPropertyValue v) { static_cast<C&>(o).*Member = FromValue<T>(v); }};
    row.XmlDefault = xmlDefault;
    row.Flags = flags;
    row.Lo = lo;
    row.Hi = hi;
    row.Field = [](const Owner& o) -> const void* { return &(static_cast<const C&>(o).*Member); };
    return row;
  }
};

}  // namespace orv
