#include "platform/imaging/sharpen.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/row_workers.h"

namespace orv {
namespace {

inline uint32_t Channel(int32_t acc) {
  if (acc <= 0) return 0;
  const int32_t v = (acc + 50) / 100;
  return v > 255 ? 255u : uint32_t(v);
}

// 0x00RR00GG00BB spread into 16-bit lanes: $0000RRRR'GGGGBBBB.
inline uint64_t Spread(TColor32 p) {
  return (uint64_t(p & 0xFF0000) << 16) | (uint64_t(p & 0xFF00) << 8) | (p & 0xFF);
}

}  // namespace

void Sharpen(TBitmap32& bitmap, int32_t neighbourhood, int32_t intensity) {
  const int32_t i = std::clamp(intensity, 0, 1000);
  if (i == 0 || bitmap.Empty()) return;
  const bool eight = neighbourhood != 4;
  const int32_t n = eight ? 8 : 4;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const std::vector<TColor32> src(bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount());
  const int32_t centreWeight = 100 + n * i;

  ParallelRows(0, h, [&](int32_t y) {
    const TColor32* above = src.data() + int64_t(std::max(y - 1, 0)) * w;
    const TColor32* row = src.data() + int64_t(y) * w;
    const TColor32* below = src.data() + int64_t(std::min(y + 1, h - 1)) * w;
    TColor32* out = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 c = row[x];
      if ((c >> 24) == 0) continue;
      const int32_t xl = x > 0 ? x - 1 : 0, xr = x + 1 < w ? x + 1 : w - 1;
      // The three channels summed side by side in 16-bit lanes of one word: eight
      // neighbours reach 2040 at most.
      uint64_t sum = 0;
      auto add = [&](TColor32 p) {
        if ((p >> 24) == 0) p = c;
        sum += Spread(p);
      };
      add(row[xl]);
      add(row[xr]);
      add(above[x]);
      add(below[x]);
      if (eight) {
        add(above[xl]);
        add(above[xr]);
        add(below[xl]);
        add(below[xr]);
      }
      const int32_t sr = int32_t(sum >> 32) & 0xFFFF, sg = int32_t(sum >> 16) & 0xFFFF, sb = int32_t(sum) & 0xFFFF;
      const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      out[x] = (c & 0xFF000000u) | (Channel(r * centreWeight - i * sr) << 16) |
               (Channel(g * centreWeight - i * sg) << 8) | Channel(b * centreWeight - i * sb);
    }
  });
  bitmap.Changed();
}

}  // namespace orv
