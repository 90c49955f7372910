// What the sharpen shares with its vector loops (sharpen_kernels.inc), the 256-bit ones
// in a unit of their own so that only they are compiled for the wider instructions.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv::sharpen_detail {

// The accumulator of a channel is v x 100 + i x (N v - S), v the channel, S its sum
// over the N neighbours, i the intensity: at most 255 x 100 + 1000 x 8 x 255 and at
// least -1000 x 8 x 255, so it needs 32-bit lanes. The result, min(255, (acc + 50) /
// 100) for acc above 0 and 0 otherwise, is taken from t = acc + 50 held to 0 .. 25599,
// which 16-bit lanes hold: t / 100 = ((t x Reciprocal) >> 16) >> Shift, the reciprocal
// 2^22 / 100 rounded up, exact for every such t.
constexpr uint16_t Reciprocal = 41944;
constexpr int Shift = 6;
constexpr int32_t TopHeld = 25599;

constexpr bool ReciprocalIsExact() {
  for (uint32_t t = 0; t <= uint32_t(TopHeld); ++t)
    if ((((t * Reciprocal) >> 16) >> Shift) != t / 100) return false;
  return true;
}
static_assert(ReciprocalIsExact(), "the lanes' division by 100 must be exact over 0 .. 25599");

#if defined(__x86_64__)
// The sharpened row from the three padded rows (pixel x at rows[j][x + 1]) for the pixels
// 0 .. n - 1, n the largest multiple of the step not above w; returns n. eight: all
// eight neighbours, else the four direct ones; clear: some pixel of the three rows has
// alpha 0 (only then are neighbours swapped for the centre and clear centres kept).
int SharpenRowBase(const TColor32* const* rows, TColor32* out, int w, bool eight, int32_t intensity, bool clear);
int SharpenRowWide(const TColor32* const* rows, TColor32* out, int w, bool eight, int32_t intensity, bool clear);
// Pads a row as PadRow (band_rows.h) does and tells whether any of its pixels has alpha 0.
bool PadRowFindingClearBase(const TColor32* src, TColor32* dst, int w);
bool PadRowFindingClearWide(const TColor32* src, TColor32* dst, int w);
#endif

}  // namespace orv::sharpen_detail
