// Resamplers: how a bitmap is read when it is stretched into a rectangle of another
// size. A bitmap owns one (nearest neighbour by default); a stretch transfer hands the
// work to it. Kernel resamplers hold a filter kernel that is evaluated once per source
// row and column of a stretch, never per pixel.
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/blend.h"
#include "platform/gfx/color32.h"
#include "platform/gfx/geometry.h"

namespace orv {

class TBitmap32;

// The custom combine of a stretch transfer: F is the resampled source pixel, B the
// destination pixel it lands on, M the source's master alpha.
using TPixelCombineEvent = std::function<void(TColor32 f, TColor32& b, uint32_t m)>;

// Filter kernels: a weight for a distance x in source pixels (at scale 1), zero
// outside [-Width, Width].
class TCustomKernel {
public:
  virtual ~TCustomKernel() = default;
  virtual std::unique_ptr<TCustomKernel> Clone() const = 0;
  virtual const char* ClassName() const = 0;
  virtual float Filter(float x) const = 0;
  virtual float Width() const = 0;
};

class TBoxKernel : public TCustomKernel {
public:
  std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TBoxKernel>(*this); }
  const char* ClassName() const override { return "TBoxKernel"; }
  float Filter(float x) const override;
  float Width() const override { return 0.5f; }
};

// The tent: bilinear interpolation when enlarging, an area-weighted mean when reducing.
class TLinearKernel : public TCustomKernel {
public:
  std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TLinearKernel>(*this); }
  const char* ClassName() const override { return "TLinearKernel"; }
  float Filter(float x) const override;
  float Width() const override { return 1.0f; }
};

// Half a cosine period: smooth like the tent, slightly sharper.
class TCosineKernel : public TCustomKernel {
public:
  std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TCosineKernel>(*this); }
  const char* ClassName() const override { return "TCosineKernel"; }
  float Filter(float x) const override;
  float Width() const override { return 1.0f; }
};

// The cubic B-spline: the softest of the cubics, no ringing.
class TSplineKernel : public TCustomKernel {
public:
  std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TSplineKernel>(*this); }
  const char* ClassName() const override { return "TSplineKernel"; }
  float Filter(float x) const override;
  float Width() const override { return 2.0f; }
};

// Mitchell-Netravali with B = C = 1/3.
class TMitchellKernel : public TCustomKernel {
public:
  std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TMitchellKernel>(*this); }
  const char* ClassName() const override { return "TMitchellKernel"; }
  float Filter(float x) const override;
  float Width() const override { return 2.0f; }
};

// Windowed sinc; the photo resampler of the program.
class TLanczosKernel : public TCustomKernel {
public:
  std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TLanczosKernel>(*this); }
  const char* ClassName() const override { return "TLanczosKernel"; }
  float Filter(float x) const override;
  float Width() const override { return FRadius; }
  float Radius() const { return FRadius; }
  void SetRadius(float r) { FRadius = r < 1 ? 1 : r; }

private:
  float FRadius = 3.0f;
};

class TCustomResampler {
public:
  virtual ~TCustomResampler() = default;
  virtual std::unique_ptr<TCustomResampler> Clone() const = 0;
  virtual const char* ClassName() const = 0;

  // Stretches srcRect of src into dstRect of dst, writing only inside dstClip (which
  // the caller has already limited to dstRect and dst's bounds) with the combine op.
  // srcRect sets the mapping; reads stay inside the part of it that lies in src.
  // Called by StretchTransferBitmap (platform/gfx/transfer.h).
  virtual void Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                        const TRect& srcRect, TDrawMode combineOp, const TPixelCombineEvent& combineCallBack) const = 0;
};

class TNearestResampler : public TCustomResampler {
public:
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(); }
  const char* ClassName() const override { return "TNearestResampler"; }
  void Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                const TRect& srcRect, TDrawMode combineOp, const TPixelCombineEvent& combineCallBack) const override;
};

// Fast previews: a box average of the covered source pixels along an axis that is
// reduced, nearest neighbour along an axis that is enlarged.
class TDraftResampler : public TCustomResampler {
public:
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TDraftResampler>(); }
  const char* ClassName() const override { return "TDraftResampler"; }
  void Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                const TRect& srcRect, TDrawMode combineOp, const TPixelCombineEvent& combineCallBack) const override;
};

// Bilinear when enlarging; reducing widens the tent so that every source pixel counts.
class TLinearResampler : public TCustomResampler {
public:
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TLinearResampler>(); }
  const char* ClassName() const override { return "TLinearResampler"; }
  void Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                const TRect& srcRect, TDrawMode combineOp, const TPixelCombineEvent& combineCallBack) const override;
};

// How a kernel resampler evaluates its kernel when it samples single points. A stretch
// always precomputes its weights per row and column, whatever the mode.
enum TKernelMode { kmDefault, kmTableNearest, kmTableLinear, kmDynamic };

class TKernelResampler : public TCustomResampler {
public:
  TKernelResampler();  // a box kernel, as a bare kernel resampler starts
  explicit TKernelResampler(std::unique_ptr<TCustomKernel> kernel, TKernelMode mode = kmDefault);
  TKernelResampler(const TKernelResampler& other);
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TKernelResampler>(*this); }
  const char* ClassName() const override { return "TKernelResampler"; }
  void Resample(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                const TRect& srcRect, TDrawMode combineOp, const TPixelCombineEvent& combineCallBack) const override;

  TCustomKernel& Kernel() const { return *FKernel; }
  void SetKernel(std::unique_ptr<TCustomKernel> kernel);  // nullptr installs a box kernel
  TKernelMode KernelMode() const { return FKernelMode; }
  void SetKernelMode(TKernelMode mode) { FKernelMode = mode; }
  int TableSize() const { return FTableSize; }
  void SetTableSize(int size) { FTableSize = size < 2 ? 2 : size > 256 ? 256 : size; }

private:
  std::unique_ptr<TCustomKernel> FKernel;
  TKernelMode FKernelMode = kmDefault;
  int FTableSize = 32;
};

// The document's stretch filter (its Quality property), 0 to 6.
enum TdtpStretchFilter {
  dtpsfNeARest, dtpsfDraft, dtpsfLinear, dtpsfCosine, dtpsfSpline, dtpsfLanczos, dtpsfMitchell
};

// A new resampler for the filter: nearest, draft and linear are their own classes, the
// rest kernel resamplers with the kernel of that name. Out-of-range values give nearest.
std::unique_ptr<TCustomResampler> CreateResampler(TdtpStretchFilter filter);

}  // namespace orv
