// What the Gaussian picture blur shares with its 256-bit loops, which live in a unit
// of their own so that only they are compiled for the wider instructions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv::blur_detail {

// Vectors of 16 floats per step of one line group: 8 pixels side by side.
constexpr int GaussStripLanes = 2;
// How many steps ahead a line's loads are fetched.
constexpr int32_t GaussPrefetchSteps = 24;

#if defined(__x86_64__)
// The four chained box passes over count (at most 8) pixels side by side at base, the
// next step stride pixels on, n steps, window w; ring holds 4 x w x 32 floats, 32-byte
// aligned. The same bytes as the baseline loops.
void GaussLanesWide(TColor32* base, int32_t count, size_t stride, int32_t n, int32_t w, int32_t aheadTotal,
                    float* ring);

// The blurs' loops in 256-bit lanes (blur_kernels.inc): the fast blur's premultiplying
// of four rows into a line of the lanes, its streamed box passes over such a line (into
// the strips of its work) and over a strip of the work (back to straight alpha into the
// bitmap); count pixels back to straight alpha; the motion blur's running mean. ring:
// see KBoxStream.
void PremultiplyFourWide(const TColor32* const* rows, int n, uint16_t* line);
void FastBlurRowsWide(const uint16_t* line, int n, const int* radii, int stages, bool exact, float* ring,
                      uint16_t* const* out, const size_t* stripStride);
void FastBlurColumnWide(const uint16_t* in, int n, const int* radii, int stages, bool exact, float* ring,
                        TColor32* out, size_t outStride, int count);
void UnpremultiplyWide(const uint16_t* p, TColor32* dst, int count);
void RunningMeanPixelsWide(const uint16_t* in, uint16_t* out, int n, int w);
// A stretch of an integer box pass whose values and sums stay below 2^24 in magnitude
// (KBoxRun): out[k] = S_k div window, S_(k+1) = S_k + add[k] - sub[k]; returns S_count.
int32_t BoxRunWide(const int32_t* add, const int32_t* sub, int32_t* out, int64_t count, int32_t sum, int32_t window,
                   float inverse);
#endif

}  // namespace orv::blur_detail
