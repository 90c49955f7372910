// The image operations' 256-bit loops, compiled for processors that have them and
// chosen at run time.
#include "platform/imaging/image_ops_lanes.h"

#if defined(__x86_64__)

#include <cstdint>

namespace orv::image_ops_detail {

// Only the functions defined between the pragmas get the wider target, so no inline
// function of a header is compiled for it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace wide {
#include "platform/imaging/filter_kernels.inc"

void FilterRow(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half) {
  FFilterRow(rows, out, w, k, den, half);
}
}  // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

void FilterRowWide(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half) {
  wide::FilterRow(rows, out, w, k, den, half);
}

}  // namespace orv::image_ops_detail

#endif
