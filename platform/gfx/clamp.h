// Integer clamps for pixel arithmetic: a channel sum held to a byte, a value rounded
// from floating point into a range that may come from a file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orv {

constexpr int32_t Clamp(int32_t value, int32_t min, int32_t max) {
  return value < min ? min : value > max ? max : value;
}
constexpr int32_t ClampByte(int32_t value) { return Clamp(value, 0, 255); }
constexpr uint8_t ClampToByte(int32_t value) { return static_cast<uint8_t>(Clamp(value, 0, 255)); }

// value rounded to nearest (halves to even) and held to [min, max]; NaN gives min.
inline int32_t RoundClamp(int32_t min, int32_t max, double value) {
  if (std::isnan(value)) return min;
  const double v = std::nearbyint(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
  return Clamp(static_cast<int32_t>(v), min, max);
}

}  // namespace orv
