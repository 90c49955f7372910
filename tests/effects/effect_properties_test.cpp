// Every property of every effect class's table, walked the way documents, undo and
// the editors use it: set by name, written and read back, undone, remembered for the
// next effect, and read from an element that lacks it.
#include "effects/effect_properties.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/cmyk_effect.h"
#include "effects/effect_registry.h"
#include "effects/mask_effect.h"
#include "effects/recorded_ops_effect.h"
#include "engine/io/xml_factory.h"
#include "engine/text/font_manager.h"
#include "tests/support/effects/effects.h"

namespace orv {
namespace {

// A value of the row's kind other than v, inside its bounds, that the file keeps as it is.
template <class Owner>
TPropertyValue OtherValue(const TPropertyRow<Owner>& row, TPropertyValue v) {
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

template <class Owner>
std::string Text(const TPropertyRow<Owner>& row, TPropertyValue v) {
  return PropertyUndoText(row.Kind, v);
}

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

    // Set by name it is one undo step, whether its setter records or not, and Redo sets
    // it again: the editors and the replays take this way.
    EXPECT_EQ(d.Doc.UndoCount(), 1);
    d.Doc.Undo();
    EXPECT_EQ(Text(row, row.Get(*d.Shape->GetEffects(0))), Text(row, old));
    d.Doc.Redo();
    EXPECT_EQ(Text(row, row.Get(*d.Shape->GetEffects(0))), Text(row, value));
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

// The texts, which have no number value: each comes back as it was set, UTF-16 too,
// and an element without them reads them empty.
TEST(EffectTable, TextsComeBackAsTheyWereSet) {
  TdtpCMYKEffect cmyk;
  cmyk.SetSrcProfile("/tmp/s\xc3\xa9.icc");
  cmyk.SetDestProfile("d & <e>.icc");
  cmyk.SetIntentProfile("3");
  TdtpImageEnEffect ops;
  ops.SetImageEnEffect("RGB;1;2;3;\r\nbrak");  // a file written on another system
  TdtpPolygonMask polygon;
  polygon.GlyphFontName = "DejaVu Sans";
  polygon.GlyphText = u"\u00e9\u4e2d";
  polygon.GlyphFontStyle = fsBoldBit | fsUnderlineBit;

  auto cmykXml = CreateXmlDocument("effect"), opsXml = CreateXmlDocument("effect"), maskXml = CreateXmlDocument("mask");
  cmyk.WriteEffectXml(cmykXml->Root());
  ops.WriteEffectXml(opsXml->Root());
  polygon.WriteMaskXml(maskXml->Root());
  TdtpCMYKEffect cmykBack;
  TdtpImageEnEffect opsBack;
  TdtpPolygonMask polygonBack;
  cmykBack.ReadEffectXml(cmykXml->Root());
  opsBack.ReadEffectXml(opsXml->Root());
  polygonBack.ReadMaskXml(maskXml->Root());
  EXPECT_EQ(cmykBack.SrcProfile(), cmyk.SrcProfile());
  EXPECT_EQ(cmykBack.DestProfile(), cmyk.DestProfile());
  EXPECT_EQ(cmykBack.IntentProfile(), "3");
  EXPECT_EQ(opsBack.ImageEnEffect(), "RGB;1;2;3;\nbrak");
  EXPECT_EQ(polygonBack.GlyphFontName, "DejaVu Sans");
  EXPECT_EQ(polygonBack.GlyphText, u"\u00e9\u4e2d");
  EXPECT_EQ(polygonBack.GlyphFontStyle, fsBoldBit | fsUnderlineBit);

  // Absent: empty texts (a new CMYK effect's intent is "0", an absent one reads empty).
  auto empty = CreateXmlDocument("effect");
  empty->Root().WriteString("ClassName", "x");
  cmykBack.ReadEffectXml(empty->Root());
  opsBack.ReadEffectXml(empty->Root());
  polygonBack.ReadMaskXml(empty->Root());
  EXPECT_EQ(cmykBack.SrcProfile() + cmykBack.DestProfile() + cmykBack.IntentProfile(), "");
  EXPECT_EQ(opsBack.ImageEnEffect(), "");
  EXPECT_EQ(polygonBack.GlyphText, u"");
  EXPECT_EQ(polygonBack.GlyphFontStyle, 0);

  // A style without a bit set writes no element at all.
  polygon.GlyphFontStyle = 0;
  auto plain = CreateXmlDocument("mask");
  polygon.WriteMaskXml(plain->Root());
  EXPECT_FALSE(plain->Root().NodeByName("GlyphFontStyle"));
}

// Every mask class's rows: written and read back, and read from an element without them.
TEST(MaskTable, EveryPropertyRoundTripsAndAnAbsentElementReadsTheXmlDefault) {
  std::vector<TMaskClassHolder> classes = RegisteredMaskClasses();
  classes.push_back({"TdtpPositionMask", [] { return TdtpMaskPtr(std::make_unique<TdtpPositionMask>()); }, false});
  for (const TMaskClassHolder& h : classes) {
    SCOPED_TRACE(h.Name);
    TdtpMaskPtr mask = h.Create();
    const TMaskTable& table = mask->Properties();
    EXPECT_EQ(std::string(table.ClassName), h.Name);
    table.ForEach([&](const TMaskRow& row) { row.Store(*mask, OtherValue(row, row.Get(*mask))); });
    auto xml = CreateXmlDocument("mask");
    mask->WriteMaskXml(xml->Root());
    TdtpMaskPtr back = h.Create();
    back->ReadMaskXml(xml->Root());
    table.ForEach([&](const TMaskRow& row) {
      EXPECT_EQ(Text(row, row.Get(*back)), Text(row, row.Get(*mask))) << row.Name << "\n" << xml->WriteToString();
    });

    auto empty = CreateXmlDocument("mask");
    empty->Root().WriteString("ClassName", h.Name);
    back->ReadMaskXml(empty->Root());
    table.ForEach([&](const TMaskRow& row) { EXPECT_EQ(Text(row, row.Get(*back)), Text(row, row.XmlDefault)) << row.Name; });
  }
}

// A fraction from a file stays finite and within what the pixel arithmetic can take;
// the feather is never negative.
TEST(MaskTable, FractionsFromAFileAreHeldInRange) {
  struct Case {
    const char* text;
    float left, feather;
  } const cases[] = {
      {"0.25", 0.25f, 0.25f}, {"5000", 1000, 1000}, {"-5", -5, 0}, {"nan", 0, 0}, {"1e999", 0, 0}, {"x", 0, 0},
  };
  for (const Case& c : cases) {
    auto xml = CreateXmlDocument("mask");
    xml->Root().WriteString("Left", c.text);
    xml->Root().WriteString("Feather", c.text);
    TdtpBitmapMask placed;
    TdtpFeatherMask feather;
    placed.ReadMaskXml(xml->Root());
    feather.ReadMaskXml(xml->Root());
    EXPECT_EQ(placed.Left, c.left) << c.text;
    EXPECT_EQ(feather.Feather, c.feather) << c.text;
    EXPECT_EQ(placed.Width, 1) << c.text;  // absent: the default
  }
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
