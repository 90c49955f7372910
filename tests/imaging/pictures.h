// Small pictures made by the tests, and ways to compare them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gfx/bitmap32.h"

namespace orv::test {

enum TAlphaKind { akOpaque, akRamp, akCutOut };

// Smooth gradients with a few hard edges: something a photo codec meets, small enough
// to keep the tests quick. akRamp varies alpha over the whole range; akCutOut has
// only 0 and 255.
inline void MakePicture(TBitmap32& b, int32_t w, int32_t h, TAlphaKind alpha = akOpaque) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t r = uint8_t(x * 255 / std::max(w - 1, 1));
      uint8_t g = uint8_t(y * 255 / std::max(h - 1, 1));
      uint8_t bl = uint8_t(((x / 8 + y / 8) & 1) ? 200 : 40);
      uint8_t a = 255;
      if (alpha == akRamp) a = uint8_t((x * 7 + y * 13) & 255);
      if (alpha == akCutOut) a = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (w * w) / 9 ? 255 : 0;
      b.SetPixel(x, y, Color32(r, g, bl, a));
    }
}

// Only soft changes, as in most of a photo: lossy codecs should come close here.
inline void MakeSmoothPicture(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 255 / std::max(w - 1, 1)), uint8_t(y * 255 / std::max(h - 1, 1)),
                               uint8_t(128 + 100 * std::sin(x * 0.1) * std::cos(y * 0.13))));
}

// Few colours: for palette formats.
inline void MakeFlatPicture(TBitmap32& b, int32_t w, int32_t h, int colours, bool transparentCorner = false) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int i = (x / 3 + y / 2) % colours;
      TColor32 c = Color32(uint8_t(i * 37), uint8_t(255 - i * 53), uint8_t(i * 91));
      if (transparentCorner && x < w / 4 && y < h / 4) c = 0;
      b.SetPixel(x, y, c);
    }
}

inline int MaxChannelDifference(const TBitmap32& a, const TBitmap32& b, bool withAlpha = true) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1000;
  int worst = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      for (int s = 0; s < (withAlpha ? 32 : 24); s += 8)
        worst = std::max(worst, std::abs(int((a.Pixel(x, y) >> s) & 255) - int((b.Pixel(x, y) >> s) & 255)));
  return worst;
}

inline double MeanChannelDifference(const TBitmap32& a, const TBitmap32& b) {
  double sum = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      for (int s = 0; s < 24; s += 8) sum += std::abs(int((a.Pixel(x, y) >> s) & 255) - int((b.Pixel(x, y) >> s) & 255));
  return sum / (3.0 * double(a.PixelCount()));
}

inline bool SamePixels(const TBitmap32& a, const TBitmap32& b) { return MaxChannelDifference(a, b) == 0; }

}  // namespace orv::test
