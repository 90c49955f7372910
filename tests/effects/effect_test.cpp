// The effect base: names, the setter pattern, the undo text of values, and the effect
// XML inside a shape.
#include "effects/effect.h"

#include <gtest/gtest.h>

#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "engine/io/xml_factory.h"
#include "engine/shape_registry.h"
#include "tests/support/effects/effects.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

// Reports whatever class name the test gives it, so names can be tried without creating the real
// effects.
class NamedEffect : public TdtpEffect {
public:
  explicit NamedEffect(std::string name) : FName(std::move(name)) {}
  std::string ClassName() const override { return FName; }

private:
  std::string FName;
};

// The plain rule drops "Tdtp" in front and "Effect" behind, so "TdtpShadowEffect" gives "Shadow".
// "TdtpEffect" is just those two parts and leaves nothing, while the names with a slash, a space
// or other wording are special cases that stripping alone could not produce.
TEST(Effect, NameIsTheClassNameBetweenPrefixAndSuffix) {
  struct Case { const char* className; const char* name; } cases[] = {
    {"TdtpShadowEffect", "Shadow"},
    {"TdtpMaskEffect", "Mask"},
    {"TdtpBrightContrEffect", "Brightness/Contrast"},
    {"TdtpHSLAdjustEffect", "HSL Adjustment"},
    {"TdtpAccentEffect", "Color Accent"},
    {"TdtpEffect", ""},
    {"Tdtp", ""},  // too short to strip: nothing, not a crash
  };
  for (const auto& c : cases) EXPECT_EQ(NamedEffect(c.className).GetEffectName(), c.name) << c.className;
}

TEST(Effect, StartsEnabledReadingTheRunningBitmap) {
  TdtpEffect e;
  EXPECT_TRUE(e.Enabled());
  EXPECT_EQ(e.Source(), srcRunning);
  EXPECT_EQ(e.Shape(), nullptr);
  EXPECT_EQ(e.GetIndex(), -1);
}

TEST(Effect, UndoTextOfEachKindOfValue) {
  EXPECT_EQ(TdtpEffect::UndoText(true), "True");
  EXPECT_EQ(TdtpEffect::UndoText(false), "False");
  EXPECT_EQ(TdtpEffect::UndoText(2.5f), "2.5");
  // The nearest float to 0.1 is slightly larger than 0.1, so the text must be rounded to the
  // digits a float can hold rather than print the widened value in full.
  EXPECT_EQ(TdtpEffect::UndoText(0.1f), "0.1");
  EXPECT_EQ(TdtpEffect::UndoText(int32_t(-7)), "-7");
  // The colour is written unsigned; as a signed 32-bit number the same bits would read -16776961.
  EXPECT_EQ(TdtpEffect::UndoText(uint32_t(0xFF0000FF)), "4278190335");  // a colour as its integer
}

TEST(EffectSetters, EqualValuesDoNothingChangedOnesRecordAndNotify) {
  test::TEffectDocument d;
  auto* e = d.Add<test::TestPaintEffect>();
  d.Doc.ClearUndo();
  int changes = 0;
  d.Shape->OnChange = [&](TdtpShape*) { ++changes; };
  // The effect may already have been prepared when it joined the shape, so the check below
  // compares with this count instead of with a fixed number.
  const int prepared = e->PrepareCount;

  e->SetBlur(0);  // the value it has
  e->SetEnabled(true);
  e->SetSource(srcRunning);
  EXPECT_EQ(d.Doc.UndoCount(), 0);
  EXPECT_EQ(changes, 0);

  // One real change has to do everything exactly once: file a record, notify the shape's listener,
  // prepare the effect, widen the margins and remember the value for the next new effect.
  e->SetBlur(1.5f);
  EXPECT_EQ(d.Doc.UndoCount(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(e->PrepareCount, prepared + 1);
  EXPECT_EQ(d.Shape->CurbLeft(), 1.5f);  // the margins follow
  EXPECT_EQ(test::TestPaintEffect::StartBlur, 1.5f);  // the next new one starts there
  EXPECT_EQ(test::TestPaintEffect().Blur(), 1.5f);
  // The starting blur is static, so it is put back before other tests create effects.
  test::TestPaintEffect::StartBlur = 0;

  // The change count goes from 1 to 2 while the undo count stays at 1.
  e->SetSteps(3);  // a property that records nothing still notifies
  EXPECT_EQ(d.Doc.UndoCount(), 1);
  EXPECT_EQ(changes, 2);
}

// SetValueByName takes the value as text, in the form UndoText writes it. That is why "True"
// counts and "true" does not, and why a name must match in case too.
TEST(EffectSetters, BaseReplaysSourceAndEnabledCaseSensitively) {
  test::TEffectDocument d;
  auto* e = d.Add<TdtpEffect>();
  e->SetValueByName("Source", "3");
  e->SetValueByName("Enabled", "False");
  EXPECT_EQ(e->Source(), 3);
  EXPECT_FALSE(e->Enabled());
  e->SetValueByName("enabled", "True");  // another name: nothing
  e->SetValueByName("Colour", "1");
  EXPECT_FALSE(e->Enabled());
  e->SetValueByName("Enabled", "true");  // only "True" is true
  EXPECT_FALSE(e->Enabled());
  e->SetValueByName("Enabled", "True");
  EXPECT_TRUE(e->Enabled());
}

// Without a shape there is no document to record in and nobody to notify, so every call here must
// cope with a null owner. The remembered start value is still updated, hence the reset at the end.
TEST(EffectSetters, WithoutOwnerTheyStoreOnly) {
  test::TestPaintEffect e;
  e.SetBlur(2);
  e.SetEnabled(false);
  e.AddPropertyUndo("Blur", "1");
  e.MergeNextUndo();
  EXPECT_EQ(e.Blur(), 2);
  EXPECT_FALSE(e.Enabled());
  test::TestPaintEffect::StartBlur = 0;
}

TEST(EffectXml, ThreeEffectsWriteIndexOneToThreeAndReadBackInOrder) {
  test::TEffectDocument d;
  d.Add<test::TestPaintEffect>()->SetColor(0xFF112233);
  d.Add<test::TestFrameEffect>()->SetSource(0);
  d.Add<test::TestMaskEffect>()->SetEnabled(false);

  auto xml = CreateXmlDocument("shape");
  d.Shape->WriteShapeXml(xml->Root());
  const auto elements = xml->Root().NodesByName("Effect");
  ASSERT_EQ(elements.size(), 3u);
  // The Index attribute counts from 1, whereas GetEffects counts from 0.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(elements[i].AttributeByName("Index"), std::to_string(i + 1));
  EXPECT_EQ(elements[1].ReadString("ClassName"), "TestFrameEffect");
  // The XML spells booleans in lower case, unlike the "True" of the undo text, so the two forms
  // cannot share one reader that compares exactly.
  EXPECT_EQ(elements[1].ReadString("Enabled"), "true");
  EXPECT_EQ(elements[1].ReadString("Source"), "0");

  TdtpEffectShape copy;
  copy.ReadShapeXml(xml->Root());
  ASSERT_EQ(copy.EffectCount(), 3);
  const char* classes[] = {"TestPaintEffect", "TestFrameEffect", "TestMaskEffect"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.GetEffects(i)->ClassName(), classes[i]);
    EXPECT_EQ(copy.GetEffects(i)->Shape(), &copy);
    // A count of 1 means that reading prepared the effect once, not once for each property. The
    // cast relies on all three test classes deriving from TestPaintEffect.
    EXPECT_EQ(static_cast<test::TestPaintEffect*>(copy.GetEffects(i))->PrepareCount, 1) << i;
  }
  EXPECT_EQ(static_cast<test::TestPaintEffect*>(copy.GetEffects(0))->Color(), 0xFF112233u);
  EXPECT_EQ(copy.GetEffects(1)->Source(), 0);
  EXPECT_FALSE(copy.GetEffects(2)->Enabled());
  EXPECT_EQ(test::ShapeXml(copy), test::ShapeXml(*d.Shape));
}

TEST(EffectXml, AbsentElementsTakeTheReadersDefaultsAndUnknownClassesStayPlain) {
  test::RegisterTestEffects();
  auto xml = CreateXmlDocument("shape");
  xml->Root().NodeNew("Effect").WriteString("ClassName", "TdtpNoSuchEffect");
  xml->Root().NodeNew("Effect");  // no class name at all
  TdtpEffectShape shape;
  shape.ReadShapeXml(xml->Root());
  ASSERT_EQ(shape.EffectCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(shape.GetEffects(i)->ClassName(), "TdtpEffect");
    // An element without "Enabled" gives a disabled effect, although a newly created one starts
    // enabled; reading must set the flag and not leave the constructor's value.
    EXPECT_FALSE(shape.GetEffects(i)->Enabled());  // absent "Enabled" reads false
    EXPECT_EQ(shape.GetEffects(i)->Source(), srcRunning);
  }
  auto out = CreateXmlDocument("shape");
  shape.WriteShapeXml(out->Root());
  // The unknown class name does not survive: what was read as "TdtpNoSuchEffect" is written out as
  // "TdtpEffect".
  EXPECT_EQ(out->Root().NodesByName("Effect")[0].ReadString("ClassName"), "TdtpEffect");
}

// Every registered class, however many have landed, comes back as itself with the same
// XML: a class missing from the registry or reading less than it writes shows here.
TEST(EffectXml, EveryRegisteredClassRoundTrips) {
  test::RegisterTestEffects();
  const auto classes = RegisteredEffectClasses();
  ASSERT_FALSE(classes.empty());
  for (const TEffectClassHolder& h : classes) {
    TdtpEffectShape shape;
    shape.AddEffectOfClass(h.Class, false);
    shape.GetEffects(0)->SetSource(0);
    const std::string text = test::ShapeXml(shape);

    auto xml = CreateXmlDocument("shape");
    // The text is parsed again instead of reading the tree it came from, so anything lost in
    // writing or parsing shows too.
    xml->ReadFromString(text);
    std::unique_ptr<TdtpShape> back = CreateShapeOfClass("TdtpEffectShape");
    back->ReadShapeXml(xml->Root());
    // The shape comes from the shape registry under its name and is owned by back; this pointer
    // only borrows it. The cast gives null if the registry returned some other kind of shape.
    auto* effects = dynamic_cast<TdtpEffectShape*>(back.get());
    ASSERT_NE(effects, nullptr) << "the effect shape is not registered";
    ASSERT_EQ(effects->EffectCount(), 1) << h.Name;
    EXPECT_EQ(effects->GetEffects(0)->ClassName(), h.Name);
    EXPECT_EQ(test::ShapeXml(*back), text) << h.Name;

    TdtpEffectPtr assigned = h.Class->Create();
    // The base starts enabled and with srcRunning as its source, so a fresh effect differs from
    // the source effect in both; a field that Assign left out would fail one of the checks below.
    assigned->Assign(*shape.GetEffects(0));
    EXPECT_EQ(assigned->Source(), 0) << h.Name;
    EXPECT_FALSE(assigned->Enabled()) << h.Name;
  }
}

}  // namespace
}  // namespace orv
