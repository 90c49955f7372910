#include "platform/gfx/span_runs.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/fast_paths.h"

namespace orv {
namespace {

enum TLoops { lpPlain, lpSse2, lpBest };

// A row of random pixels, some of them transparent or half so, with guard pixels on
// both sides of the run, which must come out as they went in.
constexpr int32_t kGuard = 9;

std::vector<TColor32> RandomRow(uint32_t seed, int32_t n) {
  std::mt19937 rng(seed);
  std::vector<TColor32> row(size_t(n + 2 * kGuard));
  for (size_t k = 0; k < row.size(); ++k) {
    const uint32_t a = k % 5 == 1 ? 0 : k % 7 == 2 ? rng() & 0xFF : 255;
    row[k] = a << 24 | (rng() & 0x00FFFFFF);
  }
  return row;
}

// The run of kind over the row's middle n pixels, starting at offset (to leave the
// vector loops' stores unaligned), with the loops chosen.
template <class TRun>
std::vector<TColor32> Ran(std::vector<TColor32> row, int32_t offset, int32_t n, TLoops loops, TRun run) {
  const TFastPathScope vectors(fpVectorLoops, loops != lpPlain), wide(fpWideVectors, loops == lpBest);
  run(SpanRuns(), row.data() + kGuard + offset, n);
  return row;
}

// Every kind of run in the vector loops (AVX2 where the processor has it, and SSE2
// forced) gives the plain loop's bytes, and the plain loop gives BlendColor32's, over
// lengths that leave every tail of the four- and eight-pixel steps.
TEST(SpanRuns, VectorLoopsMatchThePlainLoopAndBlendColor32) {
  for (const int32_t n : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 64, 1001})
    for (const uint32_t a : {255u, 254u, 200u, 128u, 77u, 1u}) {
      const int32_t offset = n % 3;
      const std::vector<TColor32> row = RandomRow(uint32_t(n) * 31 + a, n + 2);
      const TColor32 color = WithAlpha(0x00A03C7F ^ (a * 0x010203), uint8_t(a));
      struct Kind {
        const char* name;
        std::function<void(const TSpanRuns&, TColor32*, int32_t)> run;
        std::function<TColor32(TColor32)> pixel;  // what one pixel becomes
        bool partialAlpha;                          // only for 0 < a < 255
      } kinds[] = {
          {"solid", [&](const TSpanRuns& r, TColor32* d, int32_t k) { r.Solid(color, d, k); },
           [&](TColor32) { return color; }, false},
          {"keep alpha", [&](const TSpanRuns& r, TColor32* d, int32_t k) { r.KeepAlpha(color & 0x00FFFFFF, d, k); },
           [&](TColor32 b) { return BlendColor32(color | 0xFF000000, b); }, false},
          {"alpha", [&](const TSpanRuns& r, TColor32* d, int32_t k) { r.ConstAlpha(color, a, d, k); },
           [&](TColor32 b) { return BlendColor32(color, b); }, true},
      };
      for (const Kind& kind : kinds) {
        if (kind.partialAlpha && a == 255) continue;
        const std::vector<TColor32> plain = Ran(row, offset, n, lpPlain, kind.run);
        EXPECT_EQ(Ran(row, offset, n, lpSse2, kind.run), plain) << kind.name << ", " << n << " pixels, alpha " << a;
        EXPECT_EQ(Ran(row, offset, n, lpBest, kind.run), plain) << kind.name << ", " << n << " pixels, alpha " << a;
        for (size_t k = 0; k < row.size(); ++k) {
          const bool inRun = k >= size_t(kGuard + offset) && k < size_t(kGuard + offset + n);
          ASSERT_EQ(plain[k], inRun ? kind.pixel(row[k]) : row[k])
              << kind.name << ", pixel " << k << " of " << n << ", alpha " << a;
        }
      }
    }
}

}  // namespace
}  // namespace orv
