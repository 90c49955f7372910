// The picture frames of data/frames/: four frames about 1600 x 1200 pixels, each with a
// transparent window a photo shows through. `frames_content <data folder>`.
#include <algorithm>
#include <cmath>

#include "tools/content/content_kit.h"

using namespace orv;
using namespace orv::content;

namespace {

constexpr int32_t W = 1600, H = 1200;

// A mat board: an even, faintly grained colour round a window with a bevelled cut.
void Mat(TBitmap32& b, float radius) {
  const auto grain = Octaves(8, 3, radius > 0 ? 21 : 11);
  const float m = 180, top = 160, bottom = 200;  // the window's insets
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const double g = (Turbulence(grain, x / double(W), y / double(H)) - 0.5) * 10;
      b.SetPixel(x, y, Color32(Byte(238 + g), Byte(232 + g), Byte(220 + g)));
    }
  // The bevel of the cut: a lighter band 14 px wide round the window.
  TBitmap32 bevel(W, H);
  bevel.SetCombineMode(cmMerge);
  TArrayOfArrayOfFloatPoint band;
  const float e = 14;
  if (radius > 0) {
    AddRoundRectPoints(band, m - e, top - e, W - 2 * m + 2 * e, H - top - bottom + 2 * e, radius + e, radius + e, 1);
  } else {
    AddRectPoints(band, m - e, top - e, W - 2 * m + 2 * e, H - top - bottom + 2 * e);
  }
  PointsToPolygon32(band, TdtpTransform(), true)->Draw(bevel, 0, Color32(252, 250, 244), 0, false, false, true);
  BlendBitmapAt(bevel, b, 0, 0, 255);
  CutWindow(b, m, top, W - 2 * m, H - top - bottom, radius);
}

// The mask that goes with the rounded mat: white where its window is, black under the
// board, so that a photo given both is cut to the window's round corners.
void RoundedMatMask(TBitmap32& b) {
  b.Clear(Color32(0, 0, 0));
  b.SetCombineMode(cmMerge);
  TArrayOfArrayOfFloatPoint window;
  AddRoundRectPoints(window, 180, 160, W - 360, H - 360, 120, 120, 1);
  PointsToPolygon32(window, TdtpTransform(), true)->Draw(b, 0, Color32(255, 255, 255), 0, false, false, true);
}

// A gilded moulding: bands of gold whose light follows the distance from the outer edge,
// lit from the top left, round a plain window.
void GoldBevel(TBitmap32& b) {
  const int32_t width = 150;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const int32_t d = std::min({x, y, W - 1 - x, H - 1 - y});
      if (d >= width) {
        b.SetPixel(x, y, 0);
        continue;
      }
      const double t = double(d) / width;                      // 0 outside, 1 at the window
      const double profile = std::sin(t * 3.14159265 * 2.5);    // a rounded moulding
      const bool litSide = (d == x || d == y);                  // the top and left sides face the light
      const double light = 0.72 + 0.28 * profile * (litSide ? 1 : -0.6);
      b.SetPixel(x, y, Color32(Byte(232 * light), Byte(188 * light), Byte(84 * light)));
    }
  CutWindow(b, width, width, W - 2 * width, H - 2 * width, 0);
}

// An instant photo: a white card with a deeper strip at the bottom.
void InstantPhoto(TBitmap32& b) {
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const int32_t shade = (y * 6) / H;  // the card's faint fall-off
      b.SetPixel(x, y, Color32(Byte(250 - shade), Byte(250 - shade), Byte(246 - shade)));
    }
  CutWindow(b, 90, 90, W - 180, H - 90 - 300, 4);
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = OutputFolder(argc, argv, "frames");
  TBitmap32 b(W, H);
  Mat(b, 0);
  WritePng(b, folder / "mat.png");
  Mat(b, 120);
  WritePng(b, folder / "rounded mat.png");
  RoundedMatMask(b);
  WritePng(b, folder / "rounded mat.msk");
  GoldBevel(b);
  WritePng(b, folder / "gold bevel.png");
  InstantPhoto(b);
  WritePng(b, folder / "instant photo.png");
  return 0;
}
