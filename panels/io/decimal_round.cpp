#include "panels/io/decimal_round.h"

#include <cmath>
#include <cstdlib>

namespace orv {

namespace {

// The processor's conversion to a 64-bit integer in the default rounding mode: to the
// nearest, an exact tie to the even one.
long double Nearest(long double x) { return static_cast<long double>(llrintl(x)); }

}  // namespace

long double DecimalRound(int digits, DecimalRoundMode mode, double margin, long double value) {
  if (std::isnan(value) || std::isinf(value) || mode == DecimalRoundMode::None) return value;
  if (value == 0) return value;  // either zero, whatever the scale (0 times an overflowed power is no number)
  // Repeated multiplication, not powl: 10^d is then exact up to 10^27 and rounded the
  // same way everywhere beyond.
  long double m = 1.0L;
  for (int i = std::abs(digits); i > 0; --i) m *= 10.0L;
  const long double error = fabsl(value * static_cast<long double>(margin));
  const long double v = digits >= 0 ? value * m : value / m;
  const long double e = digits >= 0 ? error * m : error / m;
  const long double a = fabsl(v);
  // From 2^63 up an extended value has no fraction left to round, and the conversion to
  // a 64-bit integer would overflow: the value is its own rounding.
  if (a + e + 1.0L >= 0x1p63L) return value;
  long double i;
  switch (mode) {
    case DecimalRoundMode::HalfEven:
      i = Nearest(v - e);
      if (std::fmod(i, 2.0L) != 0) i = Nearest(v + e);
      break;
    case DecimalRoundMode::HalfTowardPositive: i = Nearest(v + e); break;
    case DecimalRoundMode::HalfTowardNegative: i = Nearest(v - e); break;
    case DecimalRoundMode::HalfTowardZero: i = Nearest(a - e); break;
    case DecimalRoundMode::HalfAwayFromZero: i = Nearest(a + e); break;
    case DecimalRoundMode::Floor: i = Nearest(v + e - 0.5L); break;
    case DecimalRoundMode::Ceiling: i = Nearest(v - e + 0.5L); break;
    case DecimalRoundMode::TowardZero: i = Nearest(a + e - 0.5L); break;
    case DecimalRoundMode::AwayFromZero: i = Nearest(a - e + 0.5L); break;
    default: i = Nearest(v); break;
  }
  // Past 10^4932 the power itself overflows: nothing then rounds to anything but 0.
  long double result = digits >= 0 ? i / m : (i == 0 ? 0.0L : i * m);
  switch (mode) {
    case DecimalRoundMode::HalfTowardZero:
    case DecimalRoundMode::HalfAwayFromZero:
    case DecimalRoundMode::TowardZero:
    case DecimalRoundMode::AwayFromZero:
      if (value < 0) result = -result;
      break;
    default: break;
  }
  return result;
}

long double DecimalRoundExt(int digits, DecimalRoundMode mode, long double value) {
  return DecimalRound(digits, mode, DecimalRoundMargin, value);
}

}  // namespace orv
