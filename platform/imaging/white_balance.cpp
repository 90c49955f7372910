#include "platform/imaging/white_balance.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/channel_tables.h"
#include "platform/gfx/row_workers.h"

namespace orv {

namespace {

// A gain as the quotient of two whole numbers, so that a value landing on a half
// (100 x 255 / 200) rounds as the exact quotient does, not as its nearest double.
struct TGain {
  double Num = 1, Den = 1;
};
using TGains = std::array<TGain, 3>;

TGains ReferenceGains(uint8_t r, uint8_t g, uint8_t b) {
  auto gain = [](uint8_t v) { return TGain{255, double(std::max<int>(v, 1))}; };
  return {gain(r), gain(g), gain(b)};
}

TGains GreyWorld(const TBitmap32& bitmap) {
  uint64_t sum[3] = {0, 0, 0};
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      if ((p[x] >> 24) == 0) continue;
      sum[0] += (p[x] >> 16) & 0xFF, sum[1] += (p[x] >> 8) & 0xFF, sum[2] += p[x] & 0xFF;
    }
  }
  TGains gains;
  const double total = double(sum[0] + sum[1] + sum[2]);
  for (size_t c = 0; c < 3; ++c)
    if (sum[c] != 0) gains[c] = {total, 3.0 * double(sum[c])};
  return gains;
}

std::array<double, 3> AsFactors(const TGains& gains) {
  return {gains[0].Num / gains[0].Den, gains[1].Num / gains[1].Den, gains[2].Num / gains[2].Den};
}

void ApplyGains(TBitmap32& bitmap, const TGains& gains) {
  // One table per channel (red, green, blue): the pass is a lookup per byte.
  std::array<std::array<uint8_t, 256>, 3> lut;
  for (size_t c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) {
      // v x Num is a whole number below 2^53, so the quotient's rounding is exact.
      const double q = std::nearbyint(double(v) * gains[c].Num / gains[c].Den);
      lut[c][size_t(v)] = static_cast<uint8_t>(std::clamp(q, 0.0, 255.0));
    }
  const TChannelTables tables(lut[0], lut[1], lut[2]);
  const int32_t w = bitmap.Width();
  ParallelRows(0, bitmap.Height(), [&](int32_t y) { tables.ApplyToRow(bitmap.ScanLine(y), w); });
  bitmap.Changed();
}

}  // namespace

std::array<double, 3> ReferenceWhiteGains(uint8_t r, uint8_t g, uint8_t b) { return AsFactors(ReferenceGains(r, g, b)); }

std::array<double, 3> GreyWorldGains(const TBitmap32& bitmap) { return AsFactors(GreyWorld(bitmap)); }

void WhiteBalanceToColor(TBitmap32& bitmap, uint8_t r, uint8_t g, uint8_t b) {
  ApplyGains(bitmap, ReferenceGains(r, g, b));
}

void AutoWhiteBalance(TBitmap32& bitmap) { ApplyGains(bitmap, GreyWorld(bitmap)); }

}  // namespace orv
