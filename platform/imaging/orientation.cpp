#include "platform/imaging/orientation.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/row_workers.h"
#include "platform/imaging/iptc.h"
#include "platform/rtl/exception.h"

namespace orv {

namespace {

constexpr int32_t TileSize = 32;

// out(x', y') = in(map(x', y')) for a turn that exchanges the sides; tiles keep both
// the rows read and the rows written in cache.
template <class Map>
void QuarterTurn(TBitmap32& bitmap, Map map) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w == 0 || h == 0) return;
  TBitmap32 turned(h, w);
  const TBitmap32& src = bitmap;
  const int32_t bands = (w + TileSize - 1) / TileSize;  // bands of destination rows
  ForRows(bands, bitmap.PixelCount(), [&](int32_t band) {
    const int32_t y0 = band * TileSize, y1 = std::min(w, y0 + TileSize);
    for (int32_t x0 = 0; x0 < h; x0 += TileSize) {
      const int32_t x1 = std::min(h, x0 + TileSize);
      for (int32_t yd = y0; yd < y1; ++yd) {
        TColor32* d = turned.ScanLine(yd);
        for (int32_t xd = x0; xd < x1; ++xd) {
          const TPoint s = map(xd, yd, w, h);
          d[xd] = src.Pixel(s.X, s.Y);
        }
      }
    }
  });
  bitmap.BeginUpdate();
  bitmap.SetSize(turned.Width(), turned.Height());
  std::memcpy(bitmap.Bits(), turned.Bits(), size_t(turned.PixelCount()) * sizeof(TColor32));
  bitmap.EndUpdate();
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

// The top-left pixel goes to the top-right corner.
void TurnClockwise(TBitmap32& bitmap) {
  QuarterTurn(bitmap, [](int32_t xd, int32_t yd, int32_t, int32_t h) { return TPoint{yd, h - 1 - xd}; });
}

// The top-right pixel goes to the top-left corner.
void TurnAnticlockwise(TBitmap32& bitmap) {
  QuarterTurn(bitmap, [](int32_t xd, int32_t yd, int32_t w, int32_t) { return TPoint{w - 1 - yd, xd}; });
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
    case 5: TurnClockwise(bitmap); MirrorRows(bitmap); break;      // transpose
    case 6: TurnClockwise(bitmap); break;
    case 7: TurnAnticlockwise(bitmap); MirrorRows(bitmap); break;  // transverse
    case 8: TurnAnticlockwise(bitmap); break;
    default: break;
  }
  bitmap.EndUpdate();
  bitmap.Changed();
}

}  // namespace orv
