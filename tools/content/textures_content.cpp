// The textures of data/textures/: four 512 x 512 tiles of seeded noise that repeats
// with the tile, so that they wrap without a seam, and beside them the texture
// browser's folders Paper/ and Fabric/ of two JPEG tiles each.
// `textures_content <data folder>`.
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

  // The browser's folders: what "textury" lists are JPEG tiles only.
  std::filesystem::create_directories(folder / "Paper");
  std::filesystem::create_directories(folder / "Fabric");
  const auto laid = Octaves(4, 3, 501);
  Tile(b, [&](double u, double v) {
    // Laid paper: faint parallel lines of the mould every 8 px over soft clouds.
    const double lines = std::pow(std::fabs(std::sin(v * 2 * Pi * 64)), 12) * 6;
    const double g = (Turbulence(laid, u, v) - 0.5) * 14 - lines;
    return Color32(Byte(240 + g), Byte(232 + g), Byte(212 + g));
  });
  WriteJpeg(b, folder / "Paper" / "laid.jpg", 90);
  const auto flecks = Octaves(32, 2, 502);
  const auto pulp = Octaves(4, 3, 503);
  Tile(b, [&](double u, double v) {
    // Recycled paper: grey pulp with dark flecks.
    const double f = Turbulence(flecks, u, v);
    const double g = (Turbulence(pulp, u, v) - 0.5) * 16 - (f > 0.68 ? (f - 0.68) * 260 : 0);
    return Color32(Byte(214 + g), Byte(210 + g), Byte(198 + g));
  });
  WriteJpeg(b, folder / "Paper" / "recycled.jpg", 90);
  const auto twill = Octaves(16, 2, 504);
  Tile(b, [&](double u, double v) {
    // Denim: a diagonal twill of blue threads on white.
    const double diagonal = std::sin((u * 2 + v) * 2 * Pi * 48);
    const double g = diagonal * 18 + (Turbulence(twill, u, v) - 0.5) * 26;
    return Color32(Byte(58 + g * 0.6), Byte(84 + g * 0.8), Byte(132 + g));
  });
  WriteJpeg(b, folder / "Fabric" / "denim.jpg", 90);
  const auto felt = Octaves(8, 4, 505);
  Tile(b, [&](double u, double v) {
    // Felt: matted red fibres without a weave.
    const double g = (Turbulence(felt, u, v) - 0.5) * 40;
    return Color32(Byte(168 + g), Byte(44 + g * 0.4), Byte(52 + g * 0.4));
  });
  WriteJpeg(b, folder / "Fabric" / "felt.jpg", 90);
  return 0;
}
