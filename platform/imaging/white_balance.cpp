#include "platform/imaging/white_balance.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/row_workers.h"

namespace orv {

namespace {

void ApplyGains(TBitmap32& bitmap, const std::array<double, 3>& gains) {
  // One table per channel: the pass is a lookup per byte.
  std::array<std::array<uint8_t, 256>, 3> lut;
  for (size_t c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v)
      lut[c][size_t(v)] = static_cast<uint8_t>(std::clamp(std::nearbyint(v * gains[c]), 0.0, 255.0));
  const int32_t w = bitmap.Width();
  ParallelRows(0, bitmap.Height(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 c = p[x];
      if ((c >> 24) == 0) continue;
      p[x] = (c & 0xFF000000) | TColor32(lut[0][(c >> 16) & 0xFF]) << 16 | TColor32(lut[1][(c >> 8) & 0xFF]) << 8 |
             lut[2][c & 0xFF];
    }
  });
  bitmap.Changed();
}

}  // namespace

std::array<double, 3> ReferenceWhiteGains(uint8_t r, uint8_t g, uint8_t b) {
  auto gain = [](uint8_t v) { return 255.0 / std::max<int>(v, 1); };
  return {gain(r), gain(g), gain(b)};
}

std::array<double, 3> GreyWorldGains(const TBitmap32& bitmap) {
  uint64_t sum[3] = {0, 0, 0}, count = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      if ((p[x] >> 24) == 0) continue;
      sum[0] += (p[x] >> 16) & 0xFF, sum[1] += (p[x] >> 8) & 0xFF, sum[2] += p[x] & 0xFF;
      ++count;
    }
  }
  std::array<double, 3> gains{1, 1, 1};
  if (count == 0) return gains;
  const double mean = double(sum[0] + sum[1] + sum[2]) / 3.0;
  for (size_t c = 0; c < 3; ++c)
    if (sum[c] != 0) gains[c] = mean / double(sum[c]);
  return gains;
}

void WhiteBalanceToColor(TBitmap32& bitmap, uint8_t r, uint8_t g, uint8_t b) {
  ApplyGains(bitmap, ReferenceWhiteGains(r, g, b));
}

void AutoWhiteBalance(TBitmap32& bitmap) { ApplyGains(bitmap, GreyWorldGains(bitmap)); }

}  // namespace orv
