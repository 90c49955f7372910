/*
 * Draws on small in-memory bitmaps through TCanvas and compares the pixels that result. One helper
 * fills a bitmap with a known pattern, one copies its pixels for a later comparison, and one turns
 * a row into text so that an expected picture can be read in the source. The tests build their own
 * bitmap and canvas, so pen, brush and clip settings do not carry over from one to the next. The
 * installed text renderer and the system colours outlive a canvas, so the tests that change them
 * put them back.
 */
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/color.h"

namespace orv {

namespace {

// A bitmap whose pixels all differ, with varied alpha, so that any stray write shows.
void FillPattern(TBitmap32& b) {
  // The factors 17 and 29 are odd, so the cut to 8 bits causes no repeats at these sizes: the
  // second component alone tells the rows apart, and the first tells the columns apart within a
  // row.
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 17 + y), uint8_t(y * 29 + 3), uint8_t(x * y + 7), uint8_t(128 + x + y)));
}

std::vector<TColor32> Pixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.PixelCount()}; }

// One row as text: '#' where the pixel is the colour, '.' elsewhere.
std::string Row(const TBitmap32& b, int32_t y, TColor32 c) {
  std::string s;
  for (int32_t x = 0; x < b.Width(); ++x) s += b.Pixel(x, y) == c ? '#' : '.';
  return s;
}

// Walks the length of a, so b must have at least as many pixels; the callers pass a copy taken
// from the same bitmap.
int CountChanged(const std::vector<TColor32>& a, const TBitmap32& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b.Bits()[i];
  return n;
}

}  // namespace

TEST(Canvas, XorFiguresDrawnTwiceRestoreThePixels) {
  struct Case {
    const char* Name;
    // A plain function pointer is enough because the lambdas capture nothing. Each is run twice on
    // one canvas, which keeps its pen position and styles in between, so a figure starts with
    // MoveTo or names its own points; otherwise the second run would cover other pixels.
    void (*Draw)(TCanvas&);
  } cases[] = {
      {"line", [](TCanvas& c) { c.MoveTo(1, 2); c.LineTo(30, 17); }},
      {"steep line backwards", [](TCanvas& c) { c.MoveTo(20, 23); c.LineTo(17, 0); }},
      {"dotted rectangle", [](TCanvas& c) { c.Pen().SetStyle(psDot); c.Brush().SetStyle(bsClear); c.Rectangle(3, 4, 25, 19); }},
      {"dashed polyline", [](TCanvas& c) { c.Pen().SetStyle(psDashDot); c.Polyline({{0, 0}, {30, 5}, {2, 20}, {0, 0}}); }},
      {"filled rectangle", [](TCanvas& c) { c.Brush().SetColor(clYellow); c.Rectangle(5, 5, 20, 15); }},
      {"wide pen rectangle", [](TCanvas& c) { c.Pen().SetWidth(3); c.Brush().SetStyle(bsClear); c.Rectangle(2, 2, 28, 22); }},
      {"wide crossing polyline", [](TCanvas& c) { c.Pen().SetWidth(4); c.Polyline({{2, 2}, {28, 20}, {28, 2}, {2, 20}}); }},
      {"ellipse", [](TCanvas& c) { c.Brush().SetColor(clAqua); c.Ellipse({3, 2, 27, 21}); }},
      {"wide pen filling a small rectangle", [](TCanvas& c) { c.Pen().SetWidth(3); c.Rectangle(4, 4, 9, 7); }},
      {"thin rectangles", [](TCanvas& c) { c.Brush().SetStyle(bsClear); c.Rectangle(4, 4, 5, 12); c.Rectangle(6, 4, 16, 5); }},
  };
  for (const Case& k : cases) {
    TBitmap32 b(32, 24);
    FillPattern(b);
    const std::vector<TColor32> before = Pixels(b);
    TCanvas c(b);
    // The mode and the white pen are set before the figure, which may then change the style, width
    // or brush but must leave the mode alone.
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    k.Draw(c);
    // Without this check a figure that draws nothing would pass the restore check below.
    EXPECT_GT(CountChanged(before, b), 0) << k.Name;
    // Alpha is never touched by XOR.
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(AlphaComponent(before[i]), AlphaComponent(b.Bits()[i])) << k.Name;
    k.Draw(c);
    EXPECT_EQ(CountChanged(before, b), 0) << k.Name;
  }
}

TEST(Canvas, LinesLeaveOutTheirLastPixel) {
  TBitmap32 b(8, 3);
  TCanvas c(b);
  c.MoveTo(1, 1);
  c.LineTo(6, 1);
  // From x = 1 to x = 6 the line covers 1 to 5. The pen still ends at 6, so a following LineTo
  // starts on the pixel left out and a joined corner is drawn once.
  EXPECT_EQ(Row(b, 1, clBlack32), ".#####..");
  EXPECT_EQ(c.PenPos(), (TPoint{6, 1}));
  c.Polyline({{0, 0}, {3, 0}, {3, 2}});  // the corner once, the final point not at all
  // The first segment gives x = 0 to 2, and the fourth pixel is the start of the second segment.
  EXPECT_EQ(Row(b, 0, clBlack32), "####....");
  EXPECT_EQ(b.Pixel(3, 1), clBlack32);
  EXPECT_EQ(b.Pixel(3, 2), 0u);
}

TEST(Canvas, PenStylesAlongALineAndAroundARectangle) {
  struct Case {
    TPenStyle Style;
    const char* Row;
  } cases[] = {
      {psSolid, "########################"},
      {psDot, "###...###...###...###..."},
      {psDash, "##################......"},
      {psDashDot, "#########......###......"},
      {psDashDotDot, "#########...###...###..."},
      {psClear, "........................"},
  };
  for (const Case& k : cases) {
    // 24 pixels hold one whole period of the dashed styles (18 on and 6 off for psDash; 9, 6, 3, 6
    // for psDashDot) and four periods of psDot.
    TBitmap32 b(24, 1);
    TCanvas c(b);
    c.Pen().SetStyle(k.Style);
    c.MoveTo(0, 0);
    c.LineTo(24, 0);
    EXPECT_EQ(Row(b, 0, clBlack32), k.Row) << k.Style;
  }
  // The dot pattern runs on around the corners of a rectangle: 3 on, 3 off.
  TBitmap32 b(6, 4);
  TCanvas c(b);
  c.Pen().SetStyle(psDot);
  c.Brush().SetStyle(bsClear);
  // The outline has 16 pixels, counted clockwise from the top left. Steps 0 to 2 are on and 3 to 5
  // off along the top, 6 to 8 on down the right side, 9 to 11 off along the bottom, 12 to 14 on
  // around the lower left corner, and step 15 at (0, 1) is off.
  c.Rectangle(0, 0, 6, 4);
  EXPECT_EQ(Row(b, 0, clBlack32), "###...");
  EXPECT_EQ(Row(b, 1, clBlack32), ".....#");
  EXPECT_EQ(Row(b, 2, clBlack32), "#....#");
  EXPECT_EQ(Row(b, 3, clBlack32), "##...#");
}

TEST(Canvas, RectangleOutlineAndFill) {
  TBitmap32 b(6, 5);
  TCanvas c(b);
  c.Pen().SetColor(clRed);
  c.Brush().SetColor(clBlue);
  // Right and bottom are exclusive, so the figure covers pixels 1 to 4 both ways: a one-pixel red
  // outline around a 2 by 2 blue inside.
  c.Rectangle(1, 1, 5, 5);
  const TColor32 red = 0xFFFF0000, blue = 0xFF0000FF;
  EXPECT_EQ(Row(b, 0, red), "......");
  EXPECT_EQ(Row(b, 1, red), ".####.");
  EXPECT_EQ(Row(b, 2, red), ".#..#.");
  EXPECT_EQ(Row(b, 2, blue), "..##..");
  EXPECT_EQ(Row(b, 4, red), ".####.");
  // A clear brush leaves the inside; a clear pen fills all of it.
  b.Clear(0);
  c.Brush().SetStyle(bsClear);
  c.Rectangle(1, 1, 5, 5);
  EXPECT_EQ(Row(b, 2, blue), "......");
  c.Pen().SetStyle(psClear);
  // Nothing sets the style back from bsClear, yet a fill is expected below: giving the brush a
  // colour has to make it solid again.
  c.Brush().SetColor(clBlue);
  c.Rectangle(0, 0, 6, 5);
  EXPECT_EQ(Row(b, 0, blue), "######");
}

TEST(Canvas, FillFrameAndInvertIgnoreThePenMode) {
  TBitmap32 b(5, 4);
  FillPattern(b);
  const std::vector<TColor32> before = Pixels(b);
  TCanvas c(b);
  c.Pen().SetMode(pmXor);
  c.InvertRect({1, 1, 4, 3});
  // The copy is indexed as row * width + column, here 1 * 5 + 1. The mask leaves out the top byte,
  // so alpha must survive the inversion.
  EXPECT_EQ(b.Pixel(1, 1), before[1 * 5 + 1] ^ 0x00FFFFFFu);
  EXPECT_EQ(b.Pixel(0, 0), before[0]);
  c.InvertRect({4, 3, 1, 1});  // corners in any order
  EXPECT_EQ(Pixels(b), before);

  c.Brush().SetColor(clLime);
  c.FillRect({0, 0, 5, 4});
  // The pen is still in pmXor here, so plain lime shows that FillRect overwrites the patterned
  // pixels instead of combining with them.
  EXPECT_EQ(Row(b, 2, 0xFF00FF00), "#####");
  c.Brush().SetColor(clRed);
  // The frame takes the brush colour, not the pen's, and is one pixel wide.
  c.FrameRect({0, 0, 5, 4});
  EXPECT_EQ(Row(b, 0, 0xFFFF0000), "#####");
  EXPECT_EQ(Row(b, 1, 0xFFFF0000), "#...#");
}

TEST(Canvas, EllipseStaysInItsRectangle) {
  TBitmap32 b(9, 7);
  TCanvas c(b);
  c.Pen().SetColor(clRed);
  c.Brush().SetColor(clBlue);
  c.Ellipse({0, 0, 9, 7});
  const TColor32 red = 0xFFFF0000, blue = 0xFF0000FF;
  // In a 9 by 7 box the centre is (4, 3). The outline must touch the middle of all four sides,
  // while the corners tested keep the 0 of a new bitmap.
  EXPECT_EQ(b.Pixel(4, 3), blue);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  EXPECT_EQ(b.Pixel(8, 6), 0u);
  EXPECT_EQ(b.Pixel(0, 3), red);
  EXPECT_EQ(b.Pixel(8, 3), red);
  EXPECT_EQ(b.Pixel(4, 0), red);
  EXPECT_EQ(b.Pixel(4, 6), red);
  for (int32_t y = 0; y < 7; ++y) {  // left-right symmetric
    const std::string row = Row(b, y, red);
    EXPECT_EQ(row, std::string(row.rbegin(), row.rend())) << y;
  }
}

TEST(Canvas, DrawingStaysInsideTheClip) {
  TBitmap32 b(10, 10);
  TCanvas c(b);
  // The clip leaves pixels 2 to 5 both ways. Every call that follows reaches beyond it, and the
  // line along row 9 misses it altogether.
  c.SetClipRect({2, 2, 6, 6});
  c.Brush().SetColor(clWhite);
  c.Rectangle(0, 0, 10, 10);
  c.MoveTo(0, 9);
  c.LineTo(10, 9);
  c.InvertRect({0, 0, 10, 10});
  TBitmap32 src(10, 10);
  src.Clear(clWhite32);
  c.Draw(0, 0, src);
  c.StretchDraw({0, 0, 10, 10}, src);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x)
      if (x < 2 || y < 2 || x >= 6 || y >= 6) {
        ASSERT_EQ(b.Pixel(x, y), 0u) << x << "," << y;
      }
  EXPECT_EQ(b.ClipRect(), b.BoundsRect());  // the bitmap's own clip is left as it was
  // The new clip replaces the old one rather than narrowing it, and is cut to the 10 by 10 bitmap.
  c.SetClipRect({-5, -5, 50, 3});
  EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 10, 3}));
}

TEST(Canvas, DrawAndStretchDrawUseTheSourceModes) {
  TBitmap32 src(2, 2);
  src.SetPixel(0, 0, 0xFFFF0000);
  src.SetPixel(1, 0, 0xFF00FF00);
  src.SetPixel(0, 1, 0xFF0000FF);
  src.SetPixel(1, 1, 0x00FFFFFF);
  TBitmap32 b(4, 4);
  b.Clear(0xFF000000);
  TCanvas c(b);
  // At twice the size each source pixel becomes a 2 by 2 block.
  c.StretchDraw({0, 0, 4, 4}, src);
  EXPECT_EQ(Row(b, 0, 0xFFFF0000), "##..");
  EXPECT_EQ(Row(b, 1, 0xFF00FF00), "..##");
  EXPECT_EQ(Row(b, 3, 0xFF0000FF), "##..");
  EXPECT_EQ(b.Pixel(3, 3), 0x00FFFFFFu);  // opaque drawing copies even transparent pixels
  b.Clear(0xFF000000);
  src.SetDrawMode(dmBlend);
  c.Draw(1, 1, src);
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(2, 2), 0xFF000000u);  // the transparent pixel leaves the black
  b.Clear(0xFF000000);
  c.StretchDraw({0, 0, 1, 1}, src);  // shrinking picks the nearest source pixel
  // Black remains because the pixel picked is (1, 1), the transparent one; the other three are
  // opaque and would have replaced it.
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  c.StretchDraw({0, 0, 3, 1}, src);  // one row from the middle of two: the lower one
  EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FFu);
}

TEST(Canvas, TextPlaceholderMeasuresAndFillsItsCell) {
  TBitmap32 b(40, 20);
  TCanvas c(b);
  c.Font().SetSize(8);
  // Matches 96 dots per inch: 8 * 96 / 72 = 10.67, rounded to 11. The negative sign must not get
  // in the way of reading the size back as 8.
  EXPECT_EQ(c.Font().Height(), -11);
  EXPECT_EQ(c.Font().Size(), 8);
  EXPECT_EQ(c.TextExtent(std::string("0")), (TSize{6, 13}));
  EXPECT_EQ(c.TextWidth("12345"), 30);
  c.Brush().SetColor(clWhite);
  c.TextOut(2, 3, std::string("ab"));
  // Two characters of 6 pixels move the pen from 2 to 14, and the background fills columns 2 to
  // 13.
  EXPECT_EQ(c.PenPos(), (TPoint{14, 3}));
  EXPECT_EQ(Row(b, 3, clWhite32).substr(0, 16), "..############..");
  b.Clear(0);
  c.Brush().SetStyle(bsClear);  // a transparent background leaves the cell
  c.TextOut(2, 3, std::string("ab"));
  EXPECT_EQ(Row(b, 3, clWhite32), std::string(40, '.'));
}

TEST(Canvas, InstalledTextRendererGetsTheText) {
  struct TRecorder : ITextRenderer {
    std::u16string Drawn;
    TColor32 Color = 0;
    // Ten pixels for each UTF-16 unit, so that the final pen position tells how many units
    // arrived.
    TSize Measure(const TFont&, const std::u16string& t) override { return {int32_t(t.size()) * 10, 20}; }
    void Draw(TBitmap32&, const TRect&, int32_t, int32_t, const TFont&, const std::u16string& t, TColor32 c) override {
      Drawn = t;
      Color = c;
    }
  } recorder;
  // The renderer is shared by all canvases and held by pointer, so it is taken out again before
  // the local recorder goes away.
  SetTextRenderer(&recorder);
  TBitmap32 b(10, 10);
  TCanvas c(b);
  c.Font().SetColor(clRed);
  // Three bytes of UTF-8 become two UTF-16 units, hence the pen at 2 * 10 = 20.
  c.TextOut(0, 0, std::string("h\xc3\xa9"));
  SetTextRenderer(nullptr);
  EXPECT_EQ(recorder.Drawn, u"h\u00e9");
  EXPECT_EQ(recorder.Color, 0xFFFF0000u);
  EXPECT_EQ(c.PenPos(), (TPoint{20, 0}));
}

TEST(Canvas, WindowColours) {
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_EQ(ColorToColor32(clRed), 0xFFFF0000u);
  EXPECT_EQ(ColorToColor32(clWindow), 0xFFFFFFFFu);
  EXPECT_EQ(ColorToColor32(clWindowText), 0xFF000000u);
  // A TColor has red in its lowest byte and a TColor32 has blue there, so the conversion swaps the
  // two and drops alpha.
  EXPECT_EQ(Color32ToColor(0xFF123456), TColor(0x563412));
  EXPECT_TRUE(IsSystemColor(clAppWorkSpace));
  EXPECT_FALSE(IsSystemColor(clWhite));
  // Index 5 is the entry behind clWindow. The table outlives the test, so white is put back at the
  // end.
  SetSystemColor(5, 0x00EEDDCC);
  EXPECT_EQ(ColorToRGB(clWindow), 0xEEDDCCu);
  SetSystemColor(5, 0xFFFFFF);
}

}  // namespace orv
