// Each shape kind's property table against the shape itself: every row's value comes
// back through the XML, an absent element reads the row's default, and a row set by
// name takes the value and, when the row says it records, an undo gives the old one
// back. A row whose default, name or setter does not match what the class does fails
// here.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/document.h"
#include "engine/shape.h"
#include "engine/shape_properties.h"
#include "engine/shape_registry.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"
#include "platform/xml/xml.h"
#include "shapes/shape_kinds.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

struct TKind {
  const char* ClassName;
  // Rows the class works out again from the others, so that what was stored or set does
  // not stay as it was (the margins from the figure, a text's matte from its colour).
  std::set<std::string> Derived;
};

// Every reader makes the margins and the cache anew.
const std::set<std::string> kAlwaysDerived = {"CurbLeft", "CurbTop", "CurbRight", "CurbBottom", "CacheDPM"};

std::ostream& operator<<(std::ostream& out, const TKind& kind) { return out << kind.ClassName; }

const std::set<std::string> kTextDerived = {"BHandleEdgeColor", "DocWidth",      "DocHeight",        "StoredCurbLeft",
                                            "StoredCurbTop",    "StoredCurbRight", "StoredCurbBottom"};

const TKind kKinds[] = {
    {"TdtpShape", {}},
    {"TdtpGroupShape", {}},
    {"TdtpPolygonShape", {}},
    {"TdtpEllipseShape", {}},
    {"TdtpRectangleShape", {}},
    {"TdtpTriangleShape", {}},
    {"TdtpRoundRectShape", {}},
    {"TdtpStarShape", {}},
    // The rectangle follows the two points, and a turn turns the points.
    {"TdtpLineShape", {"DocLeft", "DocTop", "DocWidth", "DocHeight", "DocAngle"}},
    {"TdtpFreehandShape", {}},
    // The matte is the font's colour (or its outline's), the margins the outline's
    // width; an auto-sized text takes its size.
    {"TdtpTextShape", kTextDerived},
    {"TdtpMemoShape", kTextDerived},
    {"TdtpPolygonMemo", kTextDerived},
    {"TdtpPolygonText", kTextDerived},
    {"TdtpCurvedText", kTextDerived},
    {"TdtpWavyText", kTextDerived},
    // Fitted into its four corners, which decide its size and lines.
    {"TdtpProjectiveText", [] {
       std::set<std::string> rows = kTextDerived;
       rows.insert({"FontHeight", "WordWrap"});
       return rows;
     }()},
    {"TdtpBitmapShape", {}},
    {"TdtpSnapBitmap", {}},
    {"TdtpProjectiveBitmap", {}},
    {"TdtpCropBitmap", {}},
    {"TdtpExposedMetafile", {}},
};

// A value the row does not hold, within what the XML form keeps (MasterAlpha keeps
// its low byte).
TPropertyValue OtherValue(const TShapeRow& row, TPropertyValue now) {
  switch (row.Kind) {
    case pkBool: return now != 0 ? 0 : 1;
    case pkFloat:
    case pkMm: return now != 3.25 ? 3.25 : 4.5;  // kept whole by the six digits of the text
    case pkColour: return static_cast<TPropertyValue>(PropertyColourBits(now) ^ 0x123456u);
    case pkEnum:
      if (!row.EnumNames.empty()) return std::fmod(now + 1, static_cast<double>(row.EnumNames.size()));
      [[fallthrough]];
    default: return now > 100 ? now - 3 : now + 3;
  }
}

std::string TextOf(const TShapeRow& row, TPropertyValue v) {
  if (row.Kind == pkBool) return v != 0 ? "True" : "False";
  if (row.Kind == pkFloat || row.Kind == pkMm) return FloatToStr(static_cast<float>(v));
  if (row.Kind == pkColour) return IntToStr(PropertyColourBits(v));
  return IntToStr(static_cast<int64_t>(v));
}

class ShapeTables : public ::testing::TestWithParam<TKind> {
protected:
  static void SetUpTestSuite() {
    test::UseTestFonts();
    RegisterShapeKinds();
  }
  std::unique_ptr<TdtpShape> Make() const {
    std::unique_ptr<TdtpShape> shape = CreateShapeOfClass(GetParam().ClassName);
    EXPECT_EQ(shape->ClassName(), GetParam().ClassName);
    return shape;
  }
  bool Derived(const TShapeRow& row) const {
    return kAlwaysDerived.count(row.Name) > 0 || GetParam().Derived.count(row.Name) > 0;
  }
  template <class F>
  void ForEachRow(const TdtpShape& shape, F&& fn) const {
    shape.Properties().ForEach([&](const TShapeRow& row) {
      SCOPED_TRACE(row.Name);
      fn(row);
    });
  }
};

TEST_P(ShapeTables, EveryRowComesBackThroughTheXml) {
  ForEachRow(*Make(), [&](const TShapeRow& row) {
    if (row.Has(pfNoXml) || Derived(row)) return;
    std::unique_ptr<TdtpShape> source = Make();
    const TPropertyValue value = OtherValue(row, row.Get(*source));
    row.Store(*source, value);
    TNativeXml xml("Shape");
    source->WriteShapeXml(xml.Root());
    std::unique_ptr<TdtpShape> copy = Make();
    copy->ReadShapeXml(xml.Root());
    EXPECT_EQ(row.Get(*copy), row.Get(*source));
  });
}

TEST_P(ShapeTables, AnAbsentElementReadsTheRowsDefault) {
  ForEachRow(*Make(), [&](const TShapeRow& row) {
    // Rows of their own form say in their reader what absence reads.
    if (row.Has(pfNoXml) || row.Has(pfKeepWhenAbsent) || row.ReadXml || Derived(row)) return;
    std::unique_ptr<TdtpShape> source = Make();
    row.Store(*source, OtherValue(row, row.XmlDefault));
    TNativeXml xml("Shape");
    source->WriteShapeXml(xml.Root());
    TXmlNode element = xml.Root().NodeByName(row.Name);
    ASSERT_TRUE(element);
    xml.Root().NodeRemove(element);
    std::unique_ptr<TdtpShape> copy = Make();
    copy->ReadShapeXml(xml.Root());
    EXPECT_EQ(row.Get(*copy), row.XmlDefault);
  });
}

TEST_P(ShapeTables, EveryRowSetByNameTakesTheValueAndUndoesWhenItRecords) {
  TdtpDocument doc;
  ForEachRow(*Make(), [&](const TShapeRow& row) {
    if (row.Has(pfNoSet) || Derived(row)) return;
    ASSERT_TRUE(row.Set);
    TdtpShape* shape = doc.GetShapes(doc.ShapeAdd(Make()));
    doc.ClearUndo();
    const TPropertyValue old = row.Get(*shape);
    const TPropertyValue value = OtherValue(row, old);
    // Names are matched without case, as replayed records are.
    shape->SetValueByName(LowerCase(row.Name), TextOf(row, value));
    EXPECT_EQ(row.Get(*shape), value);
    EXPECT_EQ(doc.UndoCount() > 0, row.Has(pfUndo)) << "the row's undo flag against its setter";
    if (row.Has(pfUndo)) {
      doc.Undo();
      EXPECT_EQ(row.Get(*shape), old);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShapeTables, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.ClassName); });

// The settings of "Index.xml" the same way: each comes back, and an absent one reads
// its default.
TEST(DocumentSettingsTable, EveryRowComesBackAndAnAbsentOneReadsItsDefault) {
  const auto& table = TdtpDocument::SettingsProperties();
  table.ForEach([&](const TPropertyRow<TdtpDocument>& row) {
    SCOPED_TRACE(row.Name);
    TdtpDocument source;
    TPropertyValue value = row.Kind == pkBool ? (row.Get(source) != 0 ? 0 : 1)
                           : row.Kind == pkEnum ? (row.Get(source) != 0 ? 0 : 1)
                           // A Windows colour has no alpha; the shadow's colour has.
                           : row.Kind == pkColour ? static_cast<TPropertyValue>(row.WriteXml ? 0x123456u : 0xFF123456u)
                                                  : row.Get(source) != 3.25 ? 3.25 : 4.5;
    row.Store(source, value);
    TNativeXml xml("Document");
    source.WriteDocumentXml(xml.Root());
    TdtpDocument copy;
    copy.ReadDocumentXml(xml.Root());
    EXPECT_EQ(row.Get(copy), row.Get(source));

    if (row.ReadXml) return;
    TXmlNode element = xml.Root().NodeByName(row.Name);
    ASSERT_TRUE(element);
    xml.Root().NodeRemove(element);
    TdtpDocument absent;
    absent.ReadDocumentXml(xml.Root());
    // A float field holds its default as a float.
    EXPECT_EQ(row.Get(absent), row.Kind == pkFloat || row.Kind == pkMm ? static_cast<float>(row.XmlDefault) : row.XmlDefault);
  });
}

}  // namespace
}  // namespace orv
