/*
 * Pixel passes over 32-bit bitmaps that keep alpha in the top byte: colour changes, noise, a
 * shift, a bevel and a reflection. Passes whose rows don't depend on each other go through
 * ForRows, while noise walks the pixels in order because its random sequence is shared state. The
 * bevel and the reflection work with a copy, so that no pixel is computed from one already
 * changed. The bevel chains the small colour helpers: CosAngle gives the light, AdjustHSL applies
 * it, then ScaleAlpha and PremultiplyByAlpha finish the pixel.
 */
#include "effects/pixel_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/clamp.h"
#include "platform/gfx/row_workers.h"

namespace orv {

// ---------------------------------------------------------------- colour passes

void InvertRGB(TBitmap32& bitmap) {
  ForRows(bitmap.Height(), bitmap.PixelCount(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) p[x] ^= 0x00FFFFFF;
  });
}

void ConvertToGrayscale(TBitmap32& bitmap) {
  ForRows(bitmap.Height(), bitmap.PixelCount(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const TColor32 c = p[x];
      const uint32_t r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
      // Transparent pixels keep their hidden colour, and pixels already grey skip the
      // floating-point work.
      if ((c >> 24) == 0 || (r == g && g == b)) continue;
      // The weights add up to 1, so white stays white; 200, 100, 50 gives 59.8 + 58.7 + 5.7 =
      // 124.2, stored as 124.
      const uint32_t v = static_cast<uint32_t>(ClampByte(static_cast<int32_t>(std::nearbyint(0.299 * r + 0.587 * g + 0.114 * b))));
      p[x] = (c & 0xFF000000) | (v << 16) | (v << 8) | v;
    }
  });
}

// Built at the first call and kept, so both noise passes without a generator of their own continue
// one sequence.
TNoiseRandom& NoiseRandom() {
  static TNoiseRandom random;
  return random;
}

// Noise draws its numbers in pixel order from one sequence, so it stays on one thread.
void AddColorNoise(TBitmap32& bitmap, int32_t amount, TNoiseRandom& random) {
  if (amount <= 0) return;
  const int32_t half = amount / 2;
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    const TColor32 c = p[i];
    // A transparent pixel draws no numbers, so the noise on later pixels depends on how many
    // visible ones precede them.
    if ((c >> 24) == 0) continue;
    const uint32_t r = ClampByte(int32_t(RedComponent(c)) + random.Random(amount) - half);
    const uint32_t g = ClampByte(int32_t(GreenComponent(c)) + random.Random(amount) - half);
    const uint32_t b = ClampByte(int32_t(BlueComponent(c)) + random.Random(amount) - half);
    p[i] = (c & 0xFF000000) | (r << 16) | (g << 8) | b;
  }
}

void AddColorNoise(TBitmap32& bitmap, int32_t amount) { AddColorNoise(bitmap, amount, NoiseRandom()); }

void AddMonoNoise(TBitmap32& bitmap, int32_t amount, TNoiseRandom& random) {
  if (amount <= 0) return;
  const int32_t half = amount / 2;
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    const TColor32 c = p[i];
    if ((c >> 24) == 0) continue;
    // One draw moves all three channels equally, which changes brightness and keeps their
    // differences until one is clamped at 0 or 255.
    const int32_t d = random.Random(amount) - half;
    const uint32_t r = ClampByte(int32_t(RedComponent(c)) + d);
    const uint32_t g = ClampByte(int32_t(GreenComponent(c)) + d);
    const uint32_t b = ClampByte(int32_t(BlueComponent(c)) + d);
    p[i] = (c & 0xFF000000) | (r << 16) | (g << 8) | b;
  }
}

void AddMonoNoise(TBitmap32& bitmap, int32_t amount) { AddMonoNoise(bitmap, amount, NoiseRandom()); }

// ---------------------------------------------------------------- shifts

void ShiftBitmap(TBitmap32& bitmap, int32_t dx, int32_t dy) {
  const int64_t count = bitmap.PixelCount();
  // The bitmap is moved as one run of memory: at width 100, dx 3 and dy 2 make 203 pixels. What
  // leaves a row's end therefore enters the next row, and only the pixels freed at the run's start
  // or end are cleared.
  const int64_t n = int64_t(dx) + int64_t(dy) * bitmap.Width();
  if (n == 0 || n > count || -n > count) return;
  TColor32* p = bitmap.Bits();
  const int64_t m = n > 0 ? n : -n;
  if (n > 0) {
    std::memmove(p + m, p, size_t(count - m) * sizeof(TColor32));
    std::fill_n(p, m, TColor32(0));
  } else {
    std::memmove(p, p + m, size_t(count - m) * sizeof(TColor32));
    std::fill_n(p + (count - m), m, TColor32(0));
  }
  bitmap.Changed();
}

// ---------------------------------------------------------------- relief

float CosAngle(const TVector3f& v, const TVector3f& n) {
  const double lengths = std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z) *
                         std::sqrt(double(n.X) * n.X + double(n.Y) * n.Y + double(n.Z) * n.Z);
  // A vector of no length has no direction; answering 1 avoids dividing by zero.
  if (lengths <= 1e-40) return 1.0f;
  return static_cast<float>((double(v.X) * n.X + double(v.Y) * n.Y + double(v.Z) * n.Z) / lengths);
}

TColor32 AdjustHSL(TColor32 color, float dh, float ds, float dl) {
  float h, s, l;
  Color32ToHSL(color, h, s, l);
  // Hue is clamped, not wrapped: 0.9 + 0.2 stops at 1.
  h = std::clamp(h + dh, 0.0f, 1.0f);
  s = std::clamp(s + ds, 0.0f, 1.0f);
  l = std::clamp(l + dl, 0.0f, 1.0f);
  return (HSLToColor32(h, s, l) & 0x00FFFFFF) | (color & 0xFF000000);
}

TColor32 ScaleAlpha(TColor32 color, float f) {
  // Written as a negation so that NaN also returns the colour unchanged, as 1 and above do.
  if (!(f < 1.0f)) return color;
  const double a = std::trunc(double(f) * double(color >> 24));
  return (color & 0x00FFFFFF) | (static_cast<TColor32>(std::clamp(a, 0.0, 255.0)) << 24);
}

TColor32 PremultiplyByAlpha(TColor32 color) {
  const uint32_t a = color >> 24;
  if (a == 0) return 0;
  if (a == 255) return color;
  // Integer division rounds down: 200 at alpha 128 becomes 25600 / 255 = 100.
  const uint32_t r = RedComponent(color) * a / 255, g = GreenComponent(color) * a / 255,
                 b = BlueComponent(color) * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void BevelFromAlpha(TBitmap32& bitmap, float azimuth, float postBlur, float depth, float amount) {
  if (amount == 0) return;
  TBitmap32 copy;
  copy.Assign(bitmap);
  // The amount serves twice, as the blur radius here and as the light's strength below; clamping
  // first keeps the cast within int32_t.
  StackBlur(copy, static_cast<int32_t>(std::nearbyint(std::clamp(amount, -1e9f, 1e9f))));
  const float t = azimuth * float(M_PI) / 180.0f;
  const TVector3f light{std::cos(t), 0.0f, std::sin(t)};
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Each pixel reads only the blurred copy and writes only itself: any row order will do.
  if (w >= 2 && h >= 2) {
    // The slope needs the neighbours to the right and below, so the last row and column stay
    // unlit.
    ForRows(h - 1, int64_t(w) * (h - 1), [&](int32_t y) {
      TColor32* p = bitmap.ScanLine(y);
      const TColor32* c0 = copy.ScanLine(y);
      const TColor32* c1 = copy.ScanLine(y + 1);
      for (int32_t x = w - 2; x >= 0; --x) {
        const uint32_t g = p[x] >> 24;
        if (g == 0) continue;
        const float aB = float(c1[x] >> 24) / 255.0f;
        const float aR = float(c0[x + 1] >> 24) / 255.0f;
        const float aD = float(c1[x + 1] >> 24) / 255.0f;
        const float dR = (aR - aD) * 0.3f * depth;
        const float dB = (aB - aD) * 0.3f * depth;
        // Flat alpha gives the normal (0, 1, 0), at right angles to the light, so the cosine is 0
        // and the lightness stays.
        const float s = CosAngle(light, TVector3f{-dR, 1.0f, -dB}) * amount;
        p[x] = PremultiplyByAlpha(ScaleAlpha(AdjustHSL(p[x], 0, 0, 0.9f * s), float(g) / 255.0f));
      }
    });
  }
  const int32_t post = static_cast<int32_t>(std::nearbyint(std::clamp(postBlur, -1e9f, 1e9f)));
  if (post > 0) StackBlur(bitmap, post);
  bitmap.Changed();
}

void BuildReflection(TBitmap32* bitmap, int32_t step, int32_t startPercent) {
  if (!bitmap || bitmap->Empty()) return;
  TBitmap32& b = *bitmap;
  TBitmap32 copy;
  copy.Assign(b);
  const int32_t h = b.Height(), w = b.Width();
  // Below 100 rows the factor stays 1, so startPercent then counts rows; at 200 rows, 50 starts at
  // row 100.
  const double f = std::max(1.0, double(h) / 100.0);
  const double start = std::nearbyint(std::clamp(f * double(startPercent), 0.0, double(h)));
  const int32_t i0 = static_cast<int32_t>(start);
  const int32_t s = step >= 2 ? step : 1;
  uint32_t j = 0;
  for (int32_t i = i0; i < h; ++i) {
    const TColor32* src = b.ScanLine(i);
    TColor32* dst = copy.ScanLine(h - 1 - i);
    for (int32_t x = 0; x < w; ++x)
      if ((src[x] >> 24) >= 254) dst[x] = (src[x] & 0x00FFFFFF) | (j << 24);
    // The first source row is written with alpha 0. From row 100 with step 2, rows 101 and 102 get
    // 1, and 103 and 104 get 2, up to 255.
    if (i % s == 0) j = std::min<uint32_t>(j + 1, 255);
  }
  TakePixels(b, copy);
}

}  // namespace orv
