// What the drop shadow shares with its 256-bit loops, which live in a unit of their own
// so that only they are compiled for the wider instructions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv::shadow_detail {

// The blur's source: the picture's pixels, their count, the move through the memory, the
// opacity's scale (256 x opacity, the values at most 65280) and the values by alpha.
struct TShadowSource {
  const TColor32* Pixels;
  int64_t Count, Shift;
  double Scale;
  const uint16_t* Table;
};

#if defined(__x86_64__)
// The row pass of one job and the column pass of one strip in 256-bit lanes
// (shadow_kernels.inc); ring: 4 x w x 64 floats for the rows, 4 x w x 128 for a strip,
// 32-byte aligned.
void ShadowRowsWide(const TShadowSource& src, int64_t begin, int segment, int w, const int* aheads, bool exact,
                    float* ring, uint16_t* out);
void ShadowColumnWide(const uint16_t* in, TColor32* pixels, int width, int height, int x0, int count, int w,
                      const int* aheads, bool exact, TColor32 colour, float* ring);
#endif

}  // namespace orv::shadow_detail
