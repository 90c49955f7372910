#include "panels/io/display_unit.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DisplayUnit, StartsInMillimetres) {
  TDisplayUnit unit;
  EXPECT_EQ(unit.Kind(), duMillimetre);
  EXPECT_FLOAT_EQ(unit.Factor(), 1.0f);
}

TEST(DisplayUnit, FactorDecimalsAndIncrementOfEachUnit) {
  struct Case { TDisplayUnitKind kind; float factor; int decimals; float increment; } cases[] = {
      {duMillimetre, 1.0f, 2, 1.0f},
      {duCentimetre, 10.0f, 2, 0.1f},
      {duInch, 25.4f, 3, 0.025f},
  };
  TDisplayUnit unit;
  // Inch first, so that every row is reached by a real change.
  for (const auto kind : {duInch, duMillimetre, duCentimetre, duInch}) {
    unit.SetKind(kind);
    const auto& c = cases[kind];
    EXPECT_EQ(unit.Kind(), c.kind);
    EXPECT_FLOAT_EQ(unit.Factor(), c.factor) << int(kind);
    EXPECT_EQ(unit.Decimals(), c.decimals) << int(kind);
    EXPECT_FLOAT_EQ(unit.Increment(), c.increment) << int(kind);
  }
}

TEST(DisplayUnit, SubscribersRunOncePerRealChange) {
  TDisplayUnit unit;
  int a = 0, b = 0;
  const int idA = unit.Subscribe([&] { ++a; });
  unit.Subscribe([&] { ++b; });
  unit.SetKind(duMillimetre);  // the unit it already is
  EXPECT_EQ(a, 0);
  unit.SetKind(duInch);
  unit.SetKind(duInch);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  unit.Unsubscribe(idA);
  unit.SetKind(duCentimetre);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  unit.Unsubscribe(12345);  // an id never given changes nothing
  unit.SetKind(duMillimetre);
  EXPECT_EQ(b, 3);
}

TEST(DisplayUnit, SubscriberThatLeavesDuringTheChange) {
  // A panel that closes on a unit change unsubscribes itself, and may take a
  // neighbour's subscription with it; neither may run on a stale entry.
  TDisplayUnit unit;
  int first = 0, second = 0;
  int idSecond = 0;
  int idFirst = 0;
  idFirst = unit.Subscribe([&] { ++first; unit.Unsubscribe(idFirst); unit.Unsubscribe(idSecond); });
  idSecond = unit.Subscribe([&] { ++second; });
  unit.SetKind(duCentimetre);
  unit.SetKind(duInch);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(DisplayUnit, KindOutsideTheTableIsMillimetres) {
  // A kind cast from a stored byte that names no unit.
  TDisplayUnit unit;
  unit.SetKind(duInch);
  unit.SetKind(static_cast<TDisplayUnitKind>(7));
  EXPECT_EQ(unit.Kind(), duMillimetre);
  EXPECT_FLOAT_EQ(unit.Factor(), 1.0f);
}

}  // namespace
}  // namespace orv
