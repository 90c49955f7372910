// What the image operations share with their 256-bit loops, which live in a unit of
// their own so that only they are compiled for the wider instructions.
#pragma once

#include "platform/gfx/color32.h"

namespace orv::image_ops_detail {

#if defined(__x86_64__)
// The 3 x 3 filter's row in 256-bit lanes (filter_kernels.inc): rows are the three
// padded rows, k the kernel with the divisor's sign taken in.
void FilterRowWide(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half);
#endif

}  // namespace orv::image_ops_detail
