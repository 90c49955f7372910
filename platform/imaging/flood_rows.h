// The flood's scans along a row, the inner loops of the wand and the fill: a pixel is
// open when it is not visited yet (its byte 0) and within the tolerance level of the
// seed colour (WithinTolerance). Vector loops of four (SSE2) or eight (AVX2, chosen at
// run time) pixels a step, beside the plain loops they are held to; fpVectorLoops off
// runs the plain loops, fpWideVectors off keeps the vector loops to four pixels a step.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv {

struct TFloodRows {
  // The first k in [from, end) whose openness is open; end when there is none.
  int32_t (*Find)(const TColor32* row, const uint8_t* visited, int32_t from, int32_t end, TColor32 seed, int level,
                  bool open);
  // The left end of the open run that ends just before from, no further left than stop
  // (from itself when the pixel before it is closed).
  int32_t (*RunStart)(const TColor32* row, const uint8_t* visited, int32_t from, int32_t stop, TColor32 seed,
                      int level);
};

// The loops the switches choose at the moment of the call; a flood takes them once.
// Levels outside 0 .. 255, which no tolerance gives, take the plain loops.
TFloodRows FloodRows(int level);

namespace flood_detail {
int32_t FindPlain(const TColor32* row, const uint8_t* visited, int32_t from, int32_t end, TColor32 seed, int level,
                  bool open);
int32_t RunStartPlain(const TColor32* row, const uint8_t* visited, int32_t from, int32_t stop, TColor32 seed, int level);
#if defined(__x86_64__)
int32_t FindSse2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t end, TColor32 seed, int level,
                 bool open);
int32_t RunStartSse2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t stop, TColor32 seed, int level);
// flood_rows_avx2.cpp, for processors that have it.
int32_t FindAvx2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t end, TColor32 seed, int level,
                 bool open);
int32_t RunStartAvx2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t stop, TColor32 seed, int level);
#endif
}  // namespace flood_detail

}  // namespace orv
