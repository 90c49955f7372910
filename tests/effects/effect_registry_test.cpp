/*
 * Registers a few small effect classes and checks what the registry keeps, in which order it lists
 * them, and what a lookup by name gives. The tests share one registry and never remove an entry,
 * so they may register a class again and they search by name instead of counting the list. Lookups
 * that fail end in the plain TdtpEffect rather than in null.
 */
#include "effects/effect_registry.h"

#include <gtest/gtest.h>

#include "engine/shape_registry.h"
#include "tests/support/effects/effects.h"

namespace orv {
namespace {

// One template gives several distinct classes: N forms the class name, and its parity picks the
// category. OrderedEffect<2> is "TdtpOrdered2Effect" in "Dekor".
template <int N>
class OrderedEffect : public TdtpEffect {
public:
  OrderedEffect() { SetCategory(N % 2 ? "Kolor" : "Dekor"); }
  std::string ClassName() const override { return "TdtpOrdered" + std::to_string(N) + "Effect"; }
};

// The result points into the list passed in, so it is valid only while that list lives; null means
// no entry has the name.
const TEffectClassHolder* Entry(const std::vector<TEffectClassHolder>& list, const std::string& name) {
  for (const auto& h : list)
    if (h.Name == name) return &h;
  return nullptr;
}

TEST(EffectRegistry, FirstRegistrationWinsAndTheListStaysSortedByOrder) {
  RegisterEffectClass<OrderedEffect<1>>(true, 30);
  RegisterEffectClass<OrderedEffect<2>>(true, 20);
  RegisterEffectClass<OrderedEffect<3>>(false, 30);
  RegisterEffectClass<OrderedEffect<4>>(true, 30);
  // Both arguments differ from the first registration, so a replaced entry would show below as
  // invisible or with order 1.
  RegisterEffectClass<OrderedEffect<1>>(false, 1);  // again: ignored

  const auto all = RegisteredEffectClasses();
  const TEffectClassHolder* first = Entry(all, "TdtpOrdered1Effect");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Visible);
  EXPECT_EQ(first->Category, "Kolor");  // the class's own, as a new effect of it has it
  EXPECT_EQ(Entry(all, "TdtpOrdered2Effect")->Category, "Dekor");
  EXPECT_EQ(first->Order, 30);
  EXPECT_EQ(first->Class, EffectClassOf<OrderedEffect<1>>());
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1].Order, all[i].Order) << i;

  // Equal orders keep their registration order.
  std::vector<std::string> thirty;
  for (const auto& h : all)
    if (h.Order == 30) thirty.push_back(h.Name);
  // This holds only while no other registered class uses order 30; one that did would appear in
  // this list as well.
  EXPECT_EQ(thirty, (std::vector<std::string>{"TdtpOrdered1Effect", "TdtpOrdered3Effect", "TdtpOrdered4Effect"}));
  EXPECT_EQ(all.back().Order, 100);  // TdtpEffect, invisible at the end
}

TEST(EffectRegistry, ListsOnlyVisibleClasses) {
  RegisterEffectClass<OrderedEffect<3>>(false, 30);
  const auto listed = ListEffectClasses();
  for (const auto& h : listed) EXPECT_TRUE(h.Visible) << h.Name;
  EXPECT_EQ(Entry(listed, "TdtpOrdered3Effect"), nullptr);
  EXPECT_EQ(Entry(listed, "TdtpEffect"), nullptr);
  // The temporary list lives until the end of this statement, long enough for the null check on
  // the pointer into it.
  EXPECT_NE(Entry(RegisteredEffectClasses(), "TdtpEffect"), nullptr);
}

TEST(EffectRegistry, UnknownNamesFallBackToThePlainEffect) {
  test::RegisterTestEffects();
  EXPECT_EQ(FindEffectClass("TestFrameEffect"), EffectClassOf<test::TestFrameEffect>());
  for (const char* name : {"", "TdtpNoSuchEffect", "testframeeffect"})  // names compare exactly
    EXPECT_EQ(FindEffectClass(name), EffectClassOf<TdtpEffect>()) << name;
  EXPECT_EQ(CreateEffectOfClass("nothing")->ClassName(), "TdtpEffect");
  EXPECT_EQ(CreateEffectOfClass("TestMaskEffect")->ClassName(), "TestMaskEffect");
}

TEST(EffectRegistry, TheEffectShapeIsRegisteredWithTheShapes) {
  RegisterEffectKinds();
  RegisterEffectKinds();  // once
  EXPECT_EQ(CreateShapeOfClass("TdtpEffectShape")->ClassName(), "TdtpEffectShape");
}

}  // namespace
}  // namespace orv
