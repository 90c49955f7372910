// Points and rectangles in integer pixels, float units and 16.16 fixed point.
// Rectangles are half-open: Right and Bottom lie just outside.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orv {

using TFixed = int32_t;  // 16.16: pixel coordinate x 65,536
constexpr TFixed FixedOne = 0x10000;
constexpr TFixed FixedHalf = 0x8000;

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TFloatPoint {
  float X = 0, Y = 0;
  friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TFixedPoint {
  TFixed X = 0, Y = 0;
  friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TFloatRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

// The smallest rectangle around both (no test for empty ones: callers union real extents).
inline TRect UnionOf(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}
inline TFloatRect UnionOf(const TFloatRect& a, const TFloatRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// To the nearest pixel, halves to even, held inside the integer range: a shape far
// off screen (or a NaN from a broken scale) must not overflow the conversion.
inline int32_t RoundPixel(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), lo, hi));
}
inline TPoint RoundPoint(TFloatPoint p) { return {RoundPixel(p.X), RoundPixel(p.Y)}; }

// (A x B) >> 16 and (A << 16) / B, both through 64-bit intermediates.
constexpr TFixed FixedMul(TFixed a, TFixed b) {
  return static_cast<TFixed>((static_cast<int64_t>(a) * b) >> 16);
}
constexpr TFixed FixedDiv(TFixed a, TFixed b) {
  return static_cast<TFixed>((static_cast<int64_t>(a) * 65536) / b);
}
constexpr float FixedToFloat(TFixed v) { return static_cast<float>(v) * (1.0f / 65536.0f); }

}  // namespace orv
