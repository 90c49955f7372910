// The backgrounds of data/backgrounds/: four 3000 x 2000 JPEGs of seeded gradients
// under soft noise, smooth enough to stay below 400 KB each.
// `backgrounds_content <data folder>`.
#include <cmath>

#include "tools/content/content_kit.h"

using namespace orv;
using namespace orv::content;

namespace {

constexpr int32_t W = 3000, H = 2000;

struct TRgb {
  double R, G, B;
};

TRgb Mix(const TRgb& a, const TRgb& b, double t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

// A gradient from top to bottom colour along a direction (angle in degrees), a glow
// around (gx, gy) and low-frequency clouds of strength cloud.
void Background(TBitmap32& b, TRgb top, TRgb bottom, double angle, double gx, double gy, TRgb glow, double cloud,
                uint32_t seed) {
  const auto clouds = Octaves(3, 4, seed);
  const double a = angle * 3.14159265358979 / 180, dx = std::sin(a), dy = std::cos(a);
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = b.ScanLine(y);
    const double v = y / double(H);
    for (int32_t x = 0; x < W; ++x) {
      const double u = x / double(W);
      const double t = std::fmin(1.0, std::fmax(0.0, 0.5 + (u - 0.5) * dx + (v - 0.5) * dy));
      TRgb c = Mix(top, bottom, t * t * (3 - 2 * t));
      const double d = std::hypot((u - gx) * 1.5, v - gy);
      c = Mix(c, glow, std::exp(-d * d * 6) * 0.55);
      const double n = (Turbulence(clouds, u, v) - 0.5) * cloud;
      row[x] = Color32(Byte(c.R + n), Byte(c.G + n), Byte(c.B + n));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = OutputFolder(argc, argv, "backgrounds");
  TBitmap32 b(W, H);
  Background(b, {250, 214, 170}, {120, 150, 210}, 10, 0.7, 0.25, {255, 244, 214}, 20, 11);
  WriteJpeg(b, folder / "dawn.jpg", 80);
  Background(b, {190, 222, 160}, {60, 118, 70}, -20, 0.3, 0.2, {244, 250, 210}, 26, 22);
  WriteJpeg(b, folder / "meadow.jpg", 80);
  Background(b, {170, 214, 236}, {20, 70, 120}, 0, 0.5, 0.1, {236, 248, 255}, 22, 33);
  WriteJpeg(b, folder / "sea.jpg", 80);
  Background(b, {64, 40, 96}, {236, 120, 90}, 160, 0.45, 0.85, {255, 196, 120}, 18, 44);
  WriteJpeg(b, folder / "dusk.jpg", 80);
  return 0;
}
