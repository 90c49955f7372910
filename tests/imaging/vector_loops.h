// What the tests of the imaging kernels' vector lanes share: the loops to hold on, the
// plain one, SSE2 forced, or the best the processor has (AVX2 where it has it).
#pragma once

#include "platform/gfx/fast_paths.h"

namespace orv::test {

enum TLoops { lpPlain, lpSse2, lpBest };
constexpr TLoops kVectorLoops[] = {lpSse2, lpBest};
inline const char* LoopsName(TLoops l) { return l == lpPlain ? "plain" : l == lpSse2 ? "SSE2" : "AVX2"; }

// Holds the switches for the loops chosen for a scope.
struct TLoopsScope {
  explicit TLoopsScope(TLoops loops) : Vectors(fpVectorLoops, loops != lpPlain), Wide(fpWideVectors, loops == lpBest) {}
  TFastPathScope Vectors, Wide;
};

}  // namespace orv::test
