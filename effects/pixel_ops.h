// The whole-bitmap passes only effects run: the filters' inversion, greyscale and
// noise, the bevel's relief lighting, the reflection's mirror, the shadow's shift.
// Bitmaps hold straight (not premultiplied) alpha.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"

namespace orv {

// ---- Colour passes and noise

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

// ---- Relief and mirror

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

// ---- Shifts

// Moves the whole pixel memory by dx + dy x width pixels in memory order (a horizontal
// shift carries pixels into the next row); the uncovered pixels become 0.
void ShiftBitmap(TBitmap32& bitmap, int32_t dx, int32_t dy);

}  // namespace orv
