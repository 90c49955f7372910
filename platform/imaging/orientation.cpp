#include "platform/imaging/orientation.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/iptc.h"
#include "platform/rtl/exception.h"

namespace orv {

namespace {

constexpr int32_t TileSize = 128;

// The source pixel of destination pixel (xd, yd) of a quarter turn of a w x h picture:
// clockwise the top-left pixel goes to the top-right corner, anticlockwise the top-right
// one to the top-left corner.
template <bool Clockwise>
int64_t TurnSource(int32_t xd, int32_t yd, int32_t w, int32_t h) {
  return Clockwise ? int64_t(h - 1 - xd) * w + yd : int64_t(xd) * w + (w - 1 - yd);
}

template <bool Clockwise>
void TurnPlain(const TColor32* src, int32_t w, int32_t h, TColor32* dst, int32_t x0, int32_t x1, int32_t y0,
               int32_t y1) {
  for (int32_t yd = y0; yd < y1; ++yd) {
    TColor32* d = dst + int64_t(yd) * h;
    for (int32_t xd = x0; xd < x1; ++xd) d[xd] = src[TurnSource<Clockwise>(xd, yd, w, h)];
  }
}

#if defined(__SSE2__)
// Blocks of 4 x 4 pixels turned in registers: four pixels of four source rows
// transposed, then stored in the order the turn puts them. The destination's
// [x0, x1) x [y0, y1) is whole blocks.
template <bool Clockwise>
void TurnBlocksSse2(const TColor32* src, int32_t w, int32_t h, TColor32* dst, int32_t x0, int32_t x1, int32_t y0,
                    int32_t y1) {
  for (int32_t yd = y0; yd + 4 <= y1; yd += 4)
    for (int32_t xd = x0; xd + 4 <= x1; xd += 4) {
      // Register k: source row h - 1 - (xd + k) from column yd (clockwise), or row
      // xd + k from column w - 4 - yd.
      __m128i r[4];
      for (int k = 0; k < 4; ++k) {
        const TColor32* row =
            Clockwise ? src + int64_t(h - 1 - (xd + k)) * w + yd : src + int64_t(xd + k) * w + (w - 4 - yd);
        r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
      }
      const __m128i a = _mm_unpacklo_epi32(r[0], r[1]), b = _mm_unpacklo_epi32(r[2], r[3]);
      const __m128i c = _mm_unpackhi_epi32(r[0], r[1]), d = _mm_unpackhi_epi32(r[2], r[3]);
      // Column j of the four rows: destination row yd + j (clockwise) or yd + 3 - j.
      const __m128i t[4] = {_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b), _mm_unpacklo_epi64(c, d),
                            _mm_unpackhi_epi64(c, d)};
      for (int j = 0; j < 4; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + int64_t(yd + (Clockwise ? j : 3 - j)) * h + xd), t[j]);
    }
}
#endif

// Tiles of the destination keep both sides in cache. The picture takes the turned
// memory, so no second copy is made. A loaded photo keeps a mapping of its own; any
// other picture is turned into a block of the scratch arena, which an earlier turn or
// pass has faulted in (fresh pages of a large picture cost as much as the turn).
template <bool Clockwise>
void QuarterTurn(TBitmap32& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w == 0 || h == 0) return;
  TBitmap32 turned;
  if (bitmap.IsMemoryMapped()) {
    turned.SetMemoryMapped(true);
    turned.SetSize(h, w);
  } else {
    turned.SetSizeScratch(h, w);
  }
  const TColor32* src = bitmap.Bits();
  TColor32* dst = turned.Bits();
#if defined(__SSE2__)
  const bool vector = FastPathOn(fpVectorLoops);
#else
  const bool vector = false;
#endif
  const int32_t bands = (w + TileSize - 1) / TileSize;  // bands of destination rows
  ForRows(bands, bitmap.PixelCount(), [&](int32_t band) {
    const int32_t y0 = band * TileSize, y1 = std::min(w, y0 + TileSize);
    for (int32_t x0 = 0; x0 < h; x0 += TileSize) {
      const int32_t x1 = std::min(h, x0 + TileSize);
      if (!vector) {
        TurnPlain<Clockwise>(src, w, h, dst, x0, x1, y0, y1);
        continue;
      }
#if defined(__SSE2__)
      // Whole blocks, then the columns and rows the picture's edges leave over.
      const int32_t xb = x0 + (x1 - x0) / 4 * 4, yb = y0 + (y1 - y0) / 4 * 4;
      TurnBlocksSse2<Clockwise>(src, w, h, dst, x0, xb, y0, yb);
      TurnPlain<Clockwise>(src, w, h, dst, xb, x1, y0, yb);
      TurnPlain<Clockwise>(src, w, h, dst, x0, x1, yb, y1);
#endif
    }
  });
  bitmap.SwapPixels(turned);
}

void MirrorRows(TBitmap32& bitmap) {
  ForRows(bitmap.Height(), bitmap.PixelCount(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    std::reverse(p, p + bitmap.Width());
  });
}

void SwapRows(TBitmap32& bitmap) {
  const int32_t h = bitmap.Height();
  ForRows(h / 2, bitmap.PixelCount() / 2, [&](int32_t y) {
    std::swap_ranges(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width(), bitmap.ScanLine(h - 1 - y));
  });
}

}  // namespace

int ExifOrientationOf(const uint8_t* data, size_t size) {
  try {
    return ReadExifOrientation(data, size);
  } catch (const EImageError&) {
    return 1;
  }
}

void OrientBitmap(TBitmap32& bitmap, int orientation) {
  if (orientation < 2 || orientation > 8) return;
  bitmap.BeginUpdate();
  switch (orientation) {
    case 2: MirrorRows(bitmap); break;
    case 3: MirrorRows(bitmap); SwapRows(bitmap); break;
    case 4: SwapRows(bitmap); break;
    case 5: QuarterTurn<true>(bitmap); MirrorRows(bitmap); break;   // transpose
    case 6: QuarterTurn<true>(bitmap); break;
    case 7: QuarterTurn<false>(bitmap); MirrorRows(bitmap); break;  // transverse
    case 8: QuarterTurn<false>(bitmap); break;
    default: break;
  }
  bitmap.EndUpdate();
  bitmap.Changed();
}

}  // namespace orv
