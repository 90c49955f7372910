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

// The part that both cover. Where they do not meet, Right stops at Left and Bottom at
// Top: an empty rectangle at the inner edges, never an inverted one, so that the result
// serves as a clip as it stands. Comparisons only, so no edge, however far out, overflows.
inline TRect IntersectOf(const TRect& a, const TRect& b) {
  const int32_t l = std::max(a.Left, b.Left), t = std::max(a.Top, b.Top);
  return {l, t, std::max(std::min(a.Right, b.Right), l), std::max(std::min(a.Bottom, b.Bottom), t)};
}
inline TFloatRect IntersectOf(const TFloatRect& a, const TFloatRect& b) {
  const float l = std::max(a.Left, b.Left), t = std::max(a.Top, b.Top);
  return {l, t, std::max(std::min(a.Right, b.Right), l), std::max(std::min(a.Bottom, b.Bottom), t)};
}

// True when the two share area: each one's span starts before the other's ends, on both
// axes, so touching edges do not count. A side of no width still counts where it runs
// through the inside of the other, as the extent of a straight line does; a NaN edge
// never overlaps.
inline bool Overlaps(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
inline bool Overlaps(const TFloatRect& a, const TFloatRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// True when the overlap, edges included, is no inverted rectangle: rectangles that only
// touch along an edge or at a corner count, as does an empty one lying on the other.
inline bool OverlapsOrTouches(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) <= std::min(a.Right, b.Right) && std::max(a.Top, b.Top) <= std::min(a.Bottom, b.Bottom);
}
inline bool OverlapsOrTouches(const TFloatRect& a, const TFloatRect& b) {
  return std::max(a.Left, b.Left) <= std::min(a.Right, b.Right) && std::max(a.Top, b.Top) <= std::min(a.Bottom, b.Bottom);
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
