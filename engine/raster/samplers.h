// Samplers: a source bitmap drawn onto a destination through a transform, pixel by
// pixel in destination space. The shape renderer puts a shape's cached bitmap onto the
// page with one (rotation, skew, scale and position in one pass).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/raster/transform.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/exception.h"

namespace orv {

ORV_DECLARE_EXCEPTION(ESamplerError, Exception)

class TdtpSampler {
public:
  TdtpSampler();
  virtual ~TdtpSampler();
  TdtpSampler(const TdtpSampler&) = delete;
  TdtpSampler& operator=(const TdtpSampler&) = delete;

  void SetDestination(TBitmap32* bitmap) { FDestination = bitmap; }
  void SetSource(const TBitmap32* bitmap) { FSource = bitmap; }
  TBitmap32* Destination() const { return FDestination; }
  const TBitmap32* Source() const { return FSource; }
  // The weight (0 .. 255) of the source's alpha, given by the caller so that a source
  // drawn by two passes at once is not written to; without it the source's own.
  void SetMasterAlpha(uint32_t a) { FMasterAlpha = a > 255 ? 255 : static_cast<int>(a); }
  uint32_t MasterAlpha() const {
    return FMasterAlpha >= 0 ? static_cast<uint32_t>(FMasterAlpha) : FSource ? FSource->MasterAlpha() : 255;
  }

  // Keeps t (not owned: it must outlive the sampler's use) and an inverted copy of it.
  // When t has no inverse there is none and nothing is drawn.
  void SetTransform(const TdtpGenericTransform* t);
  const TdtpGenericTransform* Transform() const { return FTransform; }
  const TdtpGenericTransform* InverseTransform() const { return FInverseTransform.get(); }

  // Count destination colours of row y from x on; valid until the next call.
  virtual const TColor32* GetRow(int32_t x, int32_t y, int32_t count) = 0;
  // Draws the part sourceRect (source pixels) of the source onto the destination.
  virtual void Render(const TFloatRect& sourceRect) = 0;

protected:
  const TdtpGenericTransform* FTransform = nullptr;
  std::unique_ptr<TdtpGenericTransform> FInverseTransform;
  TBitmap32* FDestination = nullptr;
  const TBitmap32* FSource = nullptr;
  int FMasterAlpha = -1;  // -1: the source's
};

// Bilinear lookups, averaged over an N x N grid of sub-samples per destination pixel.
// Pixel centres lie at (x + 0.5, y + 0.5) on both sides, so the identity copies pixels
// exactly at every oversampling.
class TdtpMapSampler : public TdtpSampler {
public:
  TdtpMapSampler();  // oversampling 2

  int Oversampling() const { return FOversampling; }
  // 1 to 6; anything else raises "Illegal oversampling value" and keeps the old one.
  void SetOversampling(int n);
  int SampleCount() const { return FSampleCount; }
  const std::vector<TFloatPoint>& SubPixelOffsets() const { return FSubPixelOffsets; }

  const TColor32* GetRow(int32_t x, int32_t y, int32_t count) override;
  void Render(const TFloatRect& sourceRect) override;

  // steps[i] = i x total / n truncated toward zero for i = 0 .. n, in integers only;
  // steps[n] = total. steps gets n + 1 entries (n >= 1).
  static void SpreadSteps(int64_t total, int32_t n, std::vector<int64_t>& steps);

  // The source read at (x, y) in 24.8 fixed-point source pixels, (0, 0) being the
  // top-left corner of pixel (0, 0): bilinear between the four nearest pixel centres,
  // the outer colour for neighbours outside the source's clip rectangle. For the
  // sub-samples of oversampling N the blend between neighbours is N times narrower.
  static TColor32 Lookup(const TBitmap32& source, int64_t x, int64_t y, int oversampling = 1);

  static constexpr int BytesPerPixel = 4;

private:
  // Per-thread working rows, so that Render can split its rows over the workers.
  struct TScratch {
    std::vector<TColor32> Samples;
    std::vector<int64_t> StepsX, StepsY;
  };
  using TRowMethod = void (TdtpMapSampler::*)(int32_t x, int32_t y, int32_t count, TColor32* out,
                                              TScratch& scratch) const;
  void SingleRow(int32_t x, int32_t y, int32_t count, TColor32* out, TScratch& scratch) const;
  void OversampledRow(int32_t x, int32_t y, int32_t count, TColor32* out, TScratch& scratch) const;
  void FillRow(int32_t x, int32_t y, int32_t count, TColor32* out, TScratch& scratch) const;
  // The affine rows of SingleRow and OversampledRow with the same colours, worked out
  // once per row and then sampled a piece at a time, so that a block of rows can walk
  // the source in tiles.
  struct TRowPlan;
  void PlanRow(int32_t x, int32_t y, int32_t count, TRowPlan& plan) const;
  void FastRender(int32_t x0, int32_t y0, int32_t y1, int32_t count);
  bool FastRows() const;

  std::vector<TColor32> FRowBuffer;
  TScratch FScratch;
  TRowMethod FRowMethod = &TdtpMapSampler::SingleRow;
  int FOversampling = 0;
  int FSampleCount = 0;
  std::vector<TFloatPoint> FSubPixelOffsets;
};

}  // namespace orv
