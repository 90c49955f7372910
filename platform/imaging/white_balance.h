// White balance of a photo's pixels: a colour cast taken out either towards a
// reference colour the user picked as white, or by the grey-world rule.
//
// Definition. Only pixels with alpha above 0 are read and changed; alpha is never
// changed. Each colour channel v of a pixel becomes clamp(round(v x g), 0, 255), with
// one gain g per channel:
//   towards a reference (r, g, b): g = 255 / that channel of the reference (a channel
//     of 0 counts as 1), so that the reference colour itself becomes white;
//   automatic: g = M / the channel's mean over the pixels read, M the mean of the three
//     channel means, so that the picture's average turns grey at its own brightness; a
//     channel whose mean is 0 keeps gain 1, and a picture without such pixels stays.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/bitmap32.h"

namespace orv {

void WhiteBalanceToColor(TBitmap32& bitmap, uint8_t r, uint8_t g, uint8_t b);
void AutoWhiteBalance(TBitmap32& bitmap);

// The per-channel gains (red, green, blue) as above.
std::array<double, 3> ReferenceWhiteGains(uint8_t r, uint8_t g, uint8_t b);
std::array<double, 3> GreyWorldGains(const TBitmap32& bitmap);

}  // namespace orv
