// The effect list of a shape: indices, insertion at the ends, out-of-range calls,
// class lookup and the margins effects give a shape.
#include "effects/effect_shape.h"

#include <gtest/gtest.h>

#include "engine/undo.h"
#include "tests/support/effects/effects.h"

namespace orv {
namespace {

// Counts the effects of its kind alive, so that a test sees one freed.
class CountedEffect : public TdtpEffect {
public:
  // The count goes up here and down in the destructor, so it tells how many instances exist
  // whoever owns them. A test can thus see that a list freed an effect it no longer has a pointer
  // to.
  CountedEffect() { ++Alive; }
  ~CountedEffect() override { --Alive; }
  std::string ClassName() const override { return "CountedEffect"; }
  static inline int Alive = 0;
};

TEST(EffectList, InsertAtCountAppendsAndPastItFreesTheEffect) {
  test::TEffectDocument d;
  auto* first = d.Add<test::TestPaintEffect>();
  EXPECT_EQ(first->Shape(), d.Shape);
  EXPECT_EQ(first->GetIndex(), 0);

  d.Shape->InsertEffect(1, std::make_unique<CountedEffect>());  // at EffectCount: appends
  ASSERT_EQ(d.Shape->EffectCount(), 2);
  EXPECT_EQ(d.Shape->GetEffects(1)->ClassName(), "CountedEffect");
  EXPECT_EQ(CountedEffect::Alive, 1);

  // The list holds two effects, so 0 to 2 are valid places to insert. The call has taken the
  // unique_ptr even when it refuses the index, so the effect must die with it: Alive goes from 1
  // to 2 and back to 1.
  for (int index : {3, -1}) {  // EffectCount + 1, and before the start
    d.Shape->InsertEffect(index, std::make_unique<CountedEffect>());
    EXPECT_EQ(CountedEffect::Alive, 1) << index;
    EXPECT_EQ(d.Shape->EffectCount(), 2) << index;
  }
  // Creating by class at a bad index gives null and leaves no instance behind.
  EXPECT_EQ(d.Shape->InsertEffectOfClass(5, EffectClassOf<CountedEffect>(), true), nullptr);
  EXPECT_EQ(CountedEffect::Alive, 1);
  // Inserting at 0 moves the paint effect from index 0 to 1. Two counted effects now live, and
  // Clear has to free both.
  d.Shape->InsertEffect(0, std::make_unique<CountedEffect>());
  EXPECT_EQ(d.Shape->IndexOfEffect(first), 1);
  d.Shape->Clear();
  EXPECT_EQ(CountedEffect::Alive, 0);
  EXPECT_EQ(d.Shape->AddEffect(nullptr), -1);
}

TEST(EffectList, OutOfRangeCallsChangeNothing) {
  test::TEffectDocument d;
  d.Add<test::TestPaintEffect>();
  d.Add<test::TestFrameEffect>();
  // Adding the two effects filed undo records, so they are dropped before the snapshot; the change
  // counter is attached after the additions for the same reason.
  d.Doc.ClearUndo();
  const std::string before = d.Xml();
  int changes = 0;
  d.Shape->OnChange = [&](TdtpShape*) { ++changes; };
  // With effects at 0 and 1, the value 2 is the first index past the end. The exchange is tried
  // with the bad index on either side, since checking one argument alone would let the other
  // through.
  for (int i : {-1, 2, 100}) {
    d.Shape->DeleteEffect(i);
    d.Shape->ExchangeEffects(0, i);
    d.Shape->ExchangeEffects(i, 1);
    EXPECT_EQ(d.Shape->GetEffects(i), nullptr);
  }
  d.Shape->ExchangeEffects(1, 1);
  TdtpEffect stranger;
  EXPECT_EQ(d.Shape->RemoveEffect(&stranger), -1);
  EXPECT_EQ(d.Shape->RemoveEffect(nullptr), -1);
  EXPECT_EQ(d.Shape->IndexOfEffect(&stranger), -1);
  EXPECT_EQ(d.Xml(), before);
  EXPECT_EQ(d.Doc.UndoCount(), 0);
  EXPECT_EQ(changes, 0);
}

TEST(EffectList, AddOfClassSetsEnabledBeforeTheEffectJoins) {
  test::TEffectDocument d;
  TdtpEffect* e = d.Shape->AddEffectOfClass(EffectClassOf<test::TestPaintEffect>(), false);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->Enabled());
  // Disabling the effect after it joined would have filed a second record, for Enabled.
  ASSERT_EQ(d.Doc.UndoCount(), 1);  // only the insertion
  EXPECT_EQ(d.Doc.GetUndos(0)->Kind, ckEffectInserted);
  EXPECT_EQ(d.Shape->AddEffectOfClass(nullptr, true), nullptr);
  EXPECT_EQ(d.Shape->EffectCount(), 1);
}

TEST(EffectList, FindsTheFirstEffectOfAClassOrItsDescendants) {
  test::TEffectDocument d;
  d.Add<TdtpEffect>();
  auto* frame = d.Add<test::TestFrameEffect>();  // a TestPaintEffect too
  auto* paint = d.Add<test::TestPaintEffect>();
  // The frame at index 1 also counts as a TestPaintEffect, so it is found before the plain one at
  // index 2.
  EXPECT_EQ(d.Shape->FindEffectOfClass<test::TestPaintEffect>(), frame);
  EXPECT_EQ(d.Shape->FindEffectOfClass<test::TestFrameEffect>(), frame);
  EXPECT_EQ(d.Shape->FindEffectOfClass<TdtpEffect>(), d.Shape->GetEffects(0));
  EXPECT_FALSE(d.Shape->HasEffectOfClass(EffectClassOf<test::TestMaskEffect>()));
  EXPECT_FALSE(d.Shape->HasEffectOfClass(nullptr));
  d.Shape->RemoveEffect(frame);
  EXPECT_EQ(d.Shape->FindEffectOfClass<test::TestPaintEffect>(), paint);
}

TEST(EffectList, DisabledEffectsWidenTheMarginsAndMirroringEvensThem) {
  test::TEffectDocument d;
  auto* e = d.Add<test::TestPaintEffect>();
  e->SetEnabled(false);
  e->SetBlur(2);
  d.Shape->SetStoredCurbs(0, 3, 0, 0);
  EXPECT_FALSE(d.Shape->NeedsBitmapPass());  // no effect runs
  // The disabled effect still asks for its blur of 2 on each side, and the larger of that and the
  // stored margin wins: left max(2, 0) = 2, top max(2, 3) = 3.
  EXPECT_EQ(d.Shape->CurbLeft(), 2);
  EXPECT_EQ(d.Shape->CurbTop(), 3);
  EXPECT_EQ(d.Shape->CurbBottom(), 2);
  d.Shape->SetStoredCurbs(5, 0, 0, 4);
  d.Shape->SetMirrored(true);
  d.Shape->SetFlipped(true);
  // Mirroring gives left and right the larger of the two, max(5, 2) = 5; flipping does the same
  // for top and bottom, max(2, 4) = 4.
  EXPECT_EQ(d.Shape->CurbLeft(), 5);
  EXPECT_EQ(d.Shape->CurbRight(), 5);
  EXPECT_EQ(d.Shape->CurbTop(), 4);
  EXPECT_EQ(d.Shape->CurbBottom(), 4);
  EXPECT_TRUE(d.Shape->NeedsBitmapPass());  // mirrored
  // SetBlur also stored 2 in this static, which would become the starting blur of effects made by
  // later tests.
  test::TestPaintEffect::StartBlur = 0;
}

TEST(EffectList, EnablingAnEffectAsksForTheBitmapPass) {
  test::TEffectDocument d;
  EXPECT_FALSE(d.Shape->NeedsBitmapPass());
  auto* e = d.Add<test::TestPaintEffect>();
  EXPECT_TRUE(d.Shape->NeedsBitmapPass());
  EXPECT_TRUE(d.Shape->NeedsCache());
  e->SetEnabled(false);
  EXPECT_FALSE(d.Shape->NeedsBitmapPass());
}

}  // namespace
}  // namespace orv
