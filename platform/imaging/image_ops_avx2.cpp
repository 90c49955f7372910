// The image operations' 256-bit loops, compiled for processors that have them and
// chosen at run time.
#include "platform/imaging/image_ops_lanes.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

namespace orv::image_ops_detail {

ORV_WIDE_TARGET_BEGIN
namespace wide {
#include "platform/imaging/filter_kernels.inc"

void FilterRow(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half) {
  FFilterRow(rows, out, w, k, den, half);
}

// F16(add_epi16) becomes _mm256_add_epi16 and F16SI(or) becomes _mm256_or_si256, so the included
// text is spelled out for 256-bit registers. The three names are dropped right after it.
#define F16V __m256i
#define F16(op) _mm256_##op
#define F16SI(op) _mm256_##op##_si256
#include "platform/imaging/filter16_kernels.inc"
#undef F16V
#undef F16
#undef F16SI

int Filter16Row(const TColor32* const* rows, TColor32* out, int w, const TFilter16& f) {
  return F16FilterRow(rows, out, w, f);
}
}  // namespace wide
ORV_WIDE_TARGET_END

void FilterRowWide(const TColor32* const* rows, TColor32* out, int w, const float* k, float den, float half) {
  // Neither entry point tests the processor, so the caller must have done so before the call;
  // without these instructions the loop would stop the program.
  wide::FilterRow(rows, out, w, k, den, half);
}

int Filter16RowWide(const TColor32* const* rows, TColor32* out, int w, const TFilter16& f) {
  return wide::Filter16Row(rows, out, w, f);
}

}  // namespace orv::image_ops_detail

#endif
