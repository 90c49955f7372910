#include "platform/ui/scaled_canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/color.h"

namespace orv {

namespace {

constexpr TColor32 kScaledGround = 0xFF204060;

// The pixels of doubled that differ from small's at half their coordinates.
int32_t DifferencesFromDoubled(const TBitmap32& doubled, const TBitmap32& small) {
  int32_t n = 0;
  for (int32_t y = 0; y < doubled.Height(); ++y)
    for (int32_t x = 0; x < doubled.Width(); ++x) n += doubled.Pixel(x, y) != small.Pixel(x / 2, y / 2);
  return n;
}

}  // namespace

// What covers whole logical pixels comes out at ratio 2 as the ratio-1 drawing with each
// pixel doubled: the device pixels of the logical area, no more, no fewer.
TEST(ScaledCanvas, AreasCoverTheDevicePixelsOfTheirLogicalPixels) {
  TBitmap32 picture(2, 3);
  for (int32_t i = 0; i < picture.PixelCount(); ++i) picture.Bits()[i] = 0xFF000000u | uint32_t(i * 0x302010);
  struct Case {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
  } cases[] = {
    {"FillRect", [](TCanvas& c) { c.Brush().SetColor(clRed); c.FillRect({3, 2, 11, 7}); }},
    {"InvertRect", [](TCanvas& c) { c.InvertRect({1, 1, 6, 9}); }},
    {"Rectangle with a wide pen", [](TCanvas& c) {
       c.Pen().SetWidth(2);
       c.Pen().SetColor(clYellow);
       c.Brush().SetColor(clBlue);
       c.Rectangle(2, 2, 12, 9);
     }},
    {"Draw", [&picture](TCanvas& c) { c.Draw(4, 3, picture); }},
    {"clip", [](TCanvas& c) {
       c.SetClipRect({5, 4, 8, 6});
       c.Brush().SetColor(clWhite);
       c.FillRect({0, 0, 14, 10});
     }},
  };
  for (const Case& c : cases) {
    TBitmap32 one(14, 10), two(28, 20);
    one.Clear(kScaledGround);
    two.Clear(kScaledGround);
    {
      TCanvas canvas(one);
      c.Draw(canvas);
    }
    {
      TCanvas device(two);
      TScaledCanvas canvas(device, 2, {0, 0, 14, 10});
      EXPECT_EQ(canvas.SurfaceRect(), (TRect{0, 0, 14, 10})) << c.Name;
      c.Draw(canvas);
    }
    EXPECT_EQ(DifferencesFromDoubled(two, one), 0) << c.Name;
  }
}

// A pen of one pixel stays one device pixel wide, and the pen moves in logical pixels.
TEST(ScaledCanvas, HairLinesStayOneDevicePixel) {
  TBitmap32 device(40, 20);
  device.Clear(kScaledGround);
  TCanvas target(device);
  TScaledCanvas canvas(target, 2, {0, 0, 20, 10});
  canvas.Pen().SetColor(clWhite);
  canvas.MoveTo(2, 4);
  canvas.LineTo(12, 4);
  EXPECT_EQ(canvas.PenPos(), (TPoint{12, 4}));
  int32_t rows = 0, across = 0;
  for (int32_t y = 0; y < device.Height(); ++y) {
    int32_t n = 0;
    for (int32_t x = 0; x < device.Width(); ++x) n += device.Pixel(x, y) == 0xFFFFFFFFu;
    if (n) ++rows, across = n;
  }
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(across, 20);  // from device 4 to 24, its last logical pixel left out as ever
  const std::u16string text = u"12";
  canvas.TextOut(3, 1, text);
  EXPECT_EQ(canvas.PenPos().X, 3 + canvas.TextExtent(text).cx);
}

// At a ratio that is no whole number, neighbouring logical pixels still meet without a
// gap or an overlap, and the device pixels of a logical edge are found again.
TEST(ScaledCanvas, FractionalRatiosTileTheDevice) {
  TBitmap32 device(15, 1);
  device.Clear(kScaledGround);
  TCanvas target(device);
  TScaledCanvas canvas(target, 1.5, {0, 0, 10, 1});
  for (int32_t x = 0; x < 10; ++x) canvas.InvertRect({x, 0, x + 1, 1});
  for (int32_t x = 0; x < device.Width(); ++x) EXPECT_EQ(device.Pixel(x, 0), kScaledGround ^ 0x00FFFFFFu) << x;
  EXPECT_EQ(DeviceRectOf({1, 0, 3, 1}, 1.5), (TRect{2, 0, 5, 2}));
  EXPECT_EQ(LogicalRectOf({2, 0, 5, 2}, 1.5), (TRect{1, 0, 4, 2}));
}

}  // namespace orv
