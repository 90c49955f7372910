// Stretch transfer: a rectangle of one bitmap scaled into a rectangle of another,
// through a resampler, onto the destination by a combine op. Kernel resampling is
// separable (rows, then columns) with integer weights computed once per source row
// and column, and the rows are split over the row workers.
#pragma once

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resampler.h"

namespace orv {

// srcRect of src stretched over dstRect of dst; only pixels inside dstClip, dstRect and
// dst's bounds are written. combineOp: dmOpaque copies the pixels with their alpha,
// dmBlend blends them by src's combine mode and master alpha, dmCustom hands every
// pixel to combineCallBack (nothing is written without one). srcRect sets the mapping
// even where it reaches outside src; reads are limited to the part inside src (edge
// pixels repeat). An empty source, an empty rectangle or no overlap draws nothing. When both rectangles have the same size the pixels are transferred
// one to one, whatever the resampler. dst may be src itself (it is read from a copy).
void StretchTransferBitmap(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                           const TRect& srcRect, const TCustomResampler& resampler, TDrawMode combineOp,
                           const TPixelCombineEvent& combineCallBack = {});

// The same with dst's own resampler in place of the one given.
void StretchTransferWithDstResampler(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                                     const TBitmap32& src, const TRect& srcRect, const TCustomResampler* resampler,
                                     TDrawMode combineOp, const TPixelCombineEvent& combineCallBack = {});

// The workers of the resamplers. The arguments are those of TCustomResampler::Resample:
// dstClip already inside dstRect and dst, srcRect overlapping src. The
// mapping is that of pixel centres: destination pixel i (from dstRect's left) reads the
// source around srcRect.Left + (i + 0.5) x srcWidth / dstWidth.
void StretchNearest(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                    const TRect& srcRect, TDrawMode combineOp, const TPixelCombineEvent& combineCallBack);
void StretchDraft(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                  const TRect& srcRect, TDrawMode combineOp, const TPixelCombineEvent& combineCallBack);
void StretchKernel(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                   const TRect& srcRect, const TCustomKernel& kernel, TDrawMode combineOp,
                   const TPixelCombineEvent& combineCallBack);

}  // namespace orv
