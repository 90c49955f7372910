// The blurs' vector lanes against their plain loops, byte for byte: the AVX2 lanes
// where the processor has them, the baseline lanes with the wide ones held off, and the
// plain loops with both held off.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/blur.h"
#include "platform/gfx/fast_paths.h"
#include "tests/gfx/pixel_pass_kit.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

bool HasAvx2() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Runs op on copies of the picture with each set of loops; each result must be the
// plain loops' one.
void ExpectLanesMatchPlain(const TBitmap32& picture, const std::function<void(TBitmap32&)>& op,
                           const std::string& what) {
  auto run = [&](bool vector, bool wide) {
    const TFastPathScope loops(fpVectorLoops, vector);
    const TFastPathScope lanes(fpWideVectors, wide);
    auto b = std::make_unique<TBitmap32>();
    b->Assign(picture);
    op(*b);
    return b;
  };
  const auto plain = run(false, false);
  EXPECT_EQ(test::PixelDifference(*run(true, false), *plain), "") << what << ", baseline lanes";
  if (HasAvx2()) {
    EXPECT_EQ(test::PixelDifference(*run(true, true), *plain), "") << what << ", AVX2 lanes";
  }
}

// A photo, random pixels of every alpha, and a picture that is mostly clear with a few
// faint pixels, where the quotients of un-premultiplying are the largest.
std::vector<std::pair<std::string, TBitmap32>> Pictures(int w, int h) {
  std::vector<std::pair<std::string, TBitmap32>> pictures(3);
  pictures[0].first = "photo", test::MakePhotoLike(pictures[0].second, w, h, 3);
  pictures[1].first = "mixed alpha";
  pictures[1].second.SetSize(w, h), test::FillRandomMixed(pictures[1].second, 7);
  pictures[2].first = "faint";
  TBitmap32& faint = pictures[2].second;
  faint.SetSize(w, h);
  faint.Clear(0);
  for (int i = 0; i < w * h; i += 37) faint.Bits()[i] = TColor32(1 + i % 3) << 24 | TColor32(i * 2654435761u) >> 8;
  return pictures;
}

TEST(BlurLanes, FastBlurMatchesThePlainLoops) {
  for (const auto& [name, picture] : Pictures(97, 61)) {
    // Windows up to 64 take the lanes' plain quotient, wider ones its corrected one
    // (radius 110: windows 65 and 67).
    for (float radius : {1.0f, 2.5f, 8.0f, 30.0f, 110.0f, 256.0f})
      ExpectLanesMatchPlain(picture, [&](TBitmap32& b) { FastBlur(b, radius); },
                            name + " radius " + std::to_string(radius));
    // Bounds that cut the strips at odd widths.
    ExpectLanesMatchPlain(picture, [](TBitmap32& b) { FastBlur(b, 12, TRect{5, 3, 76, 58}); }, name + " bounds");
  }
  TBitmap32 big;
  test::MakePhotoLike(big, 640, 427, 11);
  ExpectLanesMatchPlain(big, [](TBitmap32& b) { FastBlur(b, 30); }, "big photo");
}

TEST(BlurLanes, MotionBlurMatchesThePlainLoops) {
  struct Case { float dist, angle; bool both; } cases[] = {
      {51, 0, true}, {15, 180, false}, {4, 360, false}, {7, 17, true},  // along rows, then across {12, 45, false}, {9, 90, true}, {30, 133, false},
      {20, 200, true}, {6, -30, false}, {1.5f, 10, true}, {400, 5, true},  // past the lanes' windows
  };
  for (const auto& [name, picture] : Pictures(83, 57))
    for (const auto& c : cases)
      ExpectLanesMatchPlain(picture, [&](TBitmap32& b) { MotionBlur(b, c.dist, c.angle, TRect{2, 1, 80, 55}, c.both); },
                            name + " motion " + std::to_string(c.dist) + " at " + std::to_string(c.angle));
}

// The integer blur buffers' chained passes against one pass at a time, over runs of
// several chunks (65536 values each), so that every chunk's reach into its neighbours
// counts; values of every sign for the single pass, alpha x 256 for the shadow's blur.
TEST(BlurLanes, BoxChainsMatchThePlainPasses) {
  TBitmap32 ints(613, 409);
  test::FillRandom(ints, 5);
  struct Pass { int ahead, window; } passes[] = {{0, 1}, {1, 3}, {2, 3}, {11, 24}, {12, 24}, {0, 101}, {100, 101}};
  for (const Pass& p : passes) {
    ExpectLanesMatchPlain(ints, [&](TBitmap32& b) {
      TBitmap32 out(b.Width(), b.Height());
      BoxPass(b, out, p.ahead, p.window);
      b.Assign(out);
    }, "box pass " + std::to_string(p.ahead) + "/" + std::to_string(p.window));
  }
  // Small values of both signs: the sums fit the lanes, negative quotients too.
  TBitmap32 small(613, 409);
  for (int64_t i = 0; i < small.PixelCount(); ++i)
    small.Bits()[i] = TColor32(int32_t((uint32_t(i) * 2654435761u) >> 20) - 2048);
  for (const Pass& p : passes) {
    ExpectLanesMatchPlain(small, [&](TBitmap32& b) {
      TBitmap32 out(b.Width(), b.Height());
      BoxPass(b, out, p.ahead, p.window);
      b.Assign(out);
    }, "small box pass " + std::to_string(p.ahead) + "/" + std::to_string(p.window));
  }
  TBitmap32 alpha;
  test::MakePhotoLike(alpha, 613, 409, 9);
  for (int i = 0; i < 613 * 409; i += 7) alpha.Bits()[i] &= 0x00FFFFFF;  // clear pixels among opaque ones
  AlphaToBlurBuffer(&alpha, 1.0f);
  for (float radius : {2.0f, 3.0f, 24.0f, 57.5f, 300.0f})
    ExpectLanesMatchPlain(alpha, [&](TBitmap32& b) { GaussianBlurBuffer(b, radius); },
                          "gaussian buffer " + std::to_string(radius));
  TBitmap32 tiny(3, 2);  // fewer values than the window: unchanged
  test::FillRandom(tiny, 2);
  ExpectLanesMatchPlain(tiny, [](TBitmap32& b) { GaussianBlurBuffer(b, 9); }, "tiny");
}

}  // namespace
}  // namespace orv
