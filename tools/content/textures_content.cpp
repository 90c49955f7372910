// The textures of data/textures/: four 512 x 512 tiles of seeded noise that repeats
// with the tile, so that they wrap without a seam. `textures_content <data folder>`.
#include <cmath>

#include "tools/content/content_kit.h"

using namespace orv;
using namespace orv::content;

namespace {

constexpr int32_t N = 512;
constexpr double Pi = 3.14159265358979;

template <class Shade>
void Tile(TBitmap32& b, Shade shade) {
  for (int32_t y = 0; y < N; ++y)
    for (int32_t x = 0; x < N; ++x) b.SetPixel(x, y, shade(x / double(N), y / double(N)));
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = OutputFolder(argc, argv, "textures");
  TBitmap32 b(N, N);

  // Paper: soft cloudy fibres, nearly white.
  const auto paper = Octaves(4, 4, 101);
  Tile(b, [&](double u, double v) {
    const double g = (Turbulence(paper, u, v) - 0.5) * 18;
    return Color32(Byte(244 + g), Byte(241 + g), Byte(233 + g));
  });
  WritePng(b, folder / "paper.png");

  // Canvas: a coarse weave, threads crossing every 8 px, with uneven thickness.
  const auto threads = Octaves(16, 2, 202);
  Tile(b, [&](double u, double v) {
    const double warp = std::sin(u * 2 * Pi * 64), weft = std::sin(v * 2 * Pi * 64);
    const double over = (std::sin((u + v) * 2 * Pi * 32) > 0 ? warp : weft);
    const double g = over * 10 + (Turbulence(threads, u, v) - 0.5) * 14;
    return Color32(Byte(214 + g), Byte(204 + g), Byte(180 + g));
  });
  WritePng(b, folder / "canvas.png");

  // Linen: a fine, irregular weave of slubbed threads.
  const auto slubs = Octaves(32, 2, 303);
  const TPeriodicNoise slubbed(32, 4, 304);
  Tile(b, [&](double u, double v) {
    const double warp = std::sin(u * 2 * Pi * 128 + 3 * slubs[0].At(0, v)), weft = std::sin(v * 2 * Pi * 128);
    const double g = (warp + weft) * 5 + (slubbed.At(u, v) - 0.5) * 16 + (slubs[1].At(u, v) - 0.5) * 6;
    return Color32(Byte(226 + g), Byte(220 + g), Byte(204 + g));
  });
  WritePng(b, folder / "linen.png");

  // Kraft: brown paper with long fibres along its width.
  const auto fibres = Octaves(8, 3, 404);
  const TPeriodicNoise streaks(4, 64, 405);
  Tile(b, [&](double u, double v) {
    const double g = (Turbulence(fibres, u, v) - 0.5) * 20 + (streaks.At(u, v) - 0.5) * 12;
    return Color32(Byte(176 + g), Byte(134 + g * 0.9), Byte(92 + g * 0.8));
  });
  WritePng(b, folder / "kraft.png");
  return 0;
}
