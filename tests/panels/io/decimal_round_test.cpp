#include "panels/io/decimal_round.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace orv {
namespace {

using M = DecimalRoundMode;

struct Case {
  int Digits;
  int Mode;
  long double Value;
  long double Expected;
};

// The result is compared with the nearest extended value of the decimal: i / 10^d of
// the chosen integer i, which is what the routine computes.
void ExpectRounds(const Case& c) {
  const long double got = DecimalRoundExt(c.Digits, static_cast<M>(c.Mode), c.Value);
  EXPECT_EQ(got, c.Expected) << "digits " << c.Digits << ", mode " << c.Mode << ", value " << double(c.Value)
                             << ": got " << double(got);
}

TEST(DecimalRound, TiesAndNearTies) {
  const Case cases[] = {
      {2, 1, 0.125L, 12.0L / 100},   // an exact binary tie goes to the even neighbour
      {2, 1, 0.375L, 38.0L / 100},
      {-1, 1, 125, 120},             // rounding to tens
      {-1, 1, 135, 140},
      {2, 4, -0.125L, -12.0L / 100},
      {2, 5, -0.125L, -13.0L / 100},
      // The double 0.075 lies just below the tie; in extended precision its hundredfold
      // stays below 7.5 (a double product would round up to 7.5 and give 0.08).
      {2, 1, 0.075, 7.0L / 100},
      {0, 1, 2.5L, 2},
      {0, 10, 3.5L, 4},
  };
  for (const Case& c : cases) ExpectRounds(c);
}

// 2.125 with 2 digits: v = 212.5 exactly (a binary tie), e a few ulps of it.
//   1 HalfEven:    212.5-e -> 212 (even): 2.12;  -212.5-e -> -213 (odd), -212.5+e -> -212: -2.12
//   2 +ties:       212.5+e -> 213: 2.13;         -212.5+e -> -212: -2.12
//   3 -ties:       212.5-e -> 212: 2.12;         -212.5-e -> -213: -2.13
//   4 to zero:     |v|-e -> 212: 2.12;           negated: -2.12
//   5 from zero:   |v|+e -> 213: 2.13;           negated: -2.13
//   6 floor:       v+e-0.5 = 212+e -> 212: 2.12; -213+e -> -213: -2.13
//   7 ceiling:     v-e+0.5 = 213-e -> 213: 2.13; -212-e -> -212: -2.12
//   8 truncate:    |v|+e-0.5 = 212+e -> 212: 2.12, -2.12
//   9 away:        |v|-e+0.5 = 213-e -> 213: 2.13, -2.13
//  10 nearest:     212.5 -> 212 (even): 2.12;    -212.5 -> -212: -2.12
TEST(DecimalRound, EveryModeOnAnExactTie) {
  const struct {
    int Mode;
    int Up, Down;  // hundredths of the results for 2.125 and -2.125
  } rows[] = {
      {1, 212, -212}, {2, 213, -212}, {3, 212, -213}, {4, 212, -212}, {5, 213, -213},
      {6, 212, -213}, {7, 213, -212}, {8, 212, -212}, {9, 213, -213}, {10, 212, -212},
  };
  for (const auto& r : rows) {
    ExpectRounds({2, r.Mode, 2.125L, r.Up / 100.0L});
    ExpectRounds({2, r.Mode, -2.125L, r.Down / 100.0L});
  }
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }  // the 80 bits that count

TEST(DecimalRound, UnroundedInputsComeBackBitForBit) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double odd = 0.1L / 3;
  EXPECT_TRUE(SameBits(DecimalRoundExt(2, M::None, odd), odd));
  EXPECT_TRUE(SameBits(DecimalRoundExt(2, M::HalfEven, nan), nan));
  EXPECT_TRUE(SameBits(DecimalRoundExt(2, M::HalfEven, -inf), -inf));
  EXPECT_TRUE(SameBits(DecimalRound(2, M::HalfEven, 0.5, -nan), -nan));
}

TEST(DecimalRound, TheMarginIsTheNamedDouble) {
  uint64_t bits;
  std::memcpy(&bits, &DecimalRoundMargin, sizeof bits);
  EXPECT_EQ(bits, 0x3C13C00000012254u);
}

// Past 2^63 the scaled value no longer fits the integer it is rounded through.
TEST(DecimalRound, HugeValuesAreTheirOwnRounding) {
  for (long double v : {1e30L, -1e30L, 9.3e18L}) EXPECT_EQ(DecimalRoundExt(2, M::HalfEven, v), v);
  EXPECT_EQ(DecimalRoundExt(-3, M::HalfEven, 1e25L), 1e25L);
  EXPECT_EQ(DecimalRoundExt(-6000, M::HalfEven, 125), 0);  // 10^6000 is no extended value
  EXPECT_EQ(DecimalRoundExt(6000, M::HalfEven, 0.125L), 0.125L);
  EXPECT_TRUE(SameBits(DecimalRoundExt(6000, M::Ceiling, -0.0L), -0.0L));
}

}  // namespace
}  // namespace orv
