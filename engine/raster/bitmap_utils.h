// The pixel routines the engine and the effects share: compositing with a master
// alpha, quarter turns and flips, the box reduction, distances. Bitmaps hold straight
// (not premultiplied) alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/resampler.h"
#include "platform/gfx/transfer.h"  // StretchTransferBitmap, StretchTransferWithDstResampler

namespace orv {

// Replaces the bitmap's pixels by a copy of the picture's, at the picture's size, in
// one update bracket, so that listeners hear of one change.
void TakePixels(TBitmap32& bitmap, const TBitmap32& picture);

// ---- Compositing

// F drawn over B with F's alpha scaled by the master alpha m (0..255), straight alpha,
// in 8-bit fixed point. Every effect that layers one image over another goes through it.
TColor32 MergeColorWithAlpha(TColor32 f, TColor32 b, int32_t m);

// Merges every pixel of src over dst at (x + i, y + j); pixels outside dst are skipped.
void BlendBitmapAt(const TBitmap32& src, TBitmap32& dst, int32_t x, int32_t y, int32_t alpha);
// fg := fg merged over bg, pixel by pixel, when both hold the same number of pixels.
void BlendBitmapOver(TBitmap32& fg, const TBitmap32& bg, uint8_t alpha);
// Every target pixel whose mask pixel has an alpha below 254 takes that alpha. The mask
// must have the target's size: raises EInvalidArgument otherwise.
void ApplyAlphaMask(TBitmap32& target, const TBitmap32& mask);
void InvertAlpha(TBitmap32& bitmap);
void InvertAlpha(TBitmap32* bitmap);  // nothing for nullptr

// ---- Geometry

void Rotate90CW(TBitmap32& bitmap);   // the top-left pixel goes to the top-right corner
void Rotate90CCW(TBitmap32& bitmap);  // the top-right pixel goes to the top-left corner
void Rotate180(TBitmap32& bitmap);
void FlipHorizontal(TBitmap32& bitmap);
void FlipVertical(TBitmap32& bitmap);
// Splits total into count whole spans whose sizes differ by at most 1, the longer ones
// spread evenly. Raises EInvalidArgument for a count below 1 or a negative total.
void DistributeSpans(int32_t total, int32_t count, std::vector<int32_t>& starts, std::vector<int32_t>& sizes);
// Area-averages srcRect of src into dstRect of dst. Both rectangles must lie inside
// their bitmaps and srcRect be at least as wide and high as dstRect: raises
// EInvalidArgument otherwise. An empty dstRect does nothing.
void BoxDownsample(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect);

// ---- Distances

int64_t PointDistanceSq(const TPoint& p, const TPoint& q);
double PointSegmentDistanceSq(const TPoint& p, const TPoint& a, const TPoint& b);

}  // namespace orv
