// What the masks share with their 256-bit loops, which live in a unit of their own so
// that only they are compiled for the wider instructions.
#pragma once

#include <cstdint>

namespace orv::mask_detail {

#if defined(__x86_64__)
// The feather's column pass over one row of a band in 256-bit lanes (feather_kernels.inc).
void FeatherRowWide(int32_t* sum, const int32_t* add, const int32_t* sub, uint8_t* out, int count, int32_t window);
#endif

}  // namespace orv::mask_detail
