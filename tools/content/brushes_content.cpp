// Draws the retouch workshop's brush pictures into <output folder>: grey pictures where
// white paints at full weight and black not at all (soft and hard round, chalk,
// splatter, star, grass), 128 pixels square.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "tools/content/content_kit.h"

namespace orv {
namespace {

constexpr int Size = 128;
constexpr double Centre = Size / 2.0;
constexpr double Radius = Size / 2.0 - 2;

// A small seeded generator, so that the pictures come out the same on every run.
struct TRandom {
  uint32_t State;
  double Next() {
    State = State * 1664525u + 1013904223u;
    return (State >> 8) / double(1u << 24);
  }
};

// Coverage by 4 x 4 samples per pixel of an inside test.
void Supersample(TBitmap32& b, const std::function<double(double x, double y)>& value) {
  b.SetSize(Size, Size);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      double sum = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) sum += value(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      const uint8_t g = content::Byte(255 * sum / 16);
      b.SetPixel(x, y, Color32(g, g, g));
    }
}

void SoftRound(TBitmap32& b) {
  Supersample(b, [](double x, double y) {
    const double d = std::hypot(x - Centre, y - Centre) / Radius;
    return d >= 1 ? 0.0 : (1 - d * d) * (1 - d * d);
  });
}

void HardRound(TBitmap32& b) {
  Supersample(b, [](double x, double y) { return std::hypot(x - Centre, y - Centre) <= Radius ? 1.0 : 0.0; });
}

void Chalk(TBitmap32& b) {
  // Grain from value noise, kept where the falloff of a round brush is stronger.
  const std::vector<content::TPeriodicNoise> grain = content::Octaves(16, 3, 41);
  Supersample(b, [&](double x, double y) {
    const double d = std::hypot(x - Centre, y - Centre) / Radius;
    if (d >= 1) return 0.0;
    const double n = content::Turbulence(grain, x / Size, y / Size);
    return n > 0.35 + 0.5 * d ? 1.0 : 0.0;
  });
}

void Splatter(TBitmap32& b) {
  struct Drop { double X, Y, R; };
  std::vector<Drop> drops;
  TRandom rnd{7};
  drops.push_back({Centre, Centre, 22});
  for (int i = 0; i < 40; ++i) {
    const double angle = rnd.Next() * 6.2831853, dist = std::sqrt(rnd.Next()) * (Radius - 10);
    drops.push_back({Centre + std::cos(angle) * dist, Centre + std::sin(angle) * dist, 1.5 + rnd.Next() * 7 * (1 - dist / Radius)});
  }
  Supersample(b, [&](double x, double y) {
    for (const Drop& d : drops)
      if (std::hypot(x - d.X, y - d.Y) <= d.R) return 1.0;
    return 0.0;
  });
}

void Star(TBitmap32& b) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 10; ++i) {
    const double angle = -1.5707963 + i * 3.14159265 / 5, r = (i % 2) ? Radius * 0.42 : Radius;
    points.push_back({Centre + std::cos(angle) * r, Centre + std::sin(angle) * r});
  }
  Supersample(b, [&](double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? 1.0 : 0.0;
  });
}

void Grass(TBitmap32& b) {
  // Blades from the bottom edge, each a curve that bends to one side and thins to a tip.
  struct Blade { double Root, Height, Bend, Width; };
  std::vector<Blade> blades;
  TRandom rnd{19};
  for (int i = 0; i < 11; ++i)
    blades.push_back({14 + i * 10 + rnd.Next() * 6, 60 + rnd.Next() * 60, (rnd.Next() - 0.5) * 60, 3 + rnd.Next() * 3});
  Supersample(b, [&](double x, double y) {
    for (const Blade& bl : blades) {
      const double t = (Size - y) / bl.Height;  // 0 at the root, 1 at the tip
      if (t < 0 || t > 1) continue;
      const double cx = bl.Root + bl.Bend * t * t;
      if (std::abs(x - cx) <= bl.Width * (1 - t)) return 1.0;
    }
    return 0.0;
  });
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  return content::WritePictures(argc, argv, {
      {"soft-round.png", SoftRound}, {"hard-round.png", HardRound}, {"chalk.png", Chalk},
      {"splatter.png", Splatter},    {"star.png", Star},            {"grass.png", Grass},
  });
}
