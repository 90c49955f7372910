// The image operations' 256-bit loops, compiled for processors that have them and
// chosen at run time.
#include "platform/imaging/image_ops_lanes.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <cstdint>

namespace orv::image_ops_detail {

ORV_WIDE_TARGET_BEGIN
namespace wide {
#include "platform/imaging/filter_kernels.inc"

void FilterRow(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half) {
  FFilterRow(rows, out, w, k, den, half);
}
}  // namespace wide
ORV_WIDE_TARGET_END

void FilterRowWide(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half) {
  wide::FilterRow(rows, out, w, k, den, half);
}

}  // namespace orv::image_ops_detail

#endif
