// Polygons as they come from stored shapes: any coordinates (huge, NaN, repeated),
// any widths and styles. Filling, outlining and dashing must stay inside the bitmap
// and finish in bounded time, and the filler's bins (with the outlines' twin edges left
// out) must give the bytes of its plain sweep.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/raster/polygon32ex.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/stroke.h"

namespace orv::fuzz {

void FuzzPolygon(const uint8_t* data, size_t size) {
  if (size < 8) return;
  const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
  const uint8_t flags = data[2];
  const float lineWidth = data[3] / 16.0f;
  const float style = static_cast<float>(data[4] % 4);
  const TColor32 color = WithAlpha(0x3366CC, data[5]);
  data += 8;
  size -= 8;

  // Float contours: 8 bytes a point; an all-ones X starts a new contour.
  TArrayOfArrayOfFloatPoint contours(1);
  TPolygon32Ex polygon;
  for (size_t i = 0; i + 8 <= size && i < 8 * 512; i += 8) {
    uint32_t bx, by;
    std::memcpy(&bx, data + i, 4);
    std::memcpy(&by, data + i + 4, 4);
    if (bx == 0xFFFFFFFFu) {
      contours.emplace_back();
      polygon.NewLine();
      continue;
    }
    float x, y;
    std::memcpy(&x, &bx, 4);
    std::memcpy(&y, &by, 4);
    contours.back().push_back({x, y});
    polygon.Add({static_cast<TFixed>(bx), static_cast<TFixed>(by)});
  }

  TBitmap32 bitmap(w, h);
  if (flags & 1) bitmap.SetClipRect({w / 4, h / 4, w - w / 4, h});
  bitmap.SetCombineMode(flags & 2 ? cmMerge : cmBlend);
  const TPolyFillMode mode = flags & 4 ? pfWinding : pfAlternate;
  FillPolyPolygon(bitmap, contours, color, mode);
  const TFloatRect area{-8, -8, float(w + 8), float(h + 8)};
  for (const auto& c : contours) {
    const auto pieces = BuildDashedLine(c, {lineWidth, lineWidth * 2}, flags & 8, 0, &area);
    TArrayOfArrayOfFloatPoint outline;
    for (const auto& piece : pieces) AppendPolylineOutline(outline, piece.data(), piece.size(), false, 1.5f);
    FillPolyPolygon(bitmap, outline, color, pfWinding);
  }
  FillPolyPolygon(bitmap, BuildPolyPolylineOutline(contours, flags & 16, lineWidth), color, pfWinding);
  polygon.SetFillMode(mode);
  auto draw = [&](TBitmap32& b) {
    polygon.Draw(b, color, color, lineWidth, flags & 32, flags & 64, true);
    polygon.DrawStyled(b, color, color, lineWidth, style, 1, true, flags & 64, true, flags & 128);
    return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
  };
  TBitmap32 plain;
  plain.Assign(bitmap);
  const std::vector<TColor32> binned = draw(bitmap);
  const TFastPathScope sweep(fpFillBins, false);
  if (draw(plain) != binned) std::abort();
}

}  // namespace orv::fuzz
