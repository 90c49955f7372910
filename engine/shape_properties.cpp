/*
 * Moves property values between shapes, XML and text by walking constant row tables. Reading and
 * writing first cut a table off from its parent, so one class's rows are handled at a time, while
 * a lookup follows the parent links upwards. Setting by name joins the steps: find the row, turn
 * the text into a value by the row's kind, pass that to the row's setter.
 */
#include "engine/shape_properties.h"

#include "engine/shape.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"
#include "platform/ui/color.h"

namespace orv {

namespace {

TShapeTable OwnRows(const TShapeTable& table) { return {table.ClassName, nullptr, table.Rows}; }

}  // namespace

void ReadOwnRows(const TShapeTable& table, TdtpShape& shape, TXmlNode node) {
  ReadTableXml(OwnRows(table), shape, node);
}

void WriteOwnRows(const TShapeTable& table, const TdtpShape& shape, TXmlNode node) {
  WriteTableXml(OwnRows(table), shape, node);
}

const TShapeRow* FindShapeRow(const TShapeTable& table, const std::string& name) {
  // Starts at the class itself, so a name that a base also has resolves to the derived row.
  for (const TShapeTable* t = &table; t; t = t->Parent)
    for (const TShapeRow& row : t->Rows)
      if (SameText(name, row.Name)) return &row;
  return nullptr;
}

TPropertyValue ShapeValueOfText(const TShapeRow& row, const TdtpShape& shape, const std::string& text) {
  switch (row.Kind) {
    case pkBool: return TdtpShape::TextToBool(text) ? 1 : 0;
    case pkFloat:
    case pkMm: return TdtpShape::TextToFloat(text);
    // Through uint32_t, so that a colour is not negative: "-1" becomes 4294967295.
    case pkColour: return static_cast<TPropertyValue>(static_cast<uint32_t>(StrToIntDef(text, 0)));
    default:
      // Integers recorded through the float front-end ("255") read as well as any.
      if (const auto v = TryStrToInt(text)) return static_cast<TPropertyValue>(static_cast<int32_t>(*v));
      // The cast drops the fraction: "2.7" gives 2.
      if (const auto v = TryStrToFloat(text)) return static_cast<TPropertyValue>(static_cast<int32_t>(*v));
      return row.Get(shape);
  }
}

bool SetShapeValueByName(const TShapeTable& table, TdtpShape& shape, const std::string& name,
                         const std::string& text) {
  const TShapeRow* row = FindShapeRow(table, name);
  if (!row || row->Has(pfNoSet) || !row->Set) return false;
  row->Set(shape, ShapeValueOfText(*row, shape, text));
  return true;
}

void WriteWindowsColour(const TShapeRow& row, const TdtpShape& shape, TXmlNode node) {
  node.WriteColor(row.Name, ColorToRGB(static_cast<TColor>(static_cast<int64_t>(row.Get(shape)))));
}

}  // namespace orv
