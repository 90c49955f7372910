#include "platform/imaging/sharpen.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/band_rows.h"
#include "platform/imaging/sharpen_lanes.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orv {

namespace sharpen_detail {
#if defined(__x86_64__)
namespace baseline {
#define SHV __m128i
#define SH(op) _mm_##op
#define SHSI(op) _mm_##op##_si128
#include "platform/imaging/sharpen_kernels.inc"
#undef SHV
#undef SH
#undef SHSI
}  // namespace baseline

int SharpenRowBase(const TColor32* const* rows, TColor32* out, int w, bool eight, int32_t intensity, bool clear) {
  return baseline::ShSharpenRow(rows, out, w, eight, intensity, clear);
}

bool PadRowFindingClearBase(const TColor32* src, TColor32* dst, int w) { return baseline::ShPadRow(src, dst, w); }
#endif
}  // namespace sharpen_detail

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

// The pixel row[x] sharpened, its neighbours in the columns xl and xr of the rows above
// and below; a clear pixel stays as it is.
inline TColor32 SharpenPixel(const TColor32* above, const TColor32* row, const TColor32* below, int32_t xl, int32_t x,
                             int32_t xr, bool eight, int32_t i, int32_t centreWeight) {
  const TColor32 c = row[x];
  if ((c >> 24) == 0) return c;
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
  return (c & 0xFF000000u) | (Channel(r * centreWeight - i * sr) << 16) | (Channel(g * centreWeight - i * sg) << 8) |
         Channel(b * centreWeight - i * sb);
}

}  // namespace

void Sharpen(TBitmap32& bitmap, int32_t neighbourhood, int32_t intensity) {
  const int32_t i = std::clamp(intensity, 0, 1000);
  if (i == 0 || bitmap.Empty()) return;
  const bool eight = neighbourhood != 4;
  const int32_t n = eight ? 8 : 4;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const int32_t centreWeight = 100 + n * i;

  if (FastPathOn(fpVectorLoops)) {
    // In bands without a copy of the picture, each row marked when it holds a clear
    // pixel; the pixels a step does not reach by the end of a row go through the plain
    // pixel.
#if defined(__x86_64__)
    const bool wide = WideVectorsOn();
    auto lanes = wide ? sharpen_detail::SharpenRowWide : sharpen_detail::SharpenRowBase;
    auto pad = wide ? sharpen_detail::PadRowFindingClearWide : sharpen_detail::PadRowFindingClearBase;
#else
    auto pad = PadRow;
#endif
    PassInBands(
        bitmap, [&](const TColor32* src, TColor32* dst) { return pad(src, dst, w); },
        [&](const TBandRows& r, TColor32* out, int32_t) {
          int32_t x = 0;
#if defined(__x86_64__)
          x = lanes(r.Rows, out, w, eight, i, r.Mark[0] || r.Mark[1] || r.Mark[2]);
#endif
          for (; x < w; ++x) out[x] = SharpenPixel(r.Rows[0], r.Rows[1], r.Rows[2], x, x + 1, x + 2, eight, i, centreWeight);
        });
    return;
  }

  const std::vector<TColor32> src(bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount());
  ParallelRows(0, h, [&](int32_t y) {
    const TColor32* above = src.data() + int64_t(std::max(y - 1, 0)) * w;
    const TColor32* row = src.data() + int64_t(y) * w;
    const TColor32* below = src.data() + int64_t(std::min(y + 1, h - 1)) * w;
    TColor32* out = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      out[x] = SharpenPixel(above, row, below, x > 0 ? x - 1 : 0, x, x + 1 < w ? x + 1 : w - 1, eight, i, centreWeight);
  });
  bitmap.Changed();
}

}  // namespace orv
