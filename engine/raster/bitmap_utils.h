// The pixel routines the engine and the effects share: compositing with a master
// alpha, whole-bitmap colour passes, rotations, flips and shifts, the box reduction,
// the blur families (stack blur, box passes on integer buffers and their Gaussian
// approximation), the bevel's relief lighting, the reflection mirror, clamps and
// distances. Bitmaps hold straight (not premultiplied) alpha.
//
// Integer blur buffers: several routines reuse a bitmap's pixel memory as width x
// height 32-bit integers (alpha x 256) between AlphaToBlurBuffer and
// BlurBufferToColor; a bitmap in that state is not a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/resampler.h"
#include "platform/gfx/transfer.h"  // StretchTransferBitmap, StretchTransferWithDstResampler

namespace orv {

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

// ---- Colour passes

void InvertRGB(TBitmap32& bitmap);  // alpha kept, transparent pixels too
// Coloured, not fully transparent pixels become round(0.299 R + 0.587 G + 0.114 B) grey.
void ConvertToGrayscale(TBitmap32& bitmap);

// The generator the noise routines draw from: a 32-bit linear congruential sequence,
// so that a given seed always gives the same noise. Random(n) is in [0, n).
class TNoiseRandom {
public:
  explicit TNoiseRandom(uint32_t seed = 0) : FSeed(seed) {}
  void SetSeed(uint32_t seed) { FSeed = seed; }
  uint32_t Seed() const { return FSeed; }
  int32_t Random(int32_t n) {
    FSeed = FSeed * 0x08088405u + 1;
    return n > 0 ? static_cast<int32_t>((uint64_t(FSeed) * uint32_t(n)) >> 32) : 0;
  }

private:
  uint32_t FSeed;
};

// The process-wide generator the one-argument forms use.
TNoiseRandom& NoiseRandom();

// For pixels with alpha: each colour channel gets its own Random(amount) - amount div 2.
void AddColorNoise(TBitmap32& bitmap, int32_t amount, TNoiseRandom& random);
void AddColorNoise(TBitmap32& bitmap, int32_t amount);
// As AddColorNoise with one number per pixel for all three channels.
void AddMonoNoise(TBitmap32& bitmap, int32_t amount, TNoiseRandom& random);
void AddMonoNoise(TBitmap32& bitmap, int32_t amount);

// ---- Geometry

void Rotate90CW(TBitmap32& bitmap);   // the top-left pixel goes to the top-right corner
void Rotate90CCW(TBitmap32& bitmap);  // the top-right pixel goes to the top-left corner
void Rotate180(TBitmap32& bitmap);
void FlipHorizontal(TBitmap32& bitmap);
void FlipVertical(TBitmap32& bitmap);
// Moves the whole pixel memory by dx + dy x width pixels in memory order (a horizontal
// shift carries pixels into the next row); the uncovered pixels become 0.
void ShiftBitmap(TBitmap32& bitmap, int32_t dx, int32_t dy);
// Reads src's memory as height rows of width pixels and writes pixel (x, y) at index
// y + x x height of dst's memory. Raises EInvalidArgument when either holds fewer than
// width x height pixels or both are the same bitmap.
void Transpose(const TBitmap32& src, TBitmap32& dst, int32_t width, int32_t height);

// Splits total into count whole spans whose sizes differ by at most 1, the longer ones
// spread evenly. Raises EInvalidArgument for a count below 1 or a negative total.
void DistributeSpans(int32_t total, int32_t count, std::vector<int32_t>& starts, std::vector<int32_t>& sizes);
// Area-averages srcRect of src into dstRect of dst. Both rectangles must lie inside
// their bitmaps and srcRect be at least as wide and high as dstRect: raises
// EInvalidArgument otherwise. An empty dstRect does nothing.
void BoxDownsample(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect);

// ---- Blurs and relief

// Stack blur of all four channels (straight alpha), rows then columns; nothing for a
// radius of 0 or less. Radii above StackBlurMaxRadius are taken as StackBlurMaxRadius.
constexpr int32_t StackBlurMaxRadius = 1000;
void StackBlur(TBitmap32& bitmap, int32_t radius);

// Integer blur buffers (see the top of this file).
void AlphaToBlurBuffer(TBitmap32* bitmap, float opacity);
void BlurBufferToColor(TBitmap32* bitmap, TColor32 color);
// dst[j] := (src[j - (window - 1 - ahead)] + ... + src[j + ahead]) div window over the
// memory as one run, values outside counting as 0. Nothing when the two hold different
// numbers of pixels, fewer pixels than window, or window < 1.
void BoxPass(const TBitmap32& src, TBitmap32& dst, int32_t ahead, int32_t window);
void GaussianBlurBuffer(TBitmap32& bitmap, float radius);  // four box passes per axis
void BoxBlurBuffer(TBitmap32& bitmap, float radius);       // one box pass per axis

// A picture blur close to a Gaussian: four box passes of round(radius) pixels per axis
// (2 becomes 3; below 2 nothing) over all four channels, edges repeated. Its standard
// deviation is sqrt((w^2 - 1) / 3) for the window w.
void GaussianBlur32(TBitmap32& bitmap, float radius);

struct TVector3f {
  float X = 0, Y = 0, Z = 0;
};

float CosAngle(const TVector3f& v, const TVector3f& n);
TColor32 AdjustHSL(TColor32 color, float dh, float ds, float dl);
TColor32 ScaleAlpha(TColor32 color, float f);
TColor32 PremultiplyByAlpha(TColor32 color);
// Lights the picture as a relief of its (blurred) alpha from the azimuth in degrees.
void BevelFromAlpha(TBitmap32& bitmap, float azimuth, float postBlur, float depth, float amount);

// Mirrors the opaque rows from startPercent of the height on into the upper rows,
// fading in by one alpha step every `step` rows.
void BuildReflection(TBitmap32* bitmap, int32_t step, int32_t startPercent);

// ---- Clamps and distances

constexpr int32_t Clamp(int32_t value, int32_t min, int32_t max) {
  return value < min ? min : value > max ? max : value;
}
constexpr int32_t ClampByte(int32_t value) { return Clamp(value, 0, 255); }
constexpr uint8_t ClampToByte(int32_t value) { return static_cast<uint8_t>(Clamp(value, 0, 255)); }
int32_t RoundClamp(int32_t min, int32_t max, double value);

int64_t PointDistanceSq(const TPoint& p, const TPoint& q);
double PointSegmentDistanceSq(const TPoint& p, const TPoint& a, const TPoint& b);

}  // namespace orv
