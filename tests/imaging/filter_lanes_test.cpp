// The 3 x 3 filter in bands and vector lanes against the plain loop over a copy of the
// picture, byte for byte: AVX2 lanes where the processor has them, the baseline lanes
// with the wide ones held off, the plain loop with both held off. Kernels whose sums fit
// 16 bits take the 16-bit lanes, the others the float lanes or the plain row.
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_ops.h"
#include "platform/imaging/image_ops_lanes.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

std::vector<TColor32> Filtered(const TBitmap32& picture, const std::array<int32_t, 9>& k, int32_t divisor, bool vector,
                               bool wide) {
  const TFastPathScope loops(fpVectorLoops, vector);
  const TFastPathScope lanes(fpWideVectors, wide);
  TBitmap32 b;
  b.Assign(picture);
  ApplyFilter(b, k, divisor);
  return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
}

TEST(FilterLanes, MatchThePlainLoop) {
  struct Case { const char* name; std::array<int32_t, 9> k; int32_t divisor; } kernels[] = {
      {"smooth", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},             // a power of two
      {"sharpen", {-15, -15, -15, -15, 220, -15, -15, -15, -15}, 100},
      {"edges, negative divisor", {0, -1, 0, -1, 4, -1, 0, -1, 0}, -3},
      {"divisor above the sums", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 5000},
      {"divisor 1, sums clamped", {0, 0, 0, 0, 1, 0, 0, 3, 0}, 1},
      {"odd divisor, a multiply-high", {1, 1, 1, 1, 3, 1, 1, 1, 1}, 11},
      {"power of two at 2^16 / 256", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 256},
      {"only negative weights", {0, -1, 0, -1, 0, -1, 0, -1, 0}, -4},
      {"sums past 16 bits: float lanes", {100, 0, 0, 0, 200, 0, -90, 0, 100}, 401},
      {"past the float lanes", {65536, -3, 9, 0, -65536, 1, 7, 40000, -2}, 7},  // the plain row in bands
  };
  TBitmap32 photo, mixed, faint;
  test::MakePhotoLike(photo, 71, 70, 4);  // three bands of rows, an odd width
  mixed.SetSize(71, 70), test::FillRandomMixed(mixed, 8);
  faint.SetSize(71, 70), faint.Clear(0);
  for (int i = 0; i < 71 * 70; i += 5) faint.Bits()[i] = 0x01000000u * TColor32(1 + i % 255) | TColor32(i * 40503u) >> 8;
  const bool avx2 = __builtin_cpu_supports("avx2");
  for (const TBitmap32* picture : {&photo, &mixed, &faint})
    for (const auto& c : kernels) {
      const auto plain = Filtered(*picture, c.k, c.divisor, false, false);
      EXPECT_EQ(Filtered(*picture, c.k, c.divisor, true, false), plain) << c.name << ", baseline lanes";
      if (avx2) {
        EXPECT_EQ(Filtered(*picture, c.k, c.divisor, true, true), plain) << c.name << ", AVX2 lanes";
      }
    }
  // Pictures of one row, one column, one pixel, and one band on many workers.
  for (auto [w, h] : {std::pair{1, 1}, {1, 40}, {40, 1}, {2, 2}, {300, 33}}) {
    TBitmap32 b(w, h);
    test::FillRandomMixed(b, uint32_t(w * 7 + h));
    const TRowWorkerCountScope workers(8);
    EXPECT_EQ(Filtered(b, kernels[1].k, 100, true, true), Filtered(b, kernels[1].k, 100, false, false)) << w << "x" << h;
  }
}

// The kernels the effects use most must take the 16-bit lanes, not fall back.
TEST(FilterLanes, CommonKernelsFitSixteenBits) {
  struct Case { const char* name; int32_t k[9]; int32_t den; bool fits; } cases[] = {
      {"smooth", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, true},
      {"sharpen", {-15, -15, -15, -15, 220, -15, -15, -15, -15}, 100, true},
      {"edges", {0, 1, 0, 1, -4, 1, 0, 1, 0}, 3, true},
      {"positive sums past 16 bits", {100, 0, 0, 0, 200, 0, 0, 0, 100}, 401, false},
      {"negative sums past 16 bits", {-100, 0, -200, 0, 1, 0, 0, 0, 0}, 1, false},
  };
  for (const auto& c : cases) {
    image_ops_detail::TFilter16 f;
    EXPECT_EQ(image_ops_detail::MakeFilter16(c.k, c.den, f), c.fits) << c.name;
  }
}

}  // namespace
}  // namespace orv
