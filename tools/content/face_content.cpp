// Draws data/face.jpg, the stock face that the previews of photo styles show in place
// of the user's photo: a stylised head and shoulders on a soft ground, made of filled
// ellipses and bands, with softened cheeks and shading. Usage: face_content <output folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/gfx/blur.h"
#include "platform/gfx/rasterizer.h"
#include "tools/content/content_kit.h"

namespace orv {
namespace {

// 130 mm at 150 dpi, the size the previews load it at.
constexpr int kSize = 768;
constexpr double kPi = 3.14159265358979323846;

TArrayOfArrayOfFloatPoint Ellipse(double cx, double cy, double rx, double ry, double turn = 0) {
  TArrayOfArrayOfFloatPoint c(1);
  const double ct = std::cos(turn), st = std::sin(turn);
  for (int i = 0; i < 360; ++i) {
    const double a = 2 * kPi * i / 360, x = rx * std::cos(a), y = ry * std::sin(a);
    c[0].push_back({float(cx + x * ct - y * st), float(cy + x * st + y * ct)});
  }
  return c;
}

// A band along an elliptic arc from angle a0 to a1 (radians, clockwise from +x),
// thick pixels wide with round-ish ends from its taper.
TArrayOfArrayOfFloatPoint Arc(double cx, double cy, double rx, double ry, double a0, double a1, double thick) {
  TArrayOfArrayOfFloatPoint c(1);
  const int n = 90;
  for (int i = 0; i <= n; ++i) {
    const double t = double(i) / n, a = a0 + (a1 - a0) * t, w = thick * (0.35 + 0.65 * std::sin(kPi * t));
    c[0].push_back({float(cx + (rx + w / 2) * std::cos(a)), float(cy + (ry + w / 2) * std::sin(a))});
  }
  for (int i = n; i >= 0; --i) {
    const double t = double(i) / n, a = a0 + (a1 - a0) * t, w = thick * (0.35 + 0.65 * std::sin(kPi * t));
    c[0].push_back({float(cx + (rx - w / 2) * std::cos(a)), float(cy + (ry - w / 2) * std::sin(a))});
  }
  return c;
}

void Fill(TBitmap32& b, const TArrayOfArrayOfFloatPoint& c, TColor32 colour) { FillPolyPolygon(b, c, colour, pfWinding); }

// What draw paints, softened by radius, laid over the picture.
void Soft(TBitmap32& b, float radius, const std::function<void(TBitmap32&)>& draw) {
  TBitmap32 layer(b.Width(), b.Height());
  layer.SetCombineMode(cmMerge);
  layer.Clear(0);
  draw(layer);
  FastBlur(layer, radius);
  layer.SetDrawMode(dmBlend);
  b.Draw(0, 0, layer);
}

void DrawFace(TBitmap32& b) {
  b.SetSize(kSize, kSize);
  b.SetDrawMode(dmBlend);
  // A ground from warm light at the top to a soft blue below.
  for (int y = 0; y < kSize; ++y) {
    const double t = double(y) / (kSize - 1);
    const TColor32 c = Color32(content::Byte(236 - 70 * t), content::Byte(226 - 40 * t), content::Byte(210 + 20 * t));
    std::fill_n(b.ScanLine(y), kSize, c);
  }
  Soft(b, 60, [](TBitmap32& l) { Fill(l, Ellipse(384, 300, 300, 260), Color32(255, 250, 235, 150)); });

  const TColor32 hair = Color32(92, 54, 30), skin = Color32(242, 196, 160), shade = Color32(214, 160, 124);
  // Hair behind the head, shoulders and neck.
  Fill(b, Ellipse(384, 330, 215, 250), hair);
  Fill(b, Ellipse(384, 860, 330, 230), Color32(52, 110, 150));
  Fill(b, Arc(384, 640, 120, 60, 0.15 * kPi, 0.85 * kPi, 26), Color32(40, 86, 120));
  TArrayOfArrayOfFloatPoint neck(1);
  neck[0] = {{320, 480}, {448, 480}, {458, 650}, {310, 650}};
  Fill(b, neck, shade);
  Soft(b, 14, [](TBitmap32& l) { Fill(l, Ellipse(384, 560, 90, 40), Color32(150, 95, 70, 150)); });
  // Ears and the head.
  Fill(b, Ellipse(208, 360, 32, 52), skin);
  Fill(b, Ellipse(560, 360, 32, 52), skin);
  Fill(b, Ellipse(384, 350, 178, 222), skin);
  // Shading down one side of the face, and the fringe over the forehead.
  Soft(b, 40, [](TBitmap32& l) { Fill(l, Ellipse(520, 380, 60, 170), Color32(200, 130, 100, 110)); });
  TArrayOfArrayOfFloatPoint fringe(1);
  for (int i = 0; i <= 60; ++i) {
    const double a = kPi + kPi * i / 60;
    fringe[0].push_back({float(384 + 190 * std::cos(a)), float(300 + 190 * std::sin(a))});
  }
  for (int i = 0; i <= 12; ++i) {  // a wavy lower edge
    const double x = 574 - 380.0 * i / 12, y = 238 + 22 * std::sin(i * kPi / 2.4) + (i % 2 ? 18 : 0);
    fringe[0].push_back({float(x), float(y)});
  }
  Fill(b, fringe, hair);
  // Cheeks.
  Soft(b, 22, [](TBitmap32& l) {
    Fill(l, Ellipse(290, 430, 46, 30), Color32(240, 120, 120, 120));
    Fill(l, Ellipse(478, 430, 46, 30), Color32(240, 120, 120, 120));
  });
  // Brows, eyes with irises, pupils and a glint.
  Fill(b, Arc(308, 318, 50, 24, 1.12 * kPi, 1.85 * kPi, 13), hair);
  Fill(b, Arc(460, 318, 50, 24, 1.15 * kPi, 1.88 * kPi, 13), hair);
  for (const double x : {310.0, 458.0}) {
    Fill(b, Ellipse(x, 362, 40, 22), Color32(252, 252, 250));
    Fill(b, Ellipse(x + 3, 362, 18, 18), Color32(70, 120, 70));
    Fill(b, Ellipse(x + 3, 362, 8, 8), Color32(20, 20, 24));
    Fill(b, Ellipse(x + 9, 356, 4, 4), Color32(255, 255, 255));
  }
  // Nose and a smile.
  Soft(b, 6, [](TBitmap32& l) {
    Fill(l, Arc(384, 400, 24, 40, 0.1 * kPi, 0.75 * kPi, 8), Color32(180, 110, 80, 200));
  });
  Fill(b, Arc(384, 440, 80, 52, 0.18 * kPi, 0.82 * kPi, 14), Color32(176, 70, 70));
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  orv::TBitmap32 face;
  orv::DrawFace(face);
  orv::content::WriteJpeg(face, std::filesystem::path(argv[1]) / "face.jpg", 88);
  return 0;
}
