#include "engine/raster/merge_row.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/fast_paths.h"

namespace orv {

namespace {

// Rows where the destination is opaque in long stretches (the vector loops' case) and
// in places not (transparent, half), the source's alpha spread over 0, 255 and between,
// in lengths that leave every tail of the four- and eight-pixel steps.
struct TRows {
  std::vector<TColor32> F, D;
  explicit TRows(uint32_t seed, int32_t n) : F(size_t(n)), D(size_t(n)) {
    std::mt19937 rng(seed);
    const uint32_t alphas[] = {0, 255, 1, 254, 128, 77};
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t a = rng() % 3 ? alphas[rng() % 6] : rng() & 0xFF;
      F[size_t(k)] = a << 24 | (rng() & 0x00FFFFFF);
      const uint32_t da = k % 37 == 5 ? 0 : k % 29 == 3 ? rng() & 0xFF : 255;
      D[size_t(k)] = da << 24 | (rng() & 0x00FFFFFF);
    }
  }
};

enum TLoops { lpPlain, lpSse2, lpBest };

std::vector<TColor32> Merged(const TRows& rows, uint32_t master, TLoops loops) {
  const TFastPathScope vectors(fpVectorLoops, loops != lpPlain), wide(fpWideVectors, loops == lpBest);
  std::vector<TColor32> d = rows.D;
  MergeRowEx(rows.F.data(), d.data(), int32_t(d.size()), master);
  return d;
}

}  // namespace

// The vector loops (AVX2 where the processor has it, and SSE2 forced) give the plain
// loop's bytes; the plain loop is MergeColor32Ex's arithmetic.
TEST(MergeRow, VectorLoopsMatchThePlainLoop) {
  for (const int32_t n : {1, 3, 4, 7, 8, 9, 15, 16, 17, 64, 1001})
    for (const uint32_t master : {255u, 254u, 200u, 128u, 1u}) {
      const TRows rows(uint32_t(n) * 31 + master, n);
      const std::vector<TColor32> plain = Merged(rows, master, lpPlain);
      EXPECT_EQ(Merged(rows, master, lpSse2), plain) << n << " pixels, master " << master;
      EXPECT_EQ(Merged(rows, master, lpBest), plain) << n << " pixels, master " << master;
      for (int32_t k = 0; k < n; ++k)
        ASSERT_EQ(plain[size_t(k)], MergeColor32Ex(rows.F[size_t(k)], rows.D[size_t(k)], master))
            << k << " of " << n << ", master " << master;
    }
}

TEST(MergeRow, MasterAlphaZeroLeavesTheRow) {
  const TRows rows(5, 40);
  EXPECT_EQ(Merged(rows, 0, lpBest), rows.D);
}

}  // namespace orv
