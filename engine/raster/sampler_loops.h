// The map sampler's inner loop at one sample a pixel (every neighbour inside the clip),
// shared with its vector loop in a unit of its own. The plain and SSE2 loops in
// samplers.cpp are the reference it is checked against, byte for byte.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv::sampler_detail {

#if defined(__x86_64__)
// out[k] = the bilinear sample at (fx + sx[k], fy + sy[k]), 24.8 with pixel centres at
// half pixels, for the first n & ~3 of the n pixels, four a step; returns how many it
// took. The weights are the positions' fractions, as at oversampling 1.
int32_t BilinearRunAvx2(const TColor32* bits, int64_t width, int64_t fx, int64_t fy, const int64_t* sx,
                        const int64_t* sy, int32_t n, TColor32* out);
#endif

}  // namespace orv::sampler_detail
