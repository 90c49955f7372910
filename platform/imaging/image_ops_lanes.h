// What the image operations share with their 256-bit loops, which live in a unit of
// their own so that only they are compiled for the wider instructions.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv::image_ops_detail {

// A 3 x 3 kernel laid out for the 16-bit lanes (filter16_kernels.inc): its non-zero
// terms, the positive ones first, each with its row (0 above, 1 at, 2 below), its
// column in the padded row (0 left, 1 at, 2 right) and its weight's magnitude; the
// rounding half; and the division as ((t >> PreShift) mulhi Magic, if Multiply) >>
// PostShift, which MakeFilter16 has checked against the division for every t the lanes
// can hold.
struct TFilter16 {
  int32_t Count = 0, Positive = 0;
  int32_t Row[9] = {}, Column[9] = {};
  uint16_t Weight[9] = {};
  uint16_t Half = 0, Magic = 0;
  int32_t PreShift = 0, PostShift = 0;
  bool Multiply = false;
};

// Lays a kernel (its divisor's sign taken in, den above 0) out for the 16-bit lanes;
// false where its sums or its division do not fit them.
bool MakeFilter16(const int32_t* k, int32_t den, TFilter16& f);

#if defined(__x86_64__)
// The 3 x 3 filter's row in SSE2 16-bit lanes; returns how many pixels from the start
// it filtered (the rest, fewer than a step, are for the plain loop).
int Filter16RowBase(const TColor32* const* rows, TColor32* out, int w, const TFilter16& f);
// The 3 x 3 filter's row in 256-bit lanes (filter_kernels.inc): rows are the three
// padded rows, k the kernel with the divisor's sign taken in.
void FilterRowWide(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half);
// The same in AVX2 lanes.
int Filter16RowWide(const TColor32* const* rows, TColor32* out, int w, const TFilter16& f);
#endif

}  // namespace orv::image_ops_detail
