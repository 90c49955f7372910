// Pictures that cameras store sideways or mirrored with an EXIF orientation saying how
// to show them: the tag read as a plain value, and the pixels turned or flipped upright.
// The quarter turns and flips are the ones the rest of the program turns pictures with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/bitmap32.h"

namespace orv {

// The EXIF orientation of the bytes, 1 to 8; 1 when they carry none or exiv2 cannot read
// them (whether the picture itself decodes is the codec's to say).
int ExifOrientationOf(const uint8_t* data, size_t size);

// Orientations 5 to 8 store the picture with its sides exchanged.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
// Orientations 2, 4, 5 and 7 mirror the picture as well; no quarter turn undoes them.
inline bool OrientationMirrors(int orientation) {
  return orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
}

// Turns or flips a picture stored with an EXIF orientation (1 to 8) so that it shows
// upright; anything else leaves it as it is. Listeners hear of one change.
void OrientBitmap(TBitmap32& bitmap, int orientation);

}  // namespace orv
