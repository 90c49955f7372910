/*
 * Checks table-driven properties on a small toy object: finding rows, writing and reading XML,
 * setting by name from text, and producing undo text. The rows are typed on the base struct but
 * mostly point at fields of the derived one, so objects go in as the base and are cast back down.
 * The owner hooks append to a log inside the toy, and the tests compare that log to see which side
 * effects ran and in what order.
 */
#include "engine/property_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/io/xml_factory.h"
#include "platform/rtl/exception.h"

namespace orv {
namespace {

struct TToyBase {
  bool FOn = true;
};

struct TToy : TToyBase {
  int32_t FCount = 3;
  float FWidth = 2.5f;
  int32_t FColor = 0x00FF00;
  int32_t FMode = 1;
  int32_t FDerived = 0;
  std::vector<std::string> Log;  // what the setter pattern set off, in order
};

// StoreStart is handed just the value, not the object, so the result lands in this global; a test
// that checks it has to reset it first.
float ToyStartWidth = 0;

const char* const ModeNames[] = {"Off", "Soft", "Hard"};
using Rows = TPropertyRows<TToyBase>;

const TPropertyRow<TToyBase> BaseRows[] = {Rows::Field<&TToyBase::FOn>("On", pkBool, 0, pfUndo)};
const TPropertyTable<TToyBase> BaseTable{"TToyBase", nullptr, BaseRows};

// The downcast in Derive is valid only while the object passed in really is a TToy, as it is in
// these tests.
TPropertyRow<TToyBase> WidthRow() {
  auto row = Rows::Field<&TToy::FWidth>("Width", pkMm, 1, pfUndo | pfWidens | pfStart | pfBounded, -10, 10);
  row.StoreStart = [](TPropertyValue v) { ToyStartWidth = static_cast<float>(v); };
  row.Derive = [](TToyBase& o) { static_cast<TToy&>(o).FDerived = static_cast<int32_t>(static_cast<TToy&>(o).FWidth * 2); };
  return row;
}

// The defaults here differ from the member initialisers in TToy (Count 7 against 3, Mode 2 against
// 1), so a field skipped when reading an empty document shows up.
const TPropertyRow<TToyBase> ToyRows[] = {
    Rows::Field<&TToy::FCount>("Count", pkInt, 7, pfUndo | pfBounded, 0, 100),
    WidthRow(),
    Rows::Field<&TToy::FColor>("Color", pkColour, 0xFF000000, pfUndo),
    [] {
      auto row = Rows::Field<&TToy::FMode>("Mode", pkEnum, 2, pfUndo | pfEnumByName);
      row.EnumNames = ModeNames;
      return row;
    }(),
};
const TPropertyTable<TToyBase> ToyTable{"TToy", &BaseTable, ToyRows};

}  // namespace

// Has to stand outside the unnamed namespace, because a specialization may be declared only in a
// namespace that encloses its template, and before the first use that would instantiate it for
// TToyBase.
template <>
struct TPropertyOwner<TToyBase> {
  static void Widen(TToyBase& o) { static_cast<TToy&>(o).Log.push_back("widen"); }
  static void Undo(TToyBase& o, const char* name, const std::string& old) {
    static_cast<TToy&>(o).Log.push_back(std::string("undo ") + name + "=" + old);
  }
  static void Changed(TToyBase& o, const TPropertyRow<TToyBase>& row) {
    static_cast<TToy&>(o).Log.push_back(std::string("changed ") + row.Name);
  }
};

namespace {

std::string XmlOf(const TToy& toy) {
  auto xml = CreateXmlDocument("toy");
  WriteTableXml(ToyTable, static_cast<const TToyBase&>(toy), xml->Root());
  return xml->Root().WriteToString();
}

TEST(PropertyTable, FindsByNameThroughTheParentAndByField) {
  TToy toy;
  EXPECT_STREQ(ToyTable.Find("Width")->Name, "Width");
  EXPECT_STREQ(ToyTable.Find("On")->Name, "On");
  EXPECT_EQ(ToyTable.Find("width"), nullptr);  // names are case-sensitive, as the XML is
  EXPECT_EQ(ToyTable.Find("Nope"), nullptr);
  EXPECT_STREQ(ToyTable.FindField(toy, &toy.FColor)->Name, "Color");
  EXPECT_EQ(ToyTable.FindField(toy, &toy.FDerived), nullptr);
}

TEST(PropertyTable, WritesInTableOrderAndReadsItBack) {
  TToy toy;
  // Count lies outside its bounds of 0 to 100: writing keeps the -4, and the clamp to 0 comes on
  // reading.
  toy.FOn = false, toy.FCount = -4, toy.FWidth = 0.1f, toy.FColor = int32_t(0x80FF0000), toy.FMode = 0;
  const std::string xml = XmlOf(toy);
  EXPECT_EQ(xml,
            "<toy><On>false</On><Count>-4</Count><Width>0.1</Width><Color>$80FF0000</Color>"
            "<Mode>Off</Mode></toy>");
  auto doc = CreateXmlDocument("toy");
  doc->ReadFromString(xml);
  TToy back;
  ReadTableXml(ToyTable, static_cast<TToyBase&>(back), doc->Root());
  EXPECT_EQ(back.FCount, 0);  // held to the bounds on reading
  EXPECT_EQ(back.FWidth, 0.1f);
  EXPECT_EQ(back.FColor, toy.FColor);
  EXPECT_EQ(back.FMode, 0);
  EXPECT_FALSE(back.FOn);
  EXPECT_TRUE(back.Log.empty());  // reading sets nothing off
}

TEST(PropertyTable, AbsentAndDamagedElementsReadTheXmlDefault) {
  // Missing or unparsable text yields the row's default, while a number outside the bounds is
  // clamped: 99999999999 does not even fit an int32_t, yet gives 100, and 1e9 gives 10.
  struct Case { const char* xml; int32_t count; float width; int32_t mode; } cases[] = {
      {"<toy/>", 7, 1, 2},
      {"<toy><Count>x</Count><Width>nan</Width><Mode>Loud</Mode></toy>", 7, 1, 2},
      {"<toy><Count>99999999999</Count><Width>1e9</Width><Mode>Soft</Mode></toy>", 100, 10, 1},
  };
  for (const auto& c : cases) {
    auto doc = CreateXmlDocument("toy");
    doc->ReadFromString(c.xml);
    TToy toy;
    ReadTableXml(ToyTable, static_cast<TToyBase&>(toy), doc->Root());
    EXPECT_EQ(toy.FCount, c.count) << c.xml;
    EXPECT_EQ(toy.FWidth, c.width) << c.xml;
    EXPECT_EQ(toy.FMode, c.mode) << c.xml;
    EXPECT_EQ(toy.FColor, int32_t(0xFF000000)) << c.xml;
    EXPECT_FALSE(toy.FOn) << c.xml;
  }
}

TEST(PropertyTable, SetByNameFollowsTheSetterPattern) {
  TToy toy;
  ToyStartWidth = 0;
  ASSERT_TRUE(SetTableValueByName(ToyTable, static_cast<TToyBase&>(toy), "Width", "4.5"));
  EXPECT_EQ(toy.Log, (std::vector<std::string>{"widen", "undo Width=2.5", "changed Width"}));
  EXPECT_EQ(toy.FWidth, 4.5f);
  EXPECT_EQ(toy.FDerived, 9);
  EXPECT_EQ(ToyStartWidth, 4.5f);
  toy.Log.clear();
  // The call still returns true although nothing changes: the result tells whether the name was
  // found, not whether the value moved.
  ASSERT_TRUE(SetTableValueByName(ToyTable, static_cast<TToyBase&>(toy), "Width", "4.5"));
  EXPECT_TRUE(toy.Log.empty());  // an equal value sets nothing off
  ASSERT_TRUE(SetTableValueByName(ToyTable, static_cast<TToyBase&>(toy), "Color", "-16777216"));
  ASSERT_TRUE(SetTableValueByName(ToyTable, static_cast<TToyBase&>(toy), "On", "False"));
  EXPECT_EQ(toy.Log, (std::vector<std::string>{"undo Color=65280", "changed Color", "undo On=True", "changed On"}));
  EXPECT_EQ(toy.FColor, int32_t(0xFF000000));
  EXPECT_FALSE(SetTableValueByName(ToyTable, static_cast<TToyBase&>(toy), "Nope", "1"));
  // Text that cannot be converted raises here, whereas ReadTableXml falls back to the default.
  EXPECT_THROW(SetTableValueByName(ToyTable, static_cast<TToyBase&>(toy), "Count", "many"), EConvertError);
}

TEST(PropertyTable, UndoTextReplaysToTheSameValue) {
  TToy toy;
  toy.FWidth = 0.3f, toy.FColor = int32_t(0xFEDCBA98);
  for (const char* name : {"Width", "Color", "Count", "Mode", "On"}) {
    const std::string text = PropertyUndoTextByName(ToyTable, static_cast<const TToyBase&>(toy), name);
    TToy other;
    // Each field starts out different from the one in toy, so a setter that did nothing would fail
    // the comparison.
    other.FWidth = 9, other.FColor = 1, other.FCount = 50, other.FMode = 0, other.FOn = false;
    SetTableValueByName(ToyTable, static_cast<TToyBase&>(other), name, text);
    EXPECT_EQ(PropertyUndoTextByName(ToyTable, static_cast<const TToyBase&>(other), name), text) << name;
  }
}

}  // namespace
}  // namespace orv
