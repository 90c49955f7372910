// The brush's common stroke, a run of pixels at a time: one colour mixed into each pixel
// by its weight, Mix(c, t, w) = (c (255 - w) + t w + 127) / 255 on red, green and blue,
// and on alpha toward 255 when alpha editing is on. Vector loops of four (SSE2) or eight
// (AVX2, chosen at run time) pixels a step in 16-bit lanes, beside the plain loop they
// are held to byte for byte; fpVectorLoops off runs the plain loop, fpWideVectors off
// keeps the vector loop to four pixels a step.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv {

// row[k] mixed toward color's R, G, B (and alpha toward 255 when alpha is true) by
// weights[k], k in 0 .. count - 1. A weight of 0 leaves the pixel as it is.
using TPaintRow = void (*)(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);

// The loop the switches choose at the moment of the call; a dab takes it once.
TPaintRow PaintRow();

namespace dab_detail {
void PaintRowPlain(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);
#if defined(__x86_64__)
void PaintRowSse2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);
// dab_rows_avx2.cpp, for processors that have it.
void PaintRowAvx2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);
#endif
}  // namespace dab_detail

}  // namespace orv
