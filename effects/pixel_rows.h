// The per-pixel pass every colour effect runs: the rows of a rectangle split over the
// row workers, each visible pixel (alpha above 0) handed to the effect's function,
// which sees a copy of the effect's parameters and may change the colour only. The
// plain loop over the same pixels, run while fpEffectRows is held off, is the
// reference the split pass is tested against. Passes with loops of their own over a
// row (the lookup tables) take the rows whole.
#pragma once

#include <algorithm>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"

namespace orv {

// fn(TColor32* p, int32_t count) gets each row of the rectangle whole (limited to the
// bitmap) and must keep what ForEachVisiblePixel keeps: alpha, and the pixels of alpha
// 0 as they are. Split over the workers unless fpEffectRows is off.
template <class F>
void ForEachPixelRow(TBitmap32& bitmap, const TRect& rect, const F& fn) {
  const int32_t left = std::max(rect.Left, 0), right = std::min(rect.Right, bitmap.Width());
  const int32_t top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap.Height());
  if (left >= right || top >= bottom) return;
  auto row = [&](int32_t y) { fn(bitmap.ScanLine(y) + left, right - left); };
  bitmap.BeginUpdate();
  if (!FastPathOn(fpEffectRows)) {
    for (int32_t y = top; y < bottom; ++y) row(y);
  } else {
    ParallelRows(top, bottom, row);
  }
  bitmap.EndUpdate();
}

// fn(TColor32 c) -> TColor32 gets visible pixels only; the alpha of what it returns is
// replaced by the pixel's own.
template <class F>
void ForEachVisiblePixel(TBitmap32& bitmap, const TRect& rect, const F& fn) {
  ForEachPixelRow(bitmap, rect, [&](TColor32* p, int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
      const TColor32 c = p[x];
      if (c > 0x00FFFFFFu) p[x] = (fn(c) & 0x00FFFFFFu) | (c & 0xFF000000u);
    }
  });
}

}  // namespace orv
