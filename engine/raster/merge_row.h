// The merge of a row of sampled pixels over the destination with a master alpha, as a
// cached shape's render ends: MergeColor32Ex pixel for pixel. Over opaque destination
// pixels, which the window's back buffer and a page always have, vector loops take four
// (SSE2) or eight (AVX2, chosen at run time) pixels a step with the same bytes.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv {

// d[k] = the merge of f[k] over d[k], f's alpha first weighted by masterAlpha (255: as
// it is). The vector loops follow fpVectorLoops and fpWideVectors.
void MergeRowEx(const TColor32* f, TColor32* d, int32_t count, uint32_t masterAlpha);

namespace merge_detail {
// The plain twin the vector loops are held to.
void MergeRowPlain(const TColor32* f, TColor32* d, int32_t count, uint32_t masterAlpha);
#if defined(__x86_64__)
void MergeRowAvx2(const TColor32* f, TColor32* d, int32_t count, uint32_t masterAlpha);
#endif
}  // namespace merge_detail

}  // namespace orv
