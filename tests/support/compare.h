// Comparing colours and pictures: within a tolerance per channel, the largest and the
// mean channel difference, and the same pixels.
#pragma once

#include <string>

#include "platform/gfx/bitmap32.h"

namespace orv::test {

// Every channel, alpha included, within tolerance levels.
bool NearColor(TColor32 a, TColor32 b, int tolerance);

// Returned by MaxChannelDifference for bitmaps of other sizes: above any tolerance.
constexpr int kSizesDiffer = 1 << 30;

// The largest difference of one channel over all pixels (alpha left out unless
// withAlpha); kSizesDiffer when the sizes differ.
int MaxChannelDifference(const TBitmap32& a, const TBitmap32& b, bool withAlpha = true);

// The mean difference of the colour channels (not alpha) over all pixels; the sizes
// must be equal.
double MeanChannelDifference(const TBitmap32& a, const TBitmap32& b);

// The same size and every pixel equal.
bool SamePixels(const TBitmap32& a, const TBitmap32& b);

// Empty where got has want's size and pixels; else where they first differ, for a
// failure message that points at the pixel.
std::string PixelDifference(const TBitmap32& got, const TBitmap32& want);

}  // namespace orv::test
