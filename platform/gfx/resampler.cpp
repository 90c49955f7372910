/*
 * Evaluates the filter kernels and turns a stretch filter setting into the resampler that does the
 * work. No resampler touches pixels here: each Resample passes its arguments on to a stretch
 * function, the nearest and draft ones without a kernel, the linear one with a fixed tent, the
 * kernel one with the kernel it owns. CreateResampler pairs settings with kernels and hands the
 * new object to the caller.
 */
#include "platform/gfx/resampler.h"

#include <cmath>
#include <numbers>

#include "platform/gfx/transfer.h"

namespace orv {

// Half-open, so that a position exactly between two pixels counts once.
float TBoxKernel::Filter(float x) const { return x >= -0.5f && x < 0.5f ? 1.0f : 0.0f; }

float TLinearKernel::Filter(float x) const {
  x = std::fabs(x);
  return x < 1.0f ? 1.0f - x : 0.0f;
}

float TCosineKernel::Filter(float x) const {
  x = std::fabs(x);
  // The weight is 1 at 0, 0.5 at 0.5 and 0 at 1, and the weights at x and 1 - x add up to 1.
  return x < 1.0f ? 0.5f * (std::cos(std::numbers::pi_v<float> * x) + 1.0f) : 0.0f;
}

float TSplineKernel::Filter(float x) const {
  x = std::fabs(x);
  // Both pieces give 1/6 at x = 1, so the curve has no step there. At a pixel's centre the weights
  // are 1/6, 2/3, 1/6: neighbours count even without a change of size.
  if (x < 1.0f) return 2.0f / 3.0f - x * x + 0.5f * x * x * x;
  if (x < 2.0f) {
    const float t = 2.0f - x;
    return t * t * t / 6.0f;
  }
  return 0.0f;
}

float TMitchellKernel::Filter(float x) const {
  // B = C = 1/3 put into the two cubic segments.
  x = std::fabs(x);
  const float x2 = x * x, x3 = x2 * x;
  if (x < 1.0f) return (7.0f * x3 - 12.0f * x2 + 16.0f / 3.0f) / 6.0f;
  // Meets the inner piece at x = 1, where both give 1/18, and dips below zero further out (about
  // -0.035 at 1.5), so a weighted sum can leave the range of its source pixels.
  if (x < 2.0f) return (-7.0f / 3.0f * x3 + 12.0f * x2 - 20.0f * x + 32.0f / 3.0f) / 6.0f;
  return 0.0f;
}

float TLanczosKernel::Filter(float x) const {
  x = std::fabs(x);
  // The formula below would be 0/0 at x = 0; its limit there is 1.
  if (x < 1e-6f) return 1.0f;
  if (x >= FRadius) return 0.0f;
  const double px = std::numbers::pi * x;
  // With radius 3, x = 1.5 gives 3 * -1 * 1 / 22.2, about -0.135.
  return static_cast<float>(FRadius * std::sin(px) * std::sin(px / FRadius) / (px * px));
}

void TNearestResampler::Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                                 const TRect& srcRect, TDrawMode combineOp,
                                 const TPixelCombineEvent& combineCallBack) const {
  StretchNearest(dst, dstRect, dstClip, src, srcRect, combineOp, combineCallBack);
}

void TDraftResampler::Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                               const TRect& srcRect, TDrawMode combineOp,
                               const TPixelCombineEvent& combineCallBack) const {
  StretchDraft(dst, dstRect, dstClip, src, srcRect, combineOp, combineCallBack);
}

void TLinearResampler::Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                                const TRect& srcRect, TDrawMode combineOp,
                                const TPixelCombineEvent& combineCallBack) const {
  // One kernel serves every call; its Filter keeps no state.
  static const TLinearKernel kernel;
  StretchKernel(dst, dstRect, dstClip, src, srcRect, kernel, combineOp, combineCallBack);
}

TKernelResampler::TKernelResampler() : FKernel(std::make_unique<TBoxKernel>()) {}

// A null kernel becomes a box, here as in SetKernel, so FKernel can be dereferenced unchecked by
// Resample, Kernel and the copy constructor.
TKernelResampler::TKernelResampler(std::unique_ptr<TCustomKernel> kernel, TKernelMode mode)
    : FKernel(kernel ? std::move(kernel) : std::make_unique<TBoxKernel>()), FKernelMode(mode) {}

// The kernel is cloned, so changing the copy's kernel, say its radius, leaves the original's
// alone.
TKernelResampler::TKernelResampler(const TKernelResampler& other)
    : TCustomResampler(other), FKernel(other.FKernel->Clone()), FKernelMode(other.FKernelMode),
      FTableSize(other.FTableSize) {}

void TKernelResampler::SetKernel(std::unique_ptr<TCustomKernel> kernel) {
  // The old kernel is destroyed here, so a reference taken earlier from Kernel() must not be used
  // afterwards.
  FKernel = kernel ? std::move(kernel) : std::make_unique<TBoxKernel>();
}

void TKernelResampler::Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                                const TRect& srcRect, TDrawMode combineOp,
                                const TPixelCombineEvent& combineCallBack) const {
  StretchKernel(dst, dstRect, dstClip, src, srcRect, *FKernel, combineOp, combineCallBack);
}

std::unique_ptr<TCustomResampler> CreateResampler(TdtpStretchFilter filter) {
  switch (filter) {
    case dtpsfDraft: return std::make_unique<TDraftResampler>();
    case dtpsfLinear: return std::make_unique<TLinearResampler>();
    case dtpsfCosine: return std::make_unique<TKernelResampler>(std::make_unique<TCosineKernel>());
    case dtpsfSpline: return std::make_unique<TKernelResampler>(std::make_unique<TSplineKernel>());
    case dtpsfLanczos: return std::make_unique<TKernelResampler>(std::make_unique<TLanczosKernel>(), kmDynamic);
    case dtpsfMitchell: return std::make_unique<TKernelResampler>(std::make_unique<TMitchellKernel>());
    case dtpsfNeARest:
    default: return std::make_unique<TNearestResampler>();
  }
}

}  // namespace orv
