#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/compare.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_printer.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using test::MakeFill;
using test::NearColor;

constexpr TColor32 Blue = 0xFF2050C0;
constexpr TColor32 Red = 0xFFE02020;
constexpr int kNear = 6;  // channel levels within which a printed pixel counts as that colour

// A device that notes every transfer (where it went, the bitmap's size) and keeps no pixels.
class TRecordingCanvas : public TCanvas {
public:
  struct TCopy {
    TRect Dest;
    int32_t Width, Height;
  };
  void StretchCopy(const TRect& dest, const TBitmap32& source) override {
    Copies.push_back({dest, source.Width(), source.Height()});
  }
  std::vector<TCopy> Copies;
};

struct TTile {
  TRect Device, Source;
  float Done;
};

std::vector<TTile> Tiles(const TRect& device, const TRect& source, double limit) {
  std::vector<TTile> tiles;
  TdtpPage::SplitTiles(device, source, limit,
                       [&](const TRect& d, const TRect& s, float done) { tiles.push_back({d, s, done}); });
  return tiles;
}

// A 40 x 60 mm page covered by one blue shape whose top-left corner is marked red.
struct TMarkedPage {
  TMarkedPage() {
    page = doc.CurrentPage();
    page->SetPageWidth(40);
    page->SetPageHeight(60);
    page->AddShape(MakeFill(0, 0, 40, 60, Blue, Red));  // the mark is 10 mm square
  }
  TdtpDocument doc;
  TdtpPage* page;
};

// Which quarter of the bitmap holds the red mark: "TL", "TR", "BL", "BR", or "" when
// not exactly one corner shows it.
std::string MarkedCorner(const TBitmap32& b) {
  const int32_t in = 3;
  const struct {
    const char* Name;
    int32_t X, Y;
  } corners[] = {{"TL", in, in}, {"TR", b.Width() - 1 - in, in}, {"BL", in, b.Height() - 1 - in},
                 {"BR", b.Width() - 1 - in, b.Height() - 1 - in}};
  std::string found;
  for (const auto& c : corners) {
    if (NearColor(b.Pixel(c.X, c.Y), Red, kNear)) {
      if (!found.empty()) return "";
      found = c.Name;
    } else if (!NearColor(b.Pixel(c.X, c.Y), Blue, kNear)) {
      return "";
    }
  }
  return found;
}

TEST(PageTileSplit, A4At600DpiGivesFourTilesInReadingOrder) {
  // 4960 x 7015 source pixels: cut top and bottom first, then each half left and right.
  const TRect page{0, 0, 4960, 7015};
  const auto tiles = Tiles(page, page, 9880000);
  const TTile expected[] = {
      {{0, 0, 2480, 3507}, {0, 0, 2480, 3507}, 0.25f},
      {{2480, 0, 4960, 3507}, {2480, 0, 4960, 3507}, 0.5f},
      {{0, 3507, 2480, 7015}, {0, 3507, 2480, 7015}, 0.75f},
      {{2480, 3507, 4960, 7015}, {2480, 3507, 4960, 7015}, 1.0f},
  };
  ASSERT_EQ(tiles.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(tiles[i].Device, expected[i].Device) << i;
    EXPECT_EQ(tiles[i].Source, expected[i].Source) << i;
    EXPECT_FLOAT_EQ(tiles[i].Done, expected[i].Done) << i;
  }
}

TEST(PageTileSplit, DeviceAndSourceAreCutEachAtItsOwnMiddle) {
  // The direction follows the source; the device is halved at its own middle.
  const auto tiles = Tiles({10, 20, 31, 30}, {0, 0, 100, 40}, 2000);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].Device, (TRect{10, 20, 20, 30}));
  EXPECT_EQ(tiles[0].Source, (TRect{0, 0, 50, 40}));
  EXPECT_EQ(tiles[1].Device, (TRect{20, 20, 31, 30}));
  EXPECT_EQ(tiles[1].Source, (TRect{50, 0, 100, 40}));
  EXPECT_FLOAT_EQ(tiles[0].Done, 0.5f);
}

TEST(PageTileSplit, StopsAtSinglePixelsAndIgnoresEmptyRectangles) {
  struct Case {
    TRect Device, Source;
    double Limit;
    size_t Tiles;
  } cases[] = {
      {{0, 0, 3, 2}, {0, 0, 3, 2}, 0.3, 6},     // a limit below one pixel ends at pixels
      {{0, 0, 1, 1}, {0, 0, 4, 1}, 0, 4},       // device tiles may be empty, source ones never
      {{0, 0, 50, 50}, {0, 0, 7, 9}, 1e9, 1},   // within the limit: one tile
      {{0, 0, 0, 50}, {0, 0, 7, 9}, 1, 0},      // empty device
      {{0, 0, 50, 50}, {0, 0, 7, -9}, 1, 0},    // empty source
  };
  for (const auto& c : cases) {
    const auto tiles = Tiles(c.Device, c.Source, c.Limit);
    ASSERT_EQ(tiles.size(), c.Tiles) << c.Source.Width() << "x" << c.Source.Height();
    int64_t area = 0;
    for (const auto& t : tiles) {
      EXPECT_FALSE(t.Source.IsEmpty());
      area += int64_t(t.Source.Width()) * t.Source.Height();
    }
    if (!tiles.empty()) {
      EXPECT_EQ(area, int64_t(c.Source.Width()) * c.Source.Height());
      EXPECT_FLOAT_EQ(tiles.back().Done, 1.0f);
    }
  }
}

TEST(PageTilePlacement, OrientationAndMirrorTable) {
  // The unturned frame is 100 x 200 at (10, 20); the tile is the page's top-left quarter.
  // After a quarter turn the device area is (10, 20, 210, 120).
  const TRect target{10, 20, 110, 220}, tile{10, 20, 60, 120};
  struct Case {
    int Orientation;
    bool MirrorH, MirrorV;
    TRect Placed;
    const char* Where;
  } cases[] = {
      {0, false, false, {10, 20, 60, 120}, "top-left"},
      {0, true, false, {60, 20, 110, 120}, "top-right"},
      {0, false, true, {10, 120, 60, 220}, "bottom-left"},
      {0, true, true, {60, 120, 110, 220}, "bottom-right"},
      {1, false, false, {10, 70, 110, 120}, "bottom-left"},
      {1, true, false, {110, 70, 210, 120}, "bottom-right"},  // mirrors act along the device's axes
      {1, false, true, {10, 20, 110, 70}, "top-left"},
      {2, false, false, {60, 120, 110, 220}, "bottom-right"},
      {3, false, false, {110, 20, 210, 70}, "top-right"},
      {3, true, false, {10, 20, 110, 70}, "top-left"},
      {7, false, false, {10, 20, 60, 120}, "as upright"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TdtpPage::PlaceTile(tile, target, c.Orientation, c.MirrorH, c.MirrorV), c.Placed)
        << c.Orientation << c.MirrorH << c.MirrorV << " " << c.Where;
}

TEST(PagePrint, A4IntoA600DpiSheetPrintsFourTilesWithProgress) {
  TdtpDocument doc;
  test::FakePrinter printer;
  printer.BeginDoc("job");
  doc.SetPrinter(&printer);
  doc.DoProgress(ptPrint, 1, 1, 0);  // page 1 of 1
  std::vector<float> fractions;
  doc.OnProgress = [&](TdtpDocument*, TdtpProgressType type, int count, int total, float f) {
    EXPECT_EQ(type, ptPrint);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(total, 1);
    fractions.push_back(f);
  };
  TRecordingCanvas canvas;
  doc.CurrentPage()->PrintToCanvas(canvas, {0, 0, 4960, 7016}, 0, 0, false, false);
  // Dpm 0: the source is the fitted page at device resolution, so every tile is 1 : 1.
  const TRect placed[] = {{0, 0, 2480, 3507}, {2480, 0, 4960, 3507}, {0, 3507, 2480, 7015}, {2480, 3507, 4960, 7015}};
  ASSERT_EQ(canvas.Copies.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(canvas.Copies[i].Dest, placed[i]) << i;
    EXPECT_EQ(canvas.Copies[i].Width, placed[i].Width()) << i;
    EXPECT_EQ(canvas.Copies[i].Height, placed[i].Height()) << i;
  }
  EXPECT_EQ(fractions, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_FALSE(doc.IsPrinting());
}

TEST(PagePrint, TilesAreDrawnOnlyWhileTheJobRunsButProgressGoesOn) {
  struct Case {
    const char* Name;
    bool Attach, Begin, Abort;
    size_t Drawn;
  } cases[] = {
      {"no printer", false, false, false, 0},
      {"not printing", true, false, false, 0},
      {"aborted", true, true, true, 0},
      {"printing", true, true, false, 4},
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    test::FakePrinter printer;
    if (c.Begin) printer.BeginDoc("job");
    if (c.Abort) printer.Abort();
    if (c.Attach) doc.SetPrinter(&printer);
    doc.DoProgress(ptPrint, 3, 4, 0);  // page 3 of 4: this page runs from 0.5 to 0.75
    std::vector<float> fractions;
    doc.OnProgress = [&](TdtpDocument*, TdtpProgressType, int, int, float f) { fractions.push_back(f); };
    TRecordingCanvas canvas;
    doc.CurrentPage()->PrintToCanvas(canvas, {0, 0, 4960, 7016}, 0, 0, false, false);
    EXPECT_EQ(canvas.Copies.size(), c.Drawn) << c.Name;
    EXPECT_EQ(fractions, (std::vector<float>{0.5625f, 0.625f, 0.6875f, 0.75f})) << c.Name;
  }
}

TEST(PagePrint, WithoutAPrintJobInProgressNothingIsReported) {
  TdtpDocument doc;
  int reports = 0;
  doc.OnProgress = [&](TdtpDocument*, TdtpProgressType, int, int, float) { ++reports; };
  TRecordingCanvas canvas;
  doc.CurrentPage()->PrintToCanvasAt150(canvas, {0, 0, 1240, 1754}, 0, false, false);
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(canvas.Copies.empty());
}

TEST(PageDraw, DpmZeroRendersAtTheFittedDeviceResolution) {
  TMarkedPage m;
  struct Case {
    TRect Rect;
    float Dpm;
    TRect Placed;
    int32_t Width, Height;
  } cases[] = {
      {{0, 0, 80, 301}, 0, {0, 90, 80, 210}, 80, 120},   // 2 px/mm, centred top to bottom (90.5 -> 90)
      {{5, 5, 105, 65}, 0, {35, 5, 75, 65}, 40, 60},     // 1 px/mm, centred left to right
      {{0, 0, 80, 301}, 4, {0, 90, 80, 210}, 160, 240},  // 4 px/mm, reduced onto the device
  };
  for (const auto& c : cases) {
    TRecordingCanvas canvas;
    m.page->DrawToCanvas(canvas, c.Rect, c.Dpm, 0, false, false, false);
    ASSERT_EQ(canvas.Copies.size(), 1u);
    EXPECT_EQ(canvas.Copies[0].Dest, c.Placed);
    EXPECT_EQ(canvas.Copies[0].Width, c.Width);
    EXPECT_EQ(canvas.Copies[0].Height, c.Height);
  }
}

TEST(PageDraw, OrientationsAndMirrorsOnAMarkedPage) {
  TMarkedPage m;
  struct Case {
    int Orientation;
    bool MirrorH, MirrorV;
    const char* Corner;
  } cases[] = {
      {0, false, false, "TL"}, {0, true, false, "TR"}, {0, false, true, "BL"}, {0, true, true, "BR"},
      {1, false, false, "BL"}, {1, true, false, "BR"}, {1, false, true, "TL"},
      {2, false, false, "BR"}, {2, true, false, "BL"},
      {3, false, false, "TR"}, {3, true, false, "TL"}, {3, false, true, "BR"},
  };
  for (const auto& c : cases) {
    const bool turned = c.Orientation % 2 == 1;
    TBitmap32 sheet(turned ? 240 : 160, turned ? 160 : 240);  // the page at 4 px/mm exactly
    TCanvas canvas(sheet);
    m.page->DrawToCanvas(canvas, sheet.BoundsRect(), 0, c.Orientation, c.MirrorH, c.MirrorV, false);
    const std::string name = "page_print_orientation" + std::to_string(c.Orientation) + (c.MirrorH ? "_h" : "") +
                             (c.MirrorV ? "_v" : "");
    const std::string png = test::WriteTestPng(sheet, name);  // to look at
    EXPECT_EQ(MarkedCorner(sheet), c.Corner) << png;
  }
}

TEST(PageDraw, TiledDrawingJoinsWithoutSeams) {
  // 1 px/mm on the device allows 300000 source pixels a tile; the page at 20 px/mm has
  // 960000, so it is cut, and the turned tiles must still meet edge to edge.
  TMarkedPage m;
  TBitmap32 turned(60, 40);
  turned.Clear(0xFF00FF00);
  TCanvas turnedCanvas(turned);
  TRecordingCanvas record;
  m.page->DrawToCanvas(record, turned.BoundsRect(), 20, 1, false, false, false);
  EXPECT_GT(record.Copies.size(), 1u);
  m.page->DrawToCanvas(turnedCanvas, turned.BoundsRect(), 20, 1, false, false, false);
  int uncovered = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) uncovered += turned.Pixel(x, y) == 0xFF00FF00;
  EXPECT_EQ(uncovered, 0);
  EXPECT_EQ(MarkedCorner(turned), "BL");
}

TEST(PageDraw, ATinyTargetOnAHugePageEndsAtSinglePixelTiles) {
  // 0.001 px/mm: the tile limit is 0.3 pixels, below any tile.
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  page->SetPageWidth(10000);
  page->SetPageHeight(10000);
  TRecordingCanvas canvas;
  page->DrawToCanvas(canvas, {0, 0, 10, 10}, 0, 0, false, false, false);
  EXPECT_EQ(canvas.Copies.size(), 100u);
  for (const auto& c : canvas.Copies) EXPECT_EQ(c.Dest.Width() * c.Dest.Height(), 1);
}

TEST(PageDraw, NothingForEmptyTargetsPagesOrResolutions) {
  TMarkedPage m;
  TRecordingCanvas canvas;
  m.page->DrawToCanvas(canvas, {10, 10, 10, 100}, 0, 0, false, false, false);
  m.page->DrawToCanvas(canvas, {0, 0, 100, 100}, -2, 0, false, false, false);
  m.page->DrawToCanvas(canvas, {0, 0, 100, 100}, 1e30f, 0, false, false, false);
  TdtpPage detached;  // no document
  detached.DrawToCanvas(canvas, {0, 0, 100, 100}, 0, 0, false, false, false);
  EXPECT_TRUE(canvas.Copies.empty());
  EXPECT_FALSE(m.doc.IsPrinting());
}

TEST(PageDraw, WithProgressReportsTheTargetAreaDone) {
  TMarkedPage m;
  std::vector<std::pair<int, int>> reports;
  m.doc.OnProgress = [&](TdtpDocument*, TdtpProgressType type, int count, int total, float f) {
    EXPECT_EQ(type, ptCreate);
    EXPECT_FLOAT_EQ(f, float(count) / float(total));
    reports.emplace_back(count, total);
  };
  TRecordingCanvas canvas;
  // 100 x 200 target; 40 px/mm source = 1600 x 2400, cut into four tiles of under 988000.
  m.page->DrawToCanvasWithProgress(canvas, {0, 0, 100, 200}, 40, 0, false, false);
  const std::vector<std::pair<int, int>> expected{{5000, 20000}, {10000, 20000}, {15000, 20000}, {20000, 20000}};
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(canvas.Copies.size(), 4u);
}

class TThrowingShape : public test::TestFillShape {
public:
  void Paint(TBitmap32&, TDeviceContext&) override { throw std::runtime_error("paint failed"); }
};

TEST(PageDraw, AnExceptionInRenderingEndsThePrintingBracket) {
  TMarkedPage m;
  auto bad = std::make_unique<TThrowingShape>();
  bad->SetDocBounds(5, 5, 10, 10);
  m.page->AddShape(std::move(bad));
  TRecordingCanvas canvas;
  EXPECT_THROW(m.page->DrawToCanvas(canvas, {0, 0, 40, 60}, 0, 0, false, false, true), std::runtime_error);
  EXPECT_FALSE(m.doc.IsPrinting());
  EXPECT_THROW(m.page->PaintPreview(canvas, {0, 0, 40, 60}, 0, true), std::runtime_error);
  EXPECT_FALSE(m.doc.IsPrinting());
  EXPECT_TRUE(canvas.Copies.empty());
}

TEST(PagePreview, FitOffDrawsAtRenderSizeFitOnCentresTheFittedPage) {
  TMarkedPage m;
  m.doc.SetRenderDPI(50.8f);  // 2 px/mm: the page renders as 80 x 120
  TBitmap32 sheet(100, 100);
  sheet.Clear(0xFF00FF00);
  TCanvas canvas(sheet);
  // Fit off: from the rectangle's corner at render size, cropped only by the device.
  m.page->PaintPreview(canvas, {10, 10, 30, 30}, 4, false);
  EXPECT_EQ(sheet.Pixel(10, 10), Red);
  EXPECT_EQ(sheet.Pixel(89, 99), Blue);
  EXPECT_EQ(sheet.Pixel(90, 50), 0xFF00FF00u);
  EXPECT_EQ(sheet.Pixel(9, 50), 0xFF00FF00u);

  struct Case {
    TRect Rect, Page;
  } cases[] = {
      {{0, 0, 100, 60}, {30, 0, 70, 60}},     // half size: reduced, then copied 1 : 1
      {{0, 0, 100, 100}, {16, 0, 83, 100}},   // 5/6: 66.7 -> 67 wide, 33 div 2 from the left
  };
  for (const auto& c : cases) {
    sheet.Clear(0xFF00FF00);
    m.page->PaintPreview(canvas, c.Rect, 4, true);
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        const bool inside = x >= c.Page.Left && x < c.Page.Right && y >= c.Page.Top && y < c.Page.Bottom;
        ASSERT_EQ(sheet.Pixel(x, y) != 0xFF00FF00u, inside) << x << "," << y;
      }
    EXPECT_EQ(sheet.Pixel(c.Page.Left + 1, c.Page.Top + 1), Red);
    EXPECT_EQ(sheet.Pixel(c.Page.Right - 2, c.Page.Bottom - 2), Blue);
  }

  // Fit into a larger rectangle enlarges the render.
  TBitmap32 large(200, 300);
  TCanvas largeCanvas(large);
  m.page->PaintPreview(largeCanvas, large.BoundsRect(), 4, true);
  EXPECT_EQ(MarkedCorner(large), "TL");
  EXPECT_TRUE(NearColor(large.Pixel(45, 45), Red, kNear));  // the 10 mm mark is 50 pixels here
  EXPECT_TRUE(NearColor(large.Pixel(55, 55), Blue, kNear));
}

TEST(PagePrintWithMarks, CardsGoToEveryPlaceAndMarksPrintAsThinLines) {
  TMarkedPage m;
  TdtpPage* sheet = m.page;
  sheet->FreeShapes();
  auto card = MakeFill(0, 0, 20, 10, Red);
  card->SetName("bcx1");
  card->AddShape(MakeFill(0, 0, 5, 5));
  card->SetVisible(false);
  sheet->AddShape(std::move(card));
  for (float y : {20.f, 35.f}) {
    auto place = std::make_unique<TdtpPage>();
    place->SetDocBounds(10, y, 20, 10);
    sheet->AddShape(std::move(place));
  }
  auto skipped = std::make_unique<TdtpPage>();  // tagged: not a card place, printed as a shape
  skipped->SetDocBounds(0, 50, 5, 5);
  skipped->SetTag(20121004);
  sheet->AddShape(std::move(skipped));
  auto marks = MakeFill(0, 58, 40, 0.5f);
  marks->SetName("cutmarks");
  sheet->AddShape(std::move(marks));

  TRecordingCanvas canvas;
  // 100 x 120 device pixels: 2 px/mm, the page 80 wide centred with 10 pixels either side.
  sheet->PrintWithMarks(canvas, {0, 0, 100, 120}, 0, 0, false, false);
  ASSERT_EQ(canvas.Copies.size(), 5u);
  EXPECT_EQ(canvas.Copies[0].Dest, (TRect{30, 40, 70, 60}));  // card place 1, offset by the centring
  EXPECT_EQ(canvas.Copies[1].Dest, (TRect{30, 70, 70, 90}));  // card place 2
  EXPECT_EQ(canvas.Copies[0].Width, 40);
  EXPECT_EQ(canvas.Copies[2].Dest, (TRect{10, 0, 50, 20}));   // the card shape itself as a region
  EXPECT_EQ(canvas.Copies[2].Width, 41);                      // one pixel more to the right and bottom
  EXPECT_EQ(canvas.Copies[3].Dest, (TRect{10, 100, 20, 110}));  // the tagged child page
  EXPECT_EQ(canvas.Copies[4].Dest, (TRect{10, 116, 90, 118}));  // the marks: two pixels high
  EXPECT_EQ(canvas.Copies[4].Height, 2);
  EXPECT_EQ(canvas.Copies[4].Width, 81);
  // The sheet is left as it was.
  EXPECT_FALSE(sheet->GetShapes(0)->Visible());
  EXPECT_TRUE(sheet->GetShapes(4)->Visible());
  EXPECT_FALSE(m.doc.IsPrinting());
}

TEST(PagePrintWithMarks, ShapesPastTheIntegerRangeAreLeftOut) {
  // As a damaged file may place them: a card, a mark and a shape whose pixel edges at
  // 2 px/mm lie past the integers. Only the shape near the sheet reaches the device.
  TMarkedPage m;
  TdtpPage* sheet = m.page;
  sheet->FreeShapes();
  auto card = MakeFill(1.5e9f, 0, 20, 10, Red);
  card->SetName("bcx1");
  card->AddShape(MakeFill(0, 0, 5, 5));
  sheet->AddShape(std::move(card));
  auto place = std::make_unique<TdtpPage>();
  place->SetDocBounds(10, 20, 20, 10);
  sheet->AddShape(std::move(place));
  auto marks = MakeFill(1.5e9f, 10, 40, 0.5f);
  marks->SetName("cutmarks");
  sheet->AddShape(std::move(marks));
  sheet->AddShape(MakeFill(-1.5e9f, 0, 3e9f, 10));
  sheet->AddShape(MakeFill(0, 0, 10, 10));

  TRecordingCanvas canvas;
  sheet->PrintWithMarks(canvas, {0, 0, 100, 120}, 0, 0, false, false);
  ASSERT_EQ(canvas.Copies.size(), 1u);
  EXPECT_EQ(canvas.Copies[0].Dest, (TRect{0, 0, 20, 20}));  // no card: no centring offset
  EXPECT_FALSE(m.doc.IsPrinting());
}

}  // namespace
}  // namespace orv
