/*
 * Tests the resampling kernels and the resamplers built on them, from the inside out. The kernels
 * are first checked alone as weight functions of distance, then CreateResampler is checked for the
 * resampler and kernel it pairs with each stretch filter. The remaining tests run whole stretches
 * through StretchTransferBitmap and compare the pixels with values worked out by hand, so they
 * cover kernel, resampler and transfer together.
 */
#include "platform/gfx/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/transfer.h"

namespace orv {
namespace {

TEST(Kernels, ShapeAndSupport) {
  struct Case { std::unique_ptr<TCustomKernel> kernel; float atZero; float width; } cases[] = {
    {std::make_unique<TBoxKernel>(), 1.0f, 0.5f},
    {std::make_unique<TLinearKernel>(), 1.0f, 1.0f},
    {std::make_unique<TCosineKernel>(), 1.0f, 1.0f},
    {std::make_unique<TSplineKernel>(), 2.0f / 3.0f, 2.0f},
    {std::make_unique<TMitchellKernel>(), 8.0f / 9.0f, 2.0f},
    {std::make_unique<TLanczosKernel>(), 1.0f, 3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kernel->ClassName());
    // Spline and Mitchell stay below one here, so even a sample exactly on a pixel centre takes
    // some weight from its neighbours.
    EXPECT_NEAR(c.kernel->Filter(0), c.atZero, 1e-6);
    EXPECT_FLOAT_EQ(c.kernel->Width(), c.width);
    // Probes just outside the width, because the value exactly on the border is left to the
    // kernel.
    EXPECT_EQ(c.kernel->Filter(c.width + 0.01f), 0.0f);
    EXPECT_EQ(c.kernel->Filter(-c.width - 0.01f), 0.0f);
    EXPECT_NEAR(c.kernel->Filter(0.3f), c.kernel->Filter(-0.3f), 1e-7);
    // The weights around any position add up to one (Lanczos only nearly).
    for (float x : {0.0f, 0.25f, 0.5f, 0.8f}) {
      // Nine taps reach past the widest support, 3, for every x used. At x = 0.5 two taps fall on
      // the box's borders, -0.5 and 0.5, and just one of them may count or the sum would be 2 or
      // 0.
      double sum = 0;
      for (int k = -4; k <= 4; ++k) sum += c.kernel->Filter(x + float(k));
      EXPECT_NEAR(sum, 1.0, 0.02) << x;
    }
  }
  TLanczosKernel lanczos;
  EXPECT_NEAR(lanczos.Filter(1), 0, 1e-6);
  EXPECT_NEAR(lanczos.Filter(2), 0, 1e-6);
  EXPECT_LT(lanczos.Filter(1.5f), 0);  // the negative lobe that keeps edges sharp
}

TEST(Resamplers, EveryStretchFilterHasOne) {
  struct Case { TdtpStretchFilter filter; const char* resampler; const char* kernel; } cases[] = {
    {dtpsfNeARest, "TNearestResampler", nullptr},     {dtpsfDraft, "TDraftResampler", nullptr},
    {dtpsfLinear, "TLinearResampler", nullptr},       {dtpsfCosine, "TKernelResampler", "TCosineKernel"},
    {dtpsfSpline, "TKernelResampler", "TSplineKernel"}, {dtpsfLanczos, "TKernelResampler", "TLanczosKernel"},
    {dtpsfMitchell, "TKernelResampler", "TMitchellKernel"},
  };
  for (const auto& c : cases) {
    const auto r = CreateResampler(c.filter);
    EXPECT_STREQ(r->ClassName(), c.resampler);
    // The kernel name is read from the clone, so a copy that fell back to the default box would
    // fail.
    const auto clone = r->Clone();
    EXPECT_STREQ(clone->ClassName(), c.resampler);
    if (!c.kernel) continue;
    auto* k = dynamic_cast<TKernelResampler*>(clone.get());
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->Kernel().ClassName(), c.kernel);
    // The clone owns a kernel of its own.
    EXPECT_NE(&k->Kernel(), &dynamic_cast<TKernelResampler&>(*r).Kernel());
  }
  EXPECT_EQ(dynamic_cast<TKernelResampler&>(*CreateResampler(dtpsfLanczos)).KernelMode(), kmDynamic);
  EXPECT_STREQ(CreateResampler(TdtpStretchFilter(7))->ClassName(), "TNearestResampler");  // no such filter, in range
}

TEST(Resamplers, KernelResamplerNeverHoldsNoKernel) {
  TKernelResampler r;
  EXPECT_STREQ(r.Kernel().ClassName(), "TBoxKernel");
  r.SetKernel(std::make_unique<TMitchellKernel>());
  EXPECT_STREQ(r.Kernel().ClassName(), "TMitchellKernel");
  // Null brings the box back instead of leaving Mitchell in place; Kernel() returns a reference
  // and needs an object behind it.
  r.SetKernel(nullptr);
  EXPECT_STREQ(r.Kernel().ClassName(), "TBoxKernel");
}

TEST(Resamplers, ConstantStaysConstantAtAnyScale) {
  const TColor32 colour = Color32(200, 37, 90, 140);
  TBitmap32 src(23, 17);
  src.Clear(colour);
  // The sizes mix directions: 9x40 reduces across and enlarges down, 70x3 does the opposite, and
  // 24x16 is one pixel off the source each way.
  const TRect sizes[] = {{0, 0, 5, 4}, {0, 0, 61, 45}, {0, 0, 9, 40}, {0, 0, 70, 3}, {0, 0, 1, 1}, {0, 0, 24, 16}};
  for (int f = dtpsfNeARest; f <= dtpsfMitchell; ++f) {
    const auto r = CreateResampler(TdtpStretchFilter(f));
    for (const TRect& d : sizes) {
      TBitmap32 dst(d.Right, d.Bottom);
      StretchTransferBitmap(dst, d, d, src, src.BoundsRect(), *r, dmOpaque);
      // Equality is exact, though raw Lanczos weights may miss one by up to 0.02 above; on a
      // channel of 200 that would show as 4 levels.
      for (int64_t i = 0; i < dst.PixelCount(); ++i)
        ASSERT_EQ(dst.Bits()[i], colour) << r->ClassName() << " to " << d.Right << "x" << d.Bottom << " at " << i;
    }
  }
}

TEST(Resamplers, LanczosReducesAFineCheckerboardToGrey) {
  TBitmap32 src(96, 64);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) src.SetPixel(x, y, (x + y) % 2 ? clWhite32 : clBlack32);
  const auto lanczos = CreateResampler(dtpsfLanczos);
  for (const TRect d : {TRect{0, 0, 40, 26}, TRect{0, 0, 24, 16}, TRect{0, 0, 13, 9}}) {
    TBitmap32 dst(d.Right, d.Bottom);
    StretchTransferBitmap(dst, d, d, src, src.BoundsRect(), *lanczos, dmOpaque);
    for (int64_t i = 0; i < dst.PixelCount(); ++i) {
      const TColor32 c = dst.Bits()[i];
      // Equal parts of 0 and 255 average 127.5; the margin of 12 leaves room for ripple from the
      // kernel's lobes.
      ASSERT_NEAR(RedComponent(c), 128, 12) << d.Right << " at " << i;
      ASSERT_EQ(RedComponent(c), BlueComponent(c));
      ASSERT_EQ(AlphaComponent(c), 255);
    }
  }
}

TEST(Resamplers, KeepARampInPlace) {
  // A ramp reduced by 4 or enlarged by 4 stays where it was: pixel centres map onto
  // pixel centres, with no half-pixel drift (checked away from the repeated edges).
  TBitmap32 ramp(256, 3), small(64, 3), big(1024, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) ramp.SetPixel(x, y, Color32(uint8_t(x), uint8_t(x), uint8_t(x)));
  for (int f = dtpsfDraft; f <= dtpsfMitchell; ++f) {
    const auto r = CreateResampler(TdtpStretchFilter(f));
    StretchTransferBitmap(small, small.BoundsRect(), small.BoundsRect(), ramp, ramp.BoundsRect(), *r, dmOpaque);
    // Small pixel 10 covers source pixels 40 to 43, whose mean is 41.5. Lanczos reaches 3 small
    // pixels, so skipping 4 at each end avoids the edges.
    for (int i = 4; i < 60; ++i) ASSERT_NEAR(RedComponent(small.Pixel(i, 1)), 4 * i + 1.5, 1.0) << r->ClassName() << " " << i;
    StretchTransferBitmap(big, big.BoundsRect(), big.BoundsRect(), ramp, ramp.BoundsRect(), *r, dmOpaque);
    // Big pixel 17 maps to 17.5 / 4 - 0.5 = 3.875. Draft repeats source pixel 4 there, and such
    // steps stay within 0.375 of the ramp.
    for (int i = 16; i < 1008; ++i)
      ASSERT_NEAR(RedComponent(big.Pixel(i, 1)), (i + 0.5) / 4 - 0.5, f == dtpsfDraft ? 0.5 : 1.0) << r->ClassName() << " " << i;
  }
}

TEST(Resamplers, LinearEnlargesBetweenPixelCentres) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, clBlack32);
  src.SetPixel(1, 0, clWhite32);
  TBitmap32 dst(4, 1);
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(), TLinearResampler(), dmOpaque);
  // Destination centres 0.25, 0.75, 1.25, 1.75 against source centres 0.5 and 1.5.
  const int expected[] = {0, 64, 191, 255};
  // The outer two centres lie beyond the source centres and keep the edge colours; 0.75 is a
  // quarter of the way, 63.75.
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(GreenComponent(dst.Pixel(x, 0)), expected[x], 1) << x;
}

TEST(Resamplers, DraftAveragesWhenReducingAndRepeatsWhenEnlarging) {
  TBitmap32 src(4, 2);
  const uint8_t v[4] = {0, 100, 200, 40};
  // Both rows are alike, so averaging down the columns cannot change the expected values.
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, Color32(v[x], v[x], v[x])), src.SetPixel(x, 1, Color32(v[x], v[x], v[x]));
  TBitmap32 small(2, 1);
  StretchTransferBitmap(small, small.BoundsRect(), small.BoundsRect(), src, src.BoundsRect(), TDraftResampler(), dmOpaque);
  // Each result is the mean of a 2x2 block: (0 + 100) / 2 = 50, then (200 + 40) / 2 = 120.
  EXPECT_EQ(RedComponent(small.Pixel(0, 0)), 50);
  EXPECT_EQ(RedComponent(small.Pixel(1, 0)), 120);
  TBitmap32 big(8, 4);
  StretchTransferBitmap(big, big.BoundsRect(), big.BoundsRect(), src, src.BoundsRect(), TDraftResampler(), dmOpaque);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(RedComponent(big.Pixel(x, 3)), v[x / 2]) << x;
}

}  // namespace
}  // namespace orv
