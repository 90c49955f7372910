// Photos into the engine and back out: decoding any picture into a TBitmap32 at the
// resolution it is shown at (at most 300 dpi), its pixels in a mapped temporary file,
// and encoding a TBitmap32 as PNG when it has transparency, else as JPEG.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"
#include "platform/rtl/stream.h"

namespace orv {

// Decodes the stream from its position (format told by content) into bitmap, unless
// bitmap already has pixels (then nothing happens). With WidthMM, HeightMM and Dpi
// above 0, a picture larger than its shown size at min(Dpi, 300) in both directions is
// reduced so that the side that limits keeps exactly its shown size and the other is
// at least its shown size. A JPEG is reduced as it is decoded, on the row workers, and
// read from a stream that is not a memory stream in pieces, never gathered into one
// copy. Raises EImageError for pictures that cannot be read; bitmap is empty then.
void LoadBitmap32FromStream(TBitmap32& bitmap, TStream& stream, float widthMM, float heightMM, float dpi);

// PNG when any pixel's alpha is below 255, else JPEG at quality 100 (4:4:4).
void SaveBitmap32ToStream(const TBitmap32& bitmap, TStream& stream);

// The size (X width, Y height) a width x height picture is reduced to for a target of targetWidth x
// targetHeight pixels: unchanged unless it is larger in both directions; else scaled
// by the larger of the two ratios (the limiting side), the other side truncated but at
// least 1.
TPoint ReducedSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight);

// Resamples source into target (already sized, smaller or not) with a triangle filter
// as wide as the reduction, on premultiplied colours so that transparent pixels do not
// bleed. Rows are split over the row workers.
void ReduceBitmap32Linear(const TBitmap32& source, TBitmap32& target);

namespace bitmap_io_detail {
// The loops the reduction runs: the plain ones, which the others are checked against
// byte for byte; 128-bit ones; 256-bit ones for rows without transparency. The default
// is the best the processor has; never set more than BestReduceLoops().
enum TReduceLoops : int { rlPlain = 0, rlSse2 = 1, rlAvx2 = 2 };
TReduceLoops BestReduceLoops();
extern TReduceLoops ReduceLoops;
}  // namespace bitmap_io_detail

}  // namespace orv
