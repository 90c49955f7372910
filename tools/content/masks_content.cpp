// Draws the mask library: grey pictures whose brightness becomes a shape's opacity
// when a bitmap mask stretches them over it. White inside, black at the border, soft
// or ragged edges in between; every random edge comes from a fixed seed, so the files
// come out the same on every run. Usage: masks_content <output folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/raster/contours.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/rasterizer.h"
#include "tools/content/content_kit.h"

namespace orv {
namespace {

constexpr int kSize = 1000;
constexpr double kPi = 3.14159265358979323846;

// Smooth 1D noise on a closed loop: a sum of sines with seeded phases and amplitudes
// falling with the frequency, in about -1..1.
class TLoopNoise {
public:
  TLoopNoise(uint32_t seed, int lowest, int highest) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0, 2 * kPi), amp(0.5, 1.0);
    double total = 0;
    for (int f = lowest; f <= highest; ++f) {
      const double a = amp(rng) / f;
      FTerms.push_back({double(f), phase(rng), a});
      total += a;
    }
    for (auto& t : FTerms) t.Amp /= total;
  }
  double At(double t) const {  // t in 0..1 around the loop
    double v = 0;
    for (const auto& term : FTerms) v += term.Amp * std::sin(2 * kPi * term.Freq * t + term.Phase);
    return v;
  }

private:
  struct TTerm { double Freq, Phase, Amp; };
  std::vector<TTerm> FTerms;
};

void Canvas(TBitmap32& b) {
  b.SetSize(kSize, kSize);
  b.Clear(0xFF000000);
}

void Fill(TBitmap32& b, const TArrayOfArrayOfFloatPoint& contours) { FillPolyPolygon(b, contours, 0xFFFFFFFF, pfWinding); }

// A closed outline from a radius function of the angle around the centre.
TArrayOfArrayOfFloatPoint Radial(const std::function<double(double)>& radius, int points = 2000) {
  TArrayOfArrayOfFloatPoint c(1);
  for (int i = 0; i < points; ++i) {
    const double t = double(i) / points, a = 2 * kPi * t, r = radius(t);
    c[0].push_back({float(500 + r * std::cos(a)), float(500 + r * std::sin(a))});
  }
  return c;
}

void SoftEllipse(TBitmap32& b) {
  Canvas(b);
  TArrayOfArrayOfFloatPoint c(1);
  for (int i = 0; i < 720; ++i) {
    const double a = 2 * kPi * i / 720;
    c[0].push_back({float(500 + 380 * std::cos(a)), float(500 + 330 * std::sin(a))});
  }
  Fill(b, c);
  FastBlur(b, 90);
}

void RoundedRectangle(TBitmap32& b) {
  Canvas(b);
  TArrayOfArrayOfFloatPoint c;
  AddRoundRectPoints(c, 90, 90, 820, 820, 140, 140, 1);
  Fill(b, c);
  FastBlur(b, 12);
}

void Heart(TBitmap32& b) {
  Canvas(b);
  TArrayOfArrayOfFloatPoint c(1);
  for (int i = 0; i < 1000; ++i) {
    const double t = 2 * kPi * i / 1000, s = std::sin(t);
    const double x = 16 * s * s * s;
    const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    c[0].push_back({float(500 + 25 * x), float(470 - 25 * y)});
  }
  Fill(b, c);
  FastBlur(b, 10);
}

void Star(TBitmap32& b) {
  Canvas(b);
  TArrayOfArrayOfFloatPoint c(1);
  for (int k = 0; k < 10; ++k) {
    const double a = (k * 36 - 90) * kPi / 180, r = k % 2 ? 190 : 430;
    c[0].push_back({float(500 + r * std::cos(a)), float(530 + r * std::sin(a))});
  }
  Fill(b, c);
  FastBlur(b, 8);
}

// Paper torn along every side: a square whose edge wanders by seeded noise of many
// frequencies, with a thin soft fringe.
void TornEdge(TBitmap32& b) {
  Canvas(b);
  const TLoopNoise coarse(17, 3, 12), fine(29, 20, 160);
  TArrayOfArrayOfFloatPoint c(1);
  const int perSide = 1200;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < perSide; ++i) {
      const double u = double(i) / perSide, t = (side + u) / 4;
      const double d = 22 * coarse.At(t) + 9 * fine.At(t);
      const double along = 110 + 780 * u, in = 110 + d;
      float x, y;
      switch (side) {
        case 0: x = float(along), y = float(in); break;
        case 1: x = float(kSize - in), y = float(along); break;
        case 2: x = float(kSize - along), y = float(kSize - in); break;
        default: x = float(in), y = float(kSize - along); break;
      }
      c[0].push_back({x, y});
    }
  Fill(b, c);
  FastBlur(b, 3);
}

// A broad brush stroke: a rounded patch whose outline frays into bristle streaks,
// drawn out sideways by a motion blur.
void BrushEdge(TBitmap32& b) {
  Canvas(b);
  const TLoopNoise ragged(41, 4, 10), bristles(53, 40, 220);
  Fill(b, Radial([&](double t) {
    const double a = 2 * kPi * t;
    // A squarish base (superellipse) so the stroke fills the frame.
    const double cx = std::abs(std::cos(a)), sy = std::abs(std::sin(a));
    const double base = 360 / std::pow(std::pow(cx, 4) + std::pow(sy, 4), 0.25);
    return std::min(base, 440.0) + 18 * ragged.At(t) + 14 * bristles.At(t);
  }, 4000));
  MotionBlur(b, 40, 0, b.BoundsRect());
  FastBlur(b, 4);
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  return content::WritePictures(argc, argv, {
      {"soft-ellipse.png", SoftEllipse}, {"rounded-rectangle.png", RoundedRectangle}, {"heart.png", Heart},
      {"star.png", Star},                {"torn-edge.png", TornEdge},                 {"brush-edge.png", BrushEdge},
  });
}
