// The six hatch patterns of a hatched brush, one period of 8 x 8 device pixels, laid
// from the device origin so that neighbouring fills line up. A window system's canvas
// and a played-back picture use the same patterns, so a hatch drawn by either looks
// the same.
#pragma once

#include <cstdint>

namespace orv {

// In the order the brush styles and the picture records number them.
enum class THatch : uint8_t { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };

constexpr int32_t kHatchPeriod = 8;

// True where the hatch's line covers the pixel (x, y) of the device; other pixels are
// the background (left alone in transparent mode, painted in opaque mode).
constexpr bool HatchCovers(THatch hatch, int64_t x, int64_t y) {
  const int64_t px = ((x % kHatchPeriod) + kHatchPeriod) % kHatchPeriod;
  const int64_t py = ((y % kHatchPeriod) + kHatchPeriod) % kHatchPeriod;
  const bool horizontal = py == kHatchPeriod - 1;
  const bool vertical = px == kHatchPeriod - 1;
  const bool forward = px == py;                       // top left to bottom right
  const bool backward = px + py == kHatchPeriod - 1;  // bottom left to top right
  switch (hatch) {
    case THatch::Horizontal: return horizontal;
    case THatch::Vertical: return vertical;
    case THatch::ForwardDiagonal: return forward;
    case THatch::BackwardDiagonal: return backward;
    case THatch::Cross: return horizontal || vertical;
    case THatch::DiagonalCross: return forward || backward;
  }
  return false;
}

}  // namespace orv
