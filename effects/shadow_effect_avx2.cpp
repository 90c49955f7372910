// The drop shadow's 256-bit loops, compiled for processors that have them and chosen at
// run time.
#include "effects/shadow_effect_lanes.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

namespace orv::shadow_detail {

// The kernels are included inside these markers and inside wide, so their code is compiled for the
// wider instructions under names of its own.
ORV_WIDE_TARGET_BEGIN
namespace wide {
#include "effects/shadow_kernels.inc"

void ShadowRows(const TShadowSource& src, int64_t begin, int segment, int w, const int* aheads, bool exact, float* ring,
                uint16_t* out) {
  const SSource s{src.Pixels, src.Count, src.Shift, src.Scale, src.Table};
  // The floats are handed on as 256-bit vectors, which is why ring must be 32-byte aligned: for w
  // = 10, 4 x 10 x 64 = 2560 floats make 320 vectors.
  SShadowRows(s, begin, segment, w, aheads, exact, reinterpret_cast<SV8f*>(ring), out);
}
void ShadowColumn(const uint16_t* in, TColor32* pixels, int width, int height, int x0, int count, int w,
                  const int* aheads, bool exact, TColor32 colour, float* ring) {
  SShadowColumn(in, pixels, width, height, x0, count, w, aheads, exact, colour, reinterpret_cast<SV8f*>(ring));
}
}  // namespace wide
ORV_WIDE_TARGET_END

void ShadowRowsWide(const TShadowSource& src, int64_t begin, int segment, int w, const int* aheads, bool exact,
                    float* ring, uint16_t* out) {
  // Nothing here tests the processor, so the caller must have done so before entering wide.
  wide::ShadowRows(src, begin, segment, w, aheads, exact, ring, out);
}
void ShadowColumnWide(const uint16_t* in, TColor32* pixels, int width, int height, int x0, int count, int w,
                      const int* aheads, bool exact, TColor32 colour, float* ring) {
  wide::ShadowColumn(in, pixels, width, height, x0, count, w, aheads, exact, colour, ring);
}

}  // namespace orv::shadow_detail

#endif
