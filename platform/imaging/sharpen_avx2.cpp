// The sharpen's 256-bit loop, compiled for processors that have it and chosen at run time.
#include "platform/imaging/sharpen_lanes.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::sharpen_detail {

ORV_WIDE_TARGET_BEGIN
namespace wide {
#define SHV __m256i
#define SH(op) _mm256_##op
#define SHSI(op) _mm256_##op##_si256
#include "platform/imaging/sharpen_kernels.inc"
#undef SHV
#undef SH
#undef SHSI
}  // namespace wide

int SharpenRowWide(const TColor32* const* rows, TColor32* out, int w, bool eight, int32_t intensity, bool clear) {
  return wide::ShSharpenRow(rows, out, w, eight, intensity, clear);
}

bool PadRowFindingClearWide(const TColor32* src, TColor32* dst, int w) { return wide::ShPadRow(src, dst, w); }
ORV_WIDE_TARGET_END

}  // namespace orv::sharpen_detail

#endif
