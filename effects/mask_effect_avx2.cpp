// The masks' 256-bit loops, compiled for processors that have them and chosen at run
// time.
#include "effects/mask_effect_lanes.h"

#if defined(__x86_64__)

namespace orv::mask_detail {

// Only the functions defined between the pragmas get the wider target, so no inline
// function of a header is compiled for it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace wide {
#include "effects/feather_kernels.inc"

void FeatherRow(int32_t* sum, const int32_t* add, const int32_t* sub, uint8_t* out, int count, int32_t window) {
  XFeatherRow(sum, add, sub, out, count, window);
}
}  // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

void FeatherRowWide(int32_t* sum, const int32_t* add, const int32_t* sub, uint8_t* out, int count, int32_t window) {
  wide::FeatherRow(sum, add, sub, out, count, window);
}

}  // namespace orv::mask_detail

#endif
