// Rounding of a length to a number of decimal digits, as every length a panel shows is
// rounded. The work is done in 80-bit extended precision with a small margin around a
// decimal tie, so that a value that is a tie in decimal but lies just below or above it
// in binary (0.125 is exact, 0.075 is not) rounds as the decimal tie does in its mode.
#pragma once

#include <cstdint>

namespace orv {

// A byte; values from 10 up have no name and round to nearest, ties to even.
enum class DecimalRoundMode : uint8_t {
  None = 0,                // the input unchanged
  HalfEven = 1,            // ties to the even neighbour
  HalfTowardPositive = 2,
  HalfTowardNegative = 3,
  HalfTowardZero = 4,
  HalfAwayFromZero = 5,
  Floor = 6,
  Ceiling = 7,
  TowardZero = 8,
  AwayFromZero = 9,
};

// The margin DecimalRoundExt uses: the double whose bits are 3C13C00000012254.
inline constexpr double DecimalRoundMargin = 2.676624113359375e-19;

// value rounded to digits decimal digits (negative digits round to tens, hundreds and so
// on); margin is relative to the value. A NaN, an infinity and mode None come back bit
// for bit.
long double DecimalRound(int digits, DecimalRoundMode mode, double margin, long double value);
long double DecimalRoundExt(int digits, DecimalRoundMode mode, long double value);

}  // namespace orv
