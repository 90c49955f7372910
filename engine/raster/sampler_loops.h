// The map sampler's inner loop at one sample a pixel (every neighbour inside the clip),
// shared with its vector loop in a unit of its own. The plain and SSE2 loops in
// samplers.cpp are the reference it is checked against, byte for byte.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv::sampler_detail {

// A row of the source moved by whole and fractional pixels at its own scale (a cache
// drawn at the resolution of the page it goes on): sub-sample i of pixel k blends the
// 2 x 2 neighbours at Offset[i] + k (and one row, width pixels, below) with the weights
// Wx[i] and Wy[i] (0..256, the same for every pixel of the row); the pixel is the
// truncated mean of its S sub-samples. S is 1 or 4.
struct TShiftedRun {
  int S = 1;
  int64_t Offset[4] = {};
  int16_t Wx[4] = {}, Wy[4] = {};
};

#if defined(__x86_64__)
// The pixels [0, n & ~7) of a shifted run, eight a step; returns how many it took.
int32_t ShiftedRunAvx2(const TColor32* bits, int64_t width, const TShiftedRun& run, int32_t n, TColor32* out);

// out[k] = the bilinear sample at (fx + sx[k], fy + sy[k]), 24.8 with pixel centres at
// half pixels, for the first n & ~3 of the n pixels, four a step; returns how many it
// took. The weights are the positions' fractions, as at oversampling 1.
int32_t BilinearRunAvx2(const TColor32* bits, int64_t width, int64_t fx, int64_t fy, const int64_t* sx,
                        const int64_t* sy, int32_t n, TColor32* out);
#endif

}  // namespace orv::sampler_detail
