// The picture cliparts of data/cliparts/, beside the metafile ones: a star, a heart, a
// ribbon and a balloon, 512 x 512 PNGs with alpha. Each shape is filled white into a
// mask with the polygon rasteriser (every part on its own, so that overlapping parts
// add up rather than cancel), then coloured with a gradient and a soft light.
// `clipart_pictures_content <data folder>`.
#include <cmath>

#include "tools/content/content_kit.h"

using namespace orv;
using namespace orv::content;

namespace {

constexpr int32_t N = 512;
constexpr double Pi = 3.14159265358979;

using TParts = std::vector<TArrayOfFloatPoint>;

TArrayOfFloatPoint Ellipse(double cx, double cy, double rx, double ry) {
  TArrayOfFloatPoint points;
  for (int i = 0; i < 180; ++i) {
    const double t = 2 * Pi * i / 180;
    points.push_back({float(cx + rx * std::cos(t)), float(cy + ry * std::sin(t))});
  }
  return points;
}

struct TShade {
  double TopR, TopG, TopB, BottomR, BottomG, BottomB;
};

void Paint(const TParts& parts, const TShade& shade, const std::filesystem::path& file) {
  TBitmap32 mask(N, N);
  mask.SetCombineMode(cmMerge);
  for (const TArrayOfFloatPoint& part : parts)
    PointsToPolygon32({part}, TdtpTransform(), true)->Draw(mask, 0, 0xFFFFFFFF, 0, false, false, true);
  TBitmap32 out(N, N);
  for (int32_t y = 0; y < N; ++y) {
    const TColor32* m = mask.ScanLine(y);
    TColor32* o = out.ScanLine(y);
    const double t = y / double(N);
    for (int32_t x = 0; x < N; ++x) {
      const uint32_t alpha = m[x] >> 24;
      if (alpha == 0) continue;
      const double d = std::hypot(x / double(N) - 0.36, t - 0.3);
      const double light = std::exp(-d * d * 14) * 70;
      const uint8_t r = Byte(shade.TopR + (shade.BottomR - shade.TopR) * t + light);
      const uint8_t g = Byte(shade.TopG + (shade.BottomG - shade.TopG) * t + light);
      const uint8_t b = Byte(shade.TopB + (shade.BottomB - shade.TopB) * t + light);
      o[x] = Color32(r, g, b, uint8_t(alpha));
    }
  }
  WritePng(out, file);
}

TParts Star() {
  TArrayOfFloatPoint points;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? 100 : 236, t = -Pi / 2 + Pi * i / 5;
    points.push_back({float(256 + r * std::cos(t)), float(270 + r * std::sin(t))});
  }
  return {points};
}

TParts Heart() {
  TArrayOfFloatPoint points;
  for (int i = 0; i < 240; ++i) {
    const double t = 2 * Pi * i / 240, s = std::sin(t);
    const double x = 16 * s * s * s;
    const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    points.push_back({float(256 + x * 14), float(250 - y * 14)});
  }
  return {points};
}

TParts Ribbon() {
  // Two loops of a bow, its knot and two tails cut in a swallowtail.
  TParts parts;
  parts.push_back({{256, 200}, {60, 90}, {30, 150}, {40, 260}, {70, 320}, {256, 230}});
  parts.push_back({{256, 200}, {452, 90}, {482, 150}, {472, 260}, {442, 320}, {256, 230}});
  parts.push_back(Ellipse(256, 215, 44, 40));
  parts.push_back({{230, 240}, {120, 470}, {165, 440}, {200, 490}, {262, 250}});
  parts.push_back({{282, 240}, {392, 470}, {347, 440}, {312, 490}, {250, 250}});
  return parts;
}

TParts Balloon() {
  TParts parts;
  parts.push_back(Ellipse(256, 196, 150, 178));
  parts.push_back({{256, 366}, {230, 398}, {282, 398}});  // the knot
  TArrayOfFloatPoint string;
  for (int i = 0; i <= 40; ++i) {  // a wavy string, 4 px wide
    const double y = 398 + i * 2.8, x = 256 + 10 * std::sin(i * 0.35);
    string.push_back({float(x - 2), float(y)});
  }
  for (int i = 40; i >= 0; --i) {
    const double y = 398 + i * 2.8, x = 256 + 10 * std::sin(i * 0.35);
    string.push_back({float(x + 2), float(y)});
  }
  parts.push_back(string);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = OutputFolder(argc, argv, "cliparts");
  Paint(Star(), {255, 222, 80, 230, 150, 20}, folder / "star.png");
  Paint(Heart(), {236, 60, 84, 160, 20, 50}, folder / "heart.png");
  Paint(Ribbon(), {90, 120, 230, 40, 50, 150}, folder / "ribbon.png");
  Paint(Balloon(), {250, 110, 60, 190, 40, 30}, folder / "balloon.png");
  return 0;
}
