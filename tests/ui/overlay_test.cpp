// A window's pixels with its marks kept apart: repaints go under the marks, scrolls move
// the painted pixels but not the marks, and a mark drawn twice is gone.
#include "platform/ui/overlay.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

constexpr TColor32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

void Fill(TWindowPixels& w, const TRect& r, TColor c) {
  w.Paint(r, [c](TCanvas& canvas, const TRect& clip) {
    canvas.Brush().SetColor(c);
    canvas.FillRect(clip);
  });
}

void Line(TWindowPixels& w, int32_t y) {
  TCanvas& c = w.BeginMarks();
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  c.MoveTo(0, y);
  c.LineTo(10, y);
  EXPECT_EQ(w.EndMarks(), (TRect{0, y - 1, 10, y + 2}));  // where it may have drawn, held to the window
}

TEST(WindowPixels, RepaintsGoUnderTheMarksAndScrollsLeaveThemInPlace) {
  TWindowPixels w;
  w.SetSize(10, 10);
  Fill(w, {0, 0, 10, 10}, clRed);
  Line(w, 4);
  EXPECT_EQ(w.Visible().Pixel(3, 4), kRed ^ 0x00FFFFFF);
  Fill(w, {0, 0, 10, 10}, clBlue);  // a repaint underneath: the mark stays over it
  EXPECT_EQ(w.Visible().Pixel(3, 4), kBlue ^ 0x00FFFFFF);
  EXPECT_EQ(w.Visible().Pixel(3, 5), kBlue);

  Fill(w, {0, 0, 10, 1}, clRed);  // a red top row, then scrolled down by two
  w.Scroll(0, 2);
  EXPECT_EQ(w.Painted().Pixel(3, 2), kRed);
  EXPECT_EQ(w.Visible().Pixel(3, 2), kRed);
  EXPECT_EQ(w.Visible().Pixel(3, 4), kBlue ^ 0x00FFFFFF);  // the mark did not move
  EXPECT_EQ(w.Visible().Pixel(3, 6), kBlue);               // nor left a copy

  Line(w, 4);
  EXPECT_TRUE(w.MarksEmpty());
  EXPECT_EQ(w.Visible().Pixel(3, 4), kBlue);
  w.SetSize(12, 6);  // what both sizes share is kept
  EXPECT_EQ(w.Visible().Pixel(3, 2), kRed);
}

}  // namespace
}  // namespace orv
