// Every property of every effect class's table, walked the way documents, undo and
// the editors use it: set by name, written and read back, undone, remembered for the
// next effect, and read from an element that lacks it.
#include "effects/effect_properties.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/effect_registry.h"
#include "engine/io/xml_factory.h"
#include "tests/support/effects/effects.h"

namespace orv {
namespace {

// A value of the row's kind other than v, inside its bounds, that the file keeps as it is.
TPropertyValue OtherValue(const TEffectRow& row, TPropertyValue v) {
  switch (row.Kind) {
    case pkBool: return v != 0 ? 0 : 1;
    case pkColour: return TPropertyValue((PropertyColourBits(v) ^ 0x123456) & (row.WriteAs ? 0x00FFFFFF : 0xFFFFFFFF));
    case pkEnum: return TPropertyValue((int64_t(v) + 1) % int64_t(std::max<size_t>(row.EnumNames.size(), 1)));
    case pkFloat:
    case pkMm: {
      // Whole and half numbers, which the file's six digits hold exactly.
      const double w = std::nearbyint(v) == v ? v + 0.5 : std::nearbyint(v) + 0.5;
      return row.Has(pfBounded) && w > row.Hi ? w - 1 : w;
    }
    default: return row.Has(pfBounded) && v + 1 > row.Hi ? v - 1 : v + 1;
  }
}

std::string Text(const TEffectRow& row, TPropertyValue v) { return PropertyUndoText(row.Kind, v); }

// Rows a conversion of the class's own overrides, and which step it overrides.
struct TConverted {
  const char* ClassName;
  const char* Row;
  bool Start;   // a new effect derives it instead of taking the remembered value
  bool Absent;  // reading an element without it derives it
} const Converted[] = {
    // A new shadow points its direction along its angle.
    {"TdtpShadowEffect", "DeltaX", true, true},
    {"TdtpShadowEffect", "DeltaY", true, true},
    // A shadow without angle and distance is one of old, converted from its offset.
    {"TdtpShadowEffect", "DeltaA", false, true},
    {"TdtpShadowEffect", "DeltaS", false, true},
};

bool IsConverted(const std::string& className, const char* row, bool TConverted::*step) {
  for (const TConverted& c : Converted)
    if (className == c.ClassName && std::string(row) == c.Row && c.*step) return true;
  return false;
}

class EffectTable : public ::testing::TestWithParam<std::string> {
protected:
  void TearDown() override { SetDefaultValues(); }
};

TEST_P(EffectTable, EveryPropertyRoundTripsThroughNameXmlAndUndo) {
  const TdtpEffectClass cls = FindEffectClass(GetParam());
  const TEffectTable& table = cls->Create()->Properties();
  table.ForEach([&](const TEffectRow& row) {
    if (row.Has(pfNoSet)) return;
    SCOPED_TRACE(row.Name);
    SetDefaultValues();
    test::TEffectDocument d;
    TdtpEffect* effect = d.Shape->AddEffectOfClass(cls, true);
    d.Doc.ClearUndo();
    const TPropertyValue old = row.Get(*effect), value = OtherValue(row, old);
    ASSERT_NE(old, value);

    effect->SetValueByName(row.Name, Text(row, value));
    EXPECT_EQ(Text(row, row.Get(*effect)), Text(row, value));

    // Written and read back into a new effect of the class.
    auto xml = CreateXmlDocument("effect");
    effect->WriteEffectXml(xml->Root());
    TdtpEffectPtr back = cls->Create();
    back->ReadEffectXml(xml->Root());
    EXPECT_EQ(Text(row, row.Get(*back)), Text(row, value)) << xml->WriteToString();

    // The next new effect of the class starts from it.
    if (row.Has(pfStart) && !IsConverted(GetParam(), row.Name, &TConverted::Start)) {
      EXPECT_EQ(Text(row, row.Get(*cls->Create())), Text(row, value));
    }

    if (row.Has(pfUndo)) {
      d.Doc.Undo();
      TdtpEffect* undone = d.Shape->GetEffects(0);
      EXPECT_EQ(Text(row, row.Get(*undone)), Text(row, old));
    }
  });
}

TEST_P(EffectTable, AnAbsentElementReadsTheXmlDefault) {
  const TdtpEffectClass cls = FindEffectClass(GetParam());
  TdtpEffectPtr effect = cls->Create();
  const TEffectTable& table = effect->Properties();
  // Every row away from its XML default first, so that reading has to put it back.
  table.ForEach([&](const TEffectRow& row) { row.Store(*effect, OtherValue(row, row.XmlDefault)); });
  auto xml = CreateXmlDocument("effect");
  xml->Root().WriteString("ClassName", GetParam());
  effect->ReadEffectXml(xml->Root());
  table.ForEach([&](const TEffectRow& row) {
    if (row.Has(pfKeepWhenAbsent) || row.Has(pfNoXml) || IsConverted(GetParam(), row.Name, &TConverted::Absent)) return;
    EXPECT_EQ(Text(row, row.Get(*effect)), Text(row, row.XmlDefault)) << row.Name;
  });
}

// The shadow's own reading of an old element, whose offset alone gives angle and distance.
TEST(EffectTable, AnOldShadowTakesItsAngleFromTheOffset) {
  auto xml = CreateXmlDocument("effect");
  xml->Root().WriteFloat("DeltaX", -2);
  xml->Root().WriteFloat("DeltaY", 2);
  TdtpEffectPtr shadow = CreateEffectOfClass("TdtpShadowEffect");
  shadow->ReadEffectXml(xml->Root());
  const TEffectTable& t = shadow->Properties();
  EXPECT_EQ(t.Find("DeltaA")->Get(*shadow), -135);
  EXPECT_EQ(t.Find("DeltaS")->Get(*shadow), 2);
}

TEST(EffectTable, NamesAreFoundThroughTheClassAndItsBase) {
  const TEffectTable* shadow = FindEffectTable("TdtpShadowEffect");
  ASSERT_NE(shadow, nullptr);
  EXPECT_NE(shadow->Find("DeltaS"), nullptr);
  EXPECT_NE(shadow->Find("Enabled"), nullptr);
  EXPECT_EQ(shadow->Find("deltas"), nullptr);
  EXPECT_EQ(FindEffectTable("TdtpNoSuchEffect"), nullptr);
  // The vignette and the image border share the edge kinds' table.
  EXPECT_EQ(FindEffectTable("TdtpVignetteEffect"), FindEffectTable("TdtpImageBorderEffect"));
}

std::vector<std::string> ClassNames() {
  std::vector<std::string> out;
  for (const TEffectClassHolder& h : RegisteredEffectClasses())
    if (h.Name.rfind("Tdtp", 0) == 0) out.push_back(h.Name);
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, EffectTable, ::testing::ValuesIn(ClassNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace orv
