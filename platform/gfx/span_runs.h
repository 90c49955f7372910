// Runs of one colour over a stretch of a row, as the polygon filler's span writer puts
// them between the edges of a figure: BlendColor32 of the colour, pixel for pixel, in
// vector loops of four (SSE2) or eight (AVX2, chosen at run time) pixels a step. Each
// has a plain loop beside it, which fpVectorLoops off runs and which the vector loops
// are held to byte for byte; fpWideVectors off keeps them to four pixels a step.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

// The run loops are left out of the fuzz build's coverage hooks: a hook on each step of
// a loop that only stores pixels tells the fuzzer nothing and costs half a fill's time.
#if defined(__clang__)
#define ORV_SPAN_LOOP __attribute__((no_sanitize("coverage")))
#else
#define ORV_SPAN_LOOP
#endif

namespace orv {

// The loops of each kind of run, as the switches choose them at the moment of the call;
// a writer of many runs takes them once.
struct TSpanRuns {
  // d[k] = rgb with d[k]'s alpha: BlendColor32 of an opaque colour (rgb has no alpha).
  void (*KeepAlpha)(uint32_t rgb, TColor32* d, int32_t count);
  // d[k] = BlendColor32 of color at alpha a (0 < a < 255; color's own alpha unused).
  void (*ConstAlpha)(TColor32 color, uint32_t a, TColor32* d, int32_t count);
  // d[k] = color, without reading d: what an opaque colour merges to.
  void (*Solid)(TColor32 color, TColor32* d, int32_t count);
};
TSpanRuns SpanRuns();

namespace span_detail {
// The plain twins.
void KeepAlphaRunPlain(uint32_t rgb, TColor32* d, int32_t count);
void ConstAlphaRunPlain(TColor32 color, uint32_t a, TColor32* d, int32_t count);
void SolidRunPlain(TColor32 color, TColor32* d, int32_t count);
#if defined(__x86_64__)
// The 256-bit loops (span_runs_avx2.cpp), for processors that have them.
void KeepAlphaRunAvx2(uint32_t rgb, TColor32* d, int32_t count);
void ConstAlphaRunAvx2(TColor32 color, uint32_t a, TColor32* d, int32_t count);
void SolidRunAvx2(TColor32 color, TColor32* d, int32_t count);
#endif
}  // namespace span_detail

}  // namespace orv
