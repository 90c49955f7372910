// The masks' 256-bit loops, compiled for processors that have them and chosen at run
// time.
#include "effects/mask_effect_lanes.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

namespace orv::mask_detail {

ORV_WIDE_TARGET_BEGIN
namespace wide {
#include "effects/feather_kernels.inc"

void FeatherRow(int32_t* sum, const int32_t* add, const int32_t* sub, uint8_t* out, int count, int32_t window) {
  XFeatherRow(sum, add, sub, out, count, window);
}
}  // namespace wide
ORV_WIDE_TARGET_END

void FeatherRowWide(int32_t* sum, const int32_t* add, const int32_t* sub, uint8_t* out, int count, int32_t window) {
  wide::FeatherRow(sum, add, sub, out, count, window);
}

}  // namespace orv::mask_detail

#endif
