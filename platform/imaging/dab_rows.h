// The paint brush's rows at a normal blend, a run of pixels at a time: one colour mixed
// into each pixel by its weight, Mix(c, t, w) = (c (255 - w) + t w + 127) / 255 on red,
// green and blue, and on alpha toward 255 when alpha editing is on. Vector loops of
// four (SSE2) or eight (AVX2, chosen at run time) pixels a step in 16-bit lanes, beside
// the plain loops they are held to byte for byte; fpVectorLoops off runs the plain
// loops, fpWideVectors off keeps the vector loops to four pixels a step.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv {

struct TDabRows {
  // Each dab over the last: row[k] mixed toward color by weights[k] (0 leaves it).
  void (*Paint)(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);
  // Paint only once: where weights[k] is above most[k], the largest weight the pixel
  // has had in the stroke, most[k] takes it and row[k] becomes base[k] (the pixel as
  // the stroke began) mixed toward color by it; elsewhere both stay.
  void (*PaintOnce)(TColor32* row, const TColor32* base, uint8_t* most, const uint8_t* weights, int32_t count,
                    TColor32 color, bool alpha);
};

// The loops the switches choose at the moment of the call; a dab takes them once.
TDabRows DabRows();

namespace dab_detail {
void PaintRowPlain(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);
void PaintOnceRowPlain(TColor32* row, const TColor32* base, uint8_t* most, const uint8_t* weights, int32_t count,
                       TColor32 color, bool alpha);
#if defined(__x86_64__)
void PaintRowSse2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);
void PaintOnceRowSse2(TColor32* row, const TColor32* base, uint8_t* most, const uint8_t* weights, int32_t count,
                      TColor32 color, bool alpha);
// dab_rows_avx2.cpp, for processors that have it.
void PaintRowAvx2(TColor32* row, const uint8_t* weights, int32_t count, TColor32 color, bool alpha);
void PaintOnceRowAvx2(TColor32* row, const TColor32* base, uint8_t* most, const uint8_t* weights, int32_t count,
                      TColor32 color, bool alpha);
#endif
}  // namespace dab_detail

}  // namespace orv
