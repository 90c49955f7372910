// Hatched brushes on every fill of the canvas, and the polygon fill: the lines of the
// pattern in the brush colour, laid from the bitmap's origin, the pixels between them
// left as they were; a brush's pattern bitmap tiled from there on every fill.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/hatch.h"
#include "platform/ui/canvas.h"

namespace orv {
namespace {

constexpr TColor32 kGround = 0xFF102030;

// One row as text: '#' where the pixel is the colour, '.' where it is the ground, '?'
// for anything else.
std::string Row(const TBitmap32& b, int32_t y, TColor32 c) {
  std::string s;
  for (int32_t x = 0; x < b.Width(); ++x) s += b.Pixel(x, y) == c ? '#' : b.Pixel(x, y) == kGround ? '.' : '?';
  return s;
}

TEST(CanvasHatch, EveryFillPaintsOnlyTheHatchLines) {
  const TColor32 red = ColorToColor32(clRed);
  struct Fill {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    TRect Inner;  // pixels surely inside the figure
    bool Exact;   // Inner is the whole figure
  } fills[] = {
    {"FillRect", [](TCanvas& c) { c.FillRect({3, 2, 29, 27}); }, {3, 2, 29, 27}, true},
    {"Rectangle", [](TCanvas& c) { c.Rectangle({3, 2, 29, 27}); }, {3, 2, 29, 27}, true},
    {"Ellipse", [](TCanvas& c) { c.Ellipse({0, 0, 32, 32}); }, {8, 8, 24, 24}, false},
    {"Polygon", [](TCanvas& c) { c.Polygon({{16, 0}, {32, 16}, {16, 32}, {0, 16}}); }, {10, 10, 22, 22}, false},
  };
  for (TBrushStyle style : {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross}) {
    const auto hatch = static_cast<THatch>(style - bsHorizontal);
    for (const Fill& f : fills) {
      TBitmap32 b(32, 32);
      b.Clear(kGround);
      TCanvas canvas(b);
      canvas.Pen().SetStyle(psClear);
      canvas.Brush().SetColor(clRed);
      canvas.Brush().SetStyle(style);
      f.Draw(canvas);
      for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
          const TColor32 p = b.Pixel(x, y);
          const bool inner = x >= f.Inner.Left && x < f.Inner.Right && y >= f.Inner.Top && y < f.Inner.Bottom;
          const bool covers = HatchCovers(hatch, x, y);
          ASSERT_TRUE(p == kGround || (p == red && covers)) << f.Name << " style " << style << " at " << x << "," << y;
          if (covers && inner) {
            ASSERT_EQ(p, red) << f.Name << " style " << style << " at " << x << "," << y;
          }
          if (f.Exact && !inner) {
            ASSERT_EQ(p, kGround) << f.Name << " at " << x << "," << y;
          }
        }
    }
  }
}

// Until the canvas honoured the bitmap, every fill outside a played picture painted the
// brush's colour.
TEST(CanvasHatch, EveryFillTilesThePatternBitmap) {
  TBitmap32 tile(3, 2);
  const TColor32 colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0x00000000};
  for (int32_t i = 0; i < 6; ++i) tile.SetPixel(i % 3, i / 3, colours[i]);  // the last pixel clear
  struct Fill {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    TRect Inner;
  } fills[] = {
    {"FillRect", [](TCanvas& c) { c.FillRect({3, 2, 29, 27}); }, {3, 2, 29, 27}},
    {"Rectangle", [](TCanvas& c) { c.Rectangle({3, 2, 29, 27}); }, {3, 2, 29, 27}},
    {"Ellipse", [](TCanvas& c) { c.Ellipse({0, 0, 32, 32}); }, {8, 8, 24, 24}},
    {"Polygon", [](TCanvas& c) { c.Polygon({{16, 0}, {32, 16}, {16, 32}, {0, 16}}); }, {10, 10, 22, 22}},
  };
  for (const Fill& f : fills) {
    TBitmap32 b(32, 32);
    b.Clear(kGround);
    TCanvas canvas(b);
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetColor(clRed);
    canvas.Brush().SetBitmap(&tile);
    f.Draw(canvas);
    for (int32_t y = f.Inner.Top; y < f.Inner.Bottom; ++y)
      for (int32_t x = f.Inner.Left; x < f.Inner.Right; ++x) {
        const TColor32 want = colours[(y % 2) * 3 + x % 3];
        ASSERT_EQ(b.Pixel(x, y), want ? want : kGround) << f.Name << " at " << x << "," << y;
      }
    // A clear brush keeps its bitmap unused.
    b.Clear(kGround);
    canvas.Brush().SetStyle(bsClear);
    f.Draw(canvas);
    EXPECT_EQ(b.Pixel(16, 16), kGround) << f.Name;
  }
}

TEST(CanvasHatch, AHatchedXorFillDrawnTwiceRestoresThePixels) {
  TBitmap32 b(24, 24);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) b.SetPixel(x, y, Color32(uint8_t(x * 9), uint8_t(y * 7), uint8_t(x + y), uint8_t(100 + x)));
  const std::vector<TColor32> before(b.Bits(), b.Bits() + b.PixelCount());
  TCanvas canvas(b);
  canvas.Pen().SetMode(pmXor);
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetColor(clSilver);
  canvas.Brush().SetStyle(bsDiagCross);
  canvas.Polygon({{2, 3}, {21, 5}, {12, 22}});
  EXPECT_NE(std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount()), before);
  canvas.Polygon({{2, 3}, {21, 5}, {12, 22}});
  EXPECT_EQ(std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount()), before);
}

TEST(CanvasPolygon, PixelCentresInsideAreFilledAndTheOutlineCloses) {
  TBitmap32 b(10, 10);
  b.Clear(kGround);
  TCanvas canvas(b);
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetColor(clRed);
  canvas.Polygon({{0, 0}, {8, 0}, {0, 8}});
  const TColor32 red = ColorToColor32(clRed);
  const char* filled[] = {"#######...", "######....", "#####.....", "####......",
                          "###.......", "##........", "#.........", ".........."};
  for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(Row(b, y, red), filled[y]) << y;

  b.Clear(kGround);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetColor(clBlue);
  canvas.Brush().SetStyle(bsClear);
  canvas.Polygon({{1, 1}, {8, 1}, {8, 8}});
  const TColor32 blue = ColorToColor32(clBlue);
  // The closing edge from (8, 8) back to (1, 1) is drawn, every corner with it.
  for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(b.Pixel(i, i), blue) << i;
  EXPECT_EQ(b.Pixel(1, 1), blue);
  EXPECT_EQ(b.Pixel(8, 1), blue);
  EXPECT_EQ(b.Pixel(4, 2), kGround);  // inside, with a clear brush
}

}  // namespace
}  // namespace orv
