// Pictures the tests and benchmarks make: random pixels for checking a fast path
// against a plain one, small photo-like, smooth and flat pictures for the codecs, and
// large photo-like ones for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv::test {

// Every pixel an independent 32-bit random value (alpha included), the same for a seed.
void FillRandom(TBitmap32& b, uint32_t seed);

// Random pixels with every kind a blend or a colour pass branches on, in about equal
// shares: fully transparent, opaque, half transparent, and grey.
void FillRandomMixed(TBitmap32& b, uint32_t seed);

// Takes a block of the scratch arena for so many pixels, fills it with a pattern and
// gives it back, so that the pass after it finds the arena's memory dirty, as in a
// program that has run passes before.
void DirtyScratch(int64_t pixels);

enum TAlphaKind { akOpaque, akRamp, akCutOut };

// Smooth gradients with a few hard edges: something a photo codec meets, small enough
// to keep the tests quick. akRamp varies alpha over the whole range; akCutOut has
// only 0 and 255.
void MakePicture(TBitmap32& b, int32_t w, int32_t h, TAlphaKind alpha = akOpaque);

// Only soft changes, as in most of a photo: lossy codecs should come close here.
void MakeSmoothPicture(TBitmap32& b, int32_t w, int32_t h);

// Few colours: for palette formats.
void MakeFlatPicture(TBitmap32& b, int32_t w, int32_t h, int colours, bool transparentCorner = false);

// An opaque photo-like picture: smooth shading, hard edges and fine grain, so that
// every filter tap and every coder decision has something to work on. The seed moves
// the grain and the shading.
void MakePhotoLike(TBitmap32& b, int32_t w, int32_t h, uint32_t seed = 0);

// Raw RGBA files (R, G, B, A bytes a pixel, rows from the top), as the comparison
// scripts hand pictures to their peers. ReadRawRgba sizes b to w x h; false when the
// file cannot be read or is short, or cannot be written.
bool ReadRawRgba(const std::string& name, TBitmap32& b, int32_t w, int32_t h);
bool WriteRawRgba(const std::string& name, const TBitmap32& b);

// The bounding box of the pixels that are not the ground colour; empty when none.
TRect InkedRect(const TBitmap32& b, TColor32 ground);

}  // namespace orv::test
