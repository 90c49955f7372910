// Photos into the engine and back out: decoding any picture into a TBitmap32 at the
// resolution it is shown at (at most 300 dpi), its pixels in a mapped temporary file,
// and encoding a TBitmap32 as PNG when it has transparency, else as JPEG.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace imaging {
class TJpegBandReader;
}

// Decodes the stream from its position (format told by content) into bitmap, unless
// bitmap already has pixels (then nothing happens). With WidthMM, HeightMM and Dpi
// above 0, a picture larger than its shown size at min(Dpi, 300) in both directions is
// reduced so that the side that limits keeps exactly its shown size and the other is
// at least its shown size. A JPEG is reduced as it is decoded, on the row workers, and
// read from a stream that is not a memory stream in pieces, never gathered into one
// copy. Raises EImageError for pictures that cannot be read; bitmap is empty then.
void LoadBitmap32FromStream(TBitmap32& bitmap, TStream& stream, float widthMM, float heightMM, float dpi);

// The size LoadBitmap32FromStream gives a picture of width x height pixels shown at
// widthMM x heightMM at dpi: reduced only where it is larger than that.
TPoint LoadedSize(int32_t width, int32_t height, float widthMM, float heightMM, float dpi);

// The JPEG of reader (not started yet) decoded at target, at most its own size: the
// DCT's scale brings it near, the reduction on the row workers the rest, band by band.
// Raises EImageError when the picture ends before its last row; bitmap is empty then.
void DecodeJpegAtSize(imaging::TJpegBandReader& reader, TPoint target, TBitmap32& bitmap);

// PNG when any pixel's alpha is below 255, else JPEG at quality 100 (4:4:4).
void SaveBitmap32ToStream(const TBitmap32& bitmap, TStream& stream);

}  // namespace orv
