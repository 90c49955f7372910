// The shapes' properties as rows of one constant table per shape class, in the order
// of the class's own XML keys and chained to its base class's table: the XML readers
// and writers, SetValueByName and the tests walk them. A class's keys sit between
// those of its base and its children in the XML, so each class reads and writes its
// own rows where they stand; a lookup by name walks the whole chain.
#pragma once

#include <string>
#include <type_traits>

#include "engine/property_table.h"

namespace orv {

class TdtpShape;

using TShapeRow = TPropertyRow<TdtpShape>;
using TShapeTable = TPropertyTable<TdtpShape>;
using TShapeRows = TPropertyRows<TdtpShape>;

// The rows of the class alone, without its base's.
void ReadOwnRows(const TShapeTable& table, TdtpShape& shape, TXmlNode node);
void WriteOwnRows(const TShapeTable& table, const TdtpShape& shape, TXmlNode node);

// The row of that name in the table or its bases, compared without case as undo
// records are replayed; null for a name no row has.
const TShapeRow* FindShapeRow(const TShapeTable& table, const std::string& name);

// The value of a replayed text for a row, by the shapes' text rules: a Boolean is true
// for a text starting with "T" or "Y", a number that does not parse leaves an integer
// as it stands and makes a colour 0.
TPropertyValue ShapeValueOfText(const TShapeRow& row, const TdtpShape& shape, const std::string& text);

// Sets the named property through its row's setter; false when no row of the table
// has that name or the row is not set by name. Rows flagged pfNoSet keep their setter
// for the editors but are not replayed by name: no undo record ever names them.
bool SetShapeValueByName(const TShapeTable& table, TdtpShape& shape, const std::string& name,
                         const std::string& text);

// Writes a Windows colour resolved to RGB (a system colour as the colour it stands
// for); it reads back as the kind reads.
void WriteWindowsColour(const TShapeRow& row, const TdtpShape& shape, TXmlNode node);

// A Windows colour field as a row.
template <auto Member>
constexpr TShapeRow WindowsColourRow(const char* name, uint32_t xmlDefault, unsigned flags = 0) {
  TShapeRow row = TShapeRows::Field<Member>(name, pkColour, xmlDefault, flags);
  row.WriteXml = WriteWindowsColour;
  return row;
}

// The row set by name through the class's own setter, which records the old value and
// repaints as that property needs.
template <class M>
struct TShapeSetterOf;
template <class C, class T>
struct TShapeSetterOf<void (C::*)(T)> {
  using Class = C;
  using Type = std::remove_cvref_t<T>;
};

template <auto Setter>
void CallShapeSetter(TdtpShape& shape, TPropertyValue v) {
  using S = TShapeSetterOf<decltype(Setter)>;
  (static_cast<typename S::Class&>(shape).*Setter)(TShapeRows::FromValue<typename S::Type>(v));
}

template <auto Setter>
constexpr TShapeRow SetBy(TShapeRow row) {
  row.Set = &CallShapeSetter<Setter>;
  return row;
}

}  // namespace orv
