// The picture adjustments a bitmap shape's recorded operations replay: contrast,
// channel offsets, hue/saturation shifts, a 3 x 3 filter, threshold and histogram
// equalisation, bump lighting, a lens, a wave and gamma. Each works on a TBitmap32 in
// place, never changes alpha, and changes only visible pixels (alpha above 0) except
// where a definition says otherwise; geometric ones (lens, wave) move colour and alpha
// together. Each raises EInvalidArgument for parameters it cannot use (a zero divisor,
// a zero wavelength, a gamma of 0 or less) before touching a pixel.
//
// Definitions (v a colour channel 0..255, results rounded to nearest, halves away from
// zero, and limited to 0..255):
//  Contrast(a):        v' = (v - 128) x (100 + a) / 100 + 128; a is limited to -100..1000,
//                      -100 turning everything mid grey, 0 changing nothing.
//  IntensityRGBall:    v' = v + offset of that channel.
//  HSVvar(h, s, v):    hue turns by h degrees; saturation and value move by s and v
//                      hundredths, each limited to 0..1.
//  HSLvar(h, s, l):    the same in hue, saturation and lightness.
//  ApplyFilter:        v' = sum(k(i, j) x v(x + i, y + j)) / divisor over the 3 x 3
//                      neighbourhood (edges repeated), rows of the kernel top to bottom.
//  Threshold(lo, hi, loValue, hiValue): per channel, v <= lo -> loValue's, v >= hi ->
//                      hiValue's, others keep v (lo and hi are colours, one limit per
//                      channel; when lo >= hi, v <= lo wins).
//  HistEqualize(lo, hi): per channel, cumulative-histogram equalisation of the visible
//                      pixels onto lo..hi of that channel: v' = lo + (hi - lo) x
//                      (cdf(v) - cdf(min)) / (n - cdf(min)).
//  HistAutoEqualize:   per channel, the 0.5 % and 99.5 % points of the visible pixels
//                      stretched linearly onto 0..255 (nothing when they coincide).
//  BumpMapping(x, y, w, h, depth, colour): the luminance as a relief, lit from a
//                      spot at (x, y) above the picture; the light falls off to 0 over
//                      the ellipse of radii w and h around it; depth (percent) scales the
//                      relief; v' = v x shade + colour x shade x highlight.
//  Lens(x, y, w, h, refraction): inside the ellipse of the rectangle (x, y, w, h) a
//                      pixel at normalised radius r reads the source at radius r^k
//                      (k = refraction, 1 nothing, above 1 magnifies the middle),
//                      nearest pixel.
//  Wave(amplitude, wavelength, phase, reflective): row y shifts sideways by amplitude x
//                      sin(2 pi y / wavelength + phase degrees); what comes from
//                      outside mirrors back (reflective) or repeats the edge pixel.
//  GammaCorrect(g, r, g, b): v' = 255 x (v / 255)^(1 / g) on the chosen channels.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/bitmap32.h"

namespace orv {

// s / w (truncated) for 0 <= s < 2^52 and w > 0, given inverse = 1.0 / w: one
// multiplication corrected by one where it rounded across a whole number, in place of
// an integer division, which would cost most of a per-pixel pass.
inline int64_t DivideByInverse(int64_t s, int64_t w, double inverse) {
  int64_t q = int64_t(double(s) * inverse);
  if (q * w > s) --q;
  else if ((q + 1) * w <= s) ++q;
  return q;
}

void ContrastOp(TBitmap32& bitmap, int32_t amount);
void IntensityRGBall(TBitmap32& bitmap, int32_t red, int32_t green, int32_t blue);
void HSVvar(TBitmap32& bitmap, int32_t hue, int32_t saturation, int32_t value);
void HSLvar(TBitmap32& bitmap, int32_t hue, int32_t saturation, int32_t lightness);
void ApplyFilter(TBitmap32& bitmap, const std::array<int32_t, 9>& kernel, int32_t divisor);
void Threshold(TBitmap32& bitmap, TColor32 downLimit, TColor32 upLimit, TColor32 downValue, TColor32 upValue);
void HistEqualize(TBitmap32& bitmap, TColor32 low, TColor32 high);
void HistAutoEqualize(TBitmap32& bitmap);
void BumpMapping(TBitmap32& bitmap, int32_t x, int32_t y, int32_t width, int32_t height, int32_t depth,
                 TColor32 color);
void Lens(TBitmap32& bitmap, int32_t x, int32_t y, int32_t width, int32_t height, double refraction);
void Wave(TBitmap32& bitmap, int32_t amplitude, int32_t wavelength, int32_t phase, bool reflective);
void GammaCorrect(TBitmap32& bitmap, double gamma, bool red, bool green, bool blue);

}  // namespace orv
