// A 3 x 3 pass written in place without a copy of the picture: the rows go to the row
// workers in bands, and each band first keeps the rows its neighbours still need (its
// first and its last) before any band writes; within a band a row is copied, padded at
// both ends, before it is written, so the row below reads it as it was.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/scratch_arena.h"

namespace orv {

// The rows above, at and below the one being written, each padded by its edge pixels
// (pixel x at [x + 1], w + 2 pixels); the top and the bottom row repeat themselves
// above and below. Mark is what the pass's pad said of each row.
struct TBandRows {
  const TColor32* Rows[3];
  bool Mark[3];
};

// Copies w pixels padded by their edge pixels; the pass's own pad may also tell
// something of the row (the sharpen: whether any pixel is clear), which travels with it.
inline bool PadRow(const TColor32* src, TColor32* dst, int32_t w) {
  dst[0] = src[0];
  std::copy(src, src + w, dst + 1);
  dst[w + 1] = src[w - 1];
  return false;
}

// pad(src, dst) -> bool copies a row padded as PadRow does; row(rows, out, y) writes row y.
template <class Pad, class Row>
void PassInBands(TBitmap32& bitmap, const Pad& pad, const Row& row) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w == 0 || h == 0) return;
  constexpr int32_t Band = 32;
  const int32_t bands = (h + Band - 1) / Band;
  const size_t padded = size_t(w) + 2;
  // The first and the last row of each band as they were.
  const TScratch<TColor32> edges(size_t(bands) * 2 * padded);
  std::vector<uint8_t> edgeMarks(size_t(bands) * 2);
  auto edge = [&](size_t k) { return edges.Data() + k * padded; };
  ParallelRows(0, bands, [&](int32_t b) {
    const int32_t y0 = b * Band, y1 = std::min(h, y0 + Band);
    edgeMarks[size_t(b) * 2] = pad(bitmap.ScanLine(y0), edge(size_t(b) * 2));
    edgeMarks[size_t(b) * 2 + 1] = pad(bitmap.ScanLine(y1 - 1), edge(size_t(b) * 2 + 1));
  });
  ParallelRows(0, bands, [&](int32_t b) {
    const int32_t y0 = b * Band, y1 = std::min(h, y0 + Band);
    thread_local std::vector<TColor32> ring;
    ring.resize(3 * padded);
    TColor32* slot[3] = {ring.data(), ring.data() + padded, ring.data() + 2 * padded};
    // Above the band: the last row of the one before, or the top row repeated.
    const size_t above = b > 0 ? size_t(b - 1) * 2 + 1 : size_t(b) * 2;
    TBandRows r{{edge(above), edge(size_t(b) * 2), nullptr}, {bool(edgeMarks[above]), bool(edgeMarks[size_t(b) * 2]), false}};
    for (int32_t y = y0; y < y1; ++y) {
      if (y + 1 >= h) {  // the bottom row repeated
        r.Rows[2] = r.Rows[1], r.Mark[2] = r.Mark[1];
      } else if (y + 1 == y1) {
        r.Rows[2] = edge(size_t(b + 1) * 2), r.Mark[2] = edgeMarks[size_t(b + 1) * 2];
      } else {
        TColor32* next = slot[(y - y0) % 3];
        r.Mark[2] = pad(bitmap.ScanLine(y + 1), next);
        r.Rows[2] = next;
      }
      row(r, bitmap.ScanLine(y), y);
      r.Rows[0] = r.Rows[1], r.Mark[0] = r.Mark[1];
      r.Rows[1] = r.Rows[2], r.Mark[1] = r.Mark[2];
    }
  });
  bitmap.Changed();
}

}  // namespace orv
