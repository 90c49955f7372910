#include <chrono>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/exception.h"
#include "platform/ui/canvas.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

constexpr TColor32 kPaper = 0xFFFFFFFF;
constexpr TColor32 kGrid = 0xFFC0FFFF;  // the default grid colour $FFFFC0 (BGR) as ARGB
constexpr TColor32 kGround = 0xFF808080;

// A document page painted straight into a bitmap: page millimetres map to pixels at
// Scale, with the page's corner at (Offset, Offset). Paint, then PaintAfterChildren,
// as one rendering step does around the children.
struct PagePaint : ::testing::Test {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  TBitmap32 bmp;
  TDeviceContext device;
  float Scale = 1, Offset = 5;

  void SetUp() override {
    doc.SetGuidesVisible(false);
    bmp.SetSize(220, 307);  // the A4 page at 1 px/mm with a 5 px ground around it
  }

  void SetMapping() {
    TdtpTransform m;
    m.Scale(Scale, Scale);
    m.Translate(Offset, Offset);
    device.PaintTransform = m;
  }

  void Paint(TDeviceType type = dtScreen) {
    bmp.Clear(kGround);
    device.DeviceType = type;
    SetMapping();
    page->Paint(bmp, device);
    page->PaintAfterChildren(bmp, device);
  }

  // The columns of row y holding colour c.
  std::vector<int> ColumnsWith(int y, TColor32 c) const {
    std::vector<int> xs;
    for (int x = 0; x < bmp.Width(); ++x)
      if (bmp.Pixel(x, y) == c) xs.push_back(x);
    return xs;
  }
};

TEST_F(PagePaint, PaperByDevice) {
  doc.SetDefaultPageColor(0x3060C0);  // BGR
  struct Case { TDeviceType type; TdtpHelperMethodType helper; TColor32 centre; } cases[] = {
    {dtScreen, hmNone, 0xFFC06030},
    {dtPrinter, hmNone, 0xFFC06030},
    {dtPrinter, hmPattern, 0xFFC06030},   // the checkerboard is for the screen only
    {dtTransparent, hmNone, kGround},     // the transparent device keeps what is there
    {dtTransparent, hmPattern, kGround},
  };
  for (const auto& c : cases) {
    doc.SetHelperMethod(c.helper);
    Paint(c.type);
    EXPECT_EQ(bmp.Pixel(110, 150), c.centre) << c.type << " " << c.helper;
    EXPECT_EQ(bmp.Pixel(4, 150), kGround);          // left of the page
    EXPECT_EQ(bmp.Pixel(215, 302), kGround);        // the far corner lies outside
    EXPECT_EQ(bmp.Pixel(214, 301), c.centre);       // the last paper pixel
  }
}

TEST_F(PagePaint, CheckerboardIsAnchoredAtTheUnclippedCorner) {
  doc.SetHelperMethod(hmPattern);
  Offset = -13;  // the page starts left of and above the bitmap
  bmp.SetSize(64, 40);
  Paint();
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      const bool grey = ((x + 13) / 8 + (y + 13) / 8) % 2 == 0;
      ASSERT_EQ(bmp.Pixel(x, y), grey ? 0xFFB0B0B0 : 0xFFFFFFFF) << x << "," << y;
    }
  EXPECT_EQ(bmp.Pixel(2, 2), 0xFFB0B0B0u);  // cell (1, 1) of the page
  EXPECT_EQ(bmp.Pixel(3, 2), 0xFFFFFFFFu);  // cell (2, 1)
}

TEST_F(PagePaint, BackgroundGridStopsShortOfTheEdgesWhileDotsReachThem) {
  // A 210 mm page with a 5 mm grid: lines at 5 .. 205 mm, dots at 5 .. 210 mm.
  std::vector<int> lines, dotColumns, dotRows;
  for (int c = 1; c <= 41; ++c) lines.push_back(5 + 5 * c);
  for (int c = 1; c <= 42; ++c) dotColumns.push_back(5 + 5 * c);
  for (int c = 1; c <= 59; ++c) dotRows.push_back(5 + 5 * c);

  doc.SetHelperMethod(hmGrid);
  Paint();
  EXPECT_EQ(ColumnsWith(151, kGrid), lines);  // 146 mm: between two horizontal lines
  // A vertical line runs from one pixel below the top to two above the bottom.
  EXPECT_EQ(bmp.Pixel(10, 5), kPaper);
  EXPECT_EQ(bmp.Pixel(10, 6), kGrid);
  EXPECT_EQ(bmp.Pixel(10, 300), kGrid);
  EXPECT_EQ(bmp.Pixel(10, 301), kPaper);
  // A horizontal line (y = 10 mm) from one pixel right of the left edge to two short of the right.
  EXPECT_EQ(bmp.Pixel(5, 15), kPaper);
  EXPECT_EQ(bmp.Pixel(6, 15), kGrid);
  EXPECT_EQ(bmp.Pixel(213, 15), kGrid);
  EXPECT_EQ(bmp.Pixel(214, 15), kPaper);

  doc.SetHelperMethod(hmDots);
  Paint();
  EXPECT_EQ(ColumnsWith(15, kGrid), dotColumns);
  EXPECT_TRUE(ColumnsWith(16, kGrid).empty());
  std::vector<int> rows;
  for (int y = 0; y < bmp.Height(); ++y)
    if (bmp.Pixel(215, y) == kGrid) rows.push_back(y);
  EXPECT_EQ(rows, dotRows);

  // Neither is drawn for the printer, nor without a grid size.
  doc.SetHelperMethod(hmGrid);
  Paint(dtPrinter);
  EXPECT_TRUE(ColumnsWith(151, kGrid).empty());
  doc.SetDefaultGridSize(0);
  Paint();
  EXPECT_TRUE(ColumnsWith(151, kGrid).empty());
}

TEST_F(PagePaint, GridInATileMatchesTheWholePage) {
  // A part of the page painted into a small bitmap holds the same pixels as the
  // whole page painted at once, also for steps closer together than a pixel.
  // Steps exact in binary, so that no tie is decided by rounding noise.
  for (float grid : {5.0f, 1.25f, 0.125f}) {
    for (auto helper : {hmGrid, hmDots}) {
      doc.SetDefaultGridSize(grid);
      doc.SetHelperMethod(helper);
      Scale = 2.5f;
      Offset = 7;
      bmp.SetSize(540, 760);
      Paint();
      TBitmap32 whole;
      whole.Assign(bmp);
      bmp.SetSize(61, 47);
      Offset = 7 - 300;
      Paint();
      for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
          ASSERT_EQ(bmp.Pixel(x, y), whole.Pixel(x + 300, y + 300)) << grid << " " << helper << " " << x << "," << y;
    }
  }
}

TEST_F(PagePaint, DenseGridFromADamagedFileStaysCheap) {
  page->SetIsDefaultPage(false);
  page->FGridSize = 1e-9f;  // as a page read from a file may hold it
  bool called = false;
  doc.OnPaintForeground = [&](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) { called = true; };
  const auto start = std::chrono::steady_clock::now();
  for (auto helper : {hmGrid, hmDots}) {
    doc.SetHelperMethod(helper);
    Paint();
    // Every pixel between the first and the last step is hit (and, for the grid,
    // stippled over).
    EXPECT_NE(bmp.Pixel(110, 150), kPaper) << helper;
    EXPECT_NE(bmp.Pixel(213, 300), kPaper) << helper;
  }
  EXPECT_TRUE(called);
  page->FGridSize = 1e-30f;
  Paint();
  EXPECT_NE(bmp.Pixel(110, 150), kPaper);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(PagePaint, DeepZoomWithThePageEdgesFarOutside) {
  doc.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {};
  Scale = 2e7f;  // the page edges lie billions of pixels away
  Offset = -2e9f;
  bmp.SetSize(64, 48);
  for (auto helper : {hmGrid, hmDots, hmPattern}) {
    doc.SetHelperMethod(helper);
    Paint();
    EXPECT_NE(bmp.Pixel(32, 24), kGround) << helper;  // inside the paper: not shaded
  }
}

// ---- over the children ----------------------------------------------------------------

TEST_F(PagePaint, ShadingOutsideThePaperOnTheScreenOnly) {
  std::vector<TRect> rects;
  std::vector<TDeviceType> types;
  doc.OnPaintForeground = [&](TdtpDocument* sender, TCanvas* canvas, const TDeviceContext& d, const TRect& r) {
    EXPECT_EQ(sender, &doc);
    EXPECT_EQ(canvas->Bitmap(), &bmp);
    rects.push_back(r);
    types.push_back(d.DeviceType);
  };
  const TColor32 shaded = BlendColor32(0xDF494949, kGround);
  Paint();
  // The foreground rectangle stops a tenth of a millimetre short of the far edges.
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (TRect{5, 5, 215, 302}));
  struct Probe { int x, y; TColor32 want; } probes[] = {
    {0, 0, shaded}, {219, 0, shaded}, {110, 4, shaded},   // above
    {110, 302, shaded}, {0, 306, shaded},                 // below
    {4, 150, shaded}, {215, 150, shaded},                 // left and right
    {5, 5, kPaper}, {214, 301, kPaper}, {110, 150, kPaper},
  };
  for (const auto& p : probes) EXPECT_EQ(bmp.Pixel(p.x, p.y), p.want) << p.x << "," << p.y;

  Paint(dtPrinter);
  EXPECT_EQ(bmp.Pixel(0, 0), kGround);
  EXPECT_EQ(types, (std::vector<TDeviceType>{dtScreen, dtPrinter}));

  // Without a foreground handler the page adds nothing over the children.
  doc.OnPaintForeground = nullptr;
  Paint();
  EXPECT_EQ(bmp.Pixel(0, 0), kGround);
}

TEST_F(PagePaint, ForegroundGridIsStippledAndReachesTheFarEdge) {
  doc.SetHelperMethod(hmGrid);
  doc.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {};
  Paint();
  const TColor32 light = BlendColor32(0x99FFFFFF, kGrid), dark = BlendColor32(0x99000000, kGrid);
  // x = 10 mm: the background line under the stipple, which starts one pixel below the
  // top and runs three pixels of each colour.
  EXPECT_EQ(bmp.Pixel(10, 5), kPaper);
  for (int y = 6; y < 20; ++y)
    if (y % 5) {  // off the horizontal lines
      EXPECT_EQ(bmp.Pixel(10, y), ((y - 6) / 3) % 2 ? dark : light) << y;
    }
  // x = 210 mm has no background line but a stippled one, over the shaded band.
  const TColor32 band = BlendColor32(0xDF494949, kGround);
  EXPECT_EQ(bmp.Pixel(215, 6), BlendColor32(0x99FFFFFF, band));
  EXPECT_EQ(bmp.Pixel(215, 9), BlendColor32(0x99000000, band));
  // 42 stippled columns in a row between two horizontal lines.
  std::set<int> columns;
  for (int x = 0; x < bmp.Width(); ++x)
    if (bmp.Pixel(x, 151) != kPaper && bmp.Pixel(x, 151) != band) columns.insert(x);
  EXPECT_EQ(columns.size(), 42u);
  EXPECT_EQ(*columns.rbegin(), 215);
  EXPECT_NE(dark, light);
}

// ---- guides ---------------------------------------------------------------------------

struct GuidePaint : PagePaint {
  void SetUp() override {
    PagePaint::SetUp();
    doc.SetGuidesVisible(true);
    const int v = page->Guides()->Add(false);
    page->Guides()->SetGuide(v, {52, 0}, {52, 297});
    const int h = page->Guides()->Add(true);
    page->Guides()->SetGuide(h, {0, 103}, {210, 103});
  }
  // A whole rendering step of the page as the pipeline makes it.
  void PaintTo(TDeviceType type) {
    bmp.Clear(kPaper);
    device.DeviceType = type;
    SetMapping();
    page->PaintTo(bmp, {-5, -5, 215, 302}, device);
  }
};

constexpr TColor32 kRedGuide = 0xFFFF0000;  // the default guide colour inverted on white

TEST_F(GuidePaint, BehindOnTheScreenOnlyOrInFrontOnEveryDevice) {
  struct Case { bool toFront; TDeviceType type; bool drawn; } cases[] = {
    {false, dtScreen, true}, {false, dtPrinter, false}, {false, dtTransparent, false},
    {true, dtScreen, true}, {true, dtPrinter, true}, {true, dtTransparent, true},
  };
  for (const auto& c : cases) {
    doc.SetGuidesToFront(c.toFront);
    page->DraggedGuide = 1;
    PaintTo(c.type);
    EXPECT_EQ(bmp.Pixel(57, 150) == kRedGuide, c.drawn) << c.toFront << " " << c.type;
    EXPECT_EQ(bmp.Pixel(100, 108) == kRedGuide, c.drawn) << c.toFront << " " << c.type;
    // Painting the guides on the screen ends a drag in progress; a print is no repaint.
    EXPECT_EQ(page->DraggedGuide, c.drawn && c.type == dtScreen ? -1 : 1) << c.toFront << " " << c.type;
    page->DraggedGuide = -1;
  }
  doc.SetGuidesVisible(false);
  page->DraggedGuide = 1;
  PaintTo(dtScreen);
  EXPECT_NE(bmp.Pixel(57, 150), kRedGuide);
  EXPECT_EQ(page->DraggedGuide, 1);
}

TEST_F(GuidePaint, GuideCoversThePageSideAndDrawnTwiceVanishes) {
  SetMapping();
  bmp.Clear(kPaper);
  for (int x = 0; x < bmp.Width(); x += 7) bmp.FillRect({x, 0, x + 3, bmp.Height()}, 0xFF12A0C3);
  TBitmap32 before;
  before.Assign(bmp);
  TCanvas canvas(bmp);
  page->Guides()->Paint(canvas, device.PaintTransform);
  // The vertical guide covers the page rows 0 .. 296 (its end pixel is left out).
  EXPECT_NE(bmp.Pixel(57, 5), before.Pixel(57, 5));
  EXPECT_NE(bmp.Pixel(57, 301), before.Pixel(57, 301));
  EXPECT_EQ(bmp.Pixel(57, 302), before.Pixel(57, 302));
  EXPECT_EQ(bmp.Pixel(57, 4), before.Pixel(57, 4));
  EXPECT_EQ(canvas.Pen().Mode(), pmXor);
  page->Guides()->Paint(canvas, device.PaintTransform);
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) ASSERT_EQ(bmp.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
}

TEST_F(GuidePaint, GuideColourAndOneGuideAtATime) {
  SetMapping();
  bmp.Clear(kPaper);
  TCanvas canvas(bmp);
  page->Guides()->SetColor(0x00FF00);  // green guides: the pen is magenta, green on white
  page->Guides()->DrawGuideAt(canvas, device.PaintTransform, 1);
  page->Guides()->DrawGuideAt(canvas, device.PaintTransform, 2);   // outside the list: nothing
  page->Guides()->DrawGuideAt(canvas, device.PaintTransform, -1);
  EXPECT_EQ(bmp.Pixel(100, 108), 0xFF00FF00u);
  EXPECT_EQ(bmp.Pixel(57, 150), kPaper);
}

TEST(PageGuidesPaint, WithoutAPageRaises) {
  TdtpPageGuides guides(nullptr);
  TBitmap32 bmp(10, 10);
  TCanvas canvas(bmp);
  try {
    guides.DrawGuide(canvas, TdtpTransform{}, {0, 0}, {1, 1});
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Page must be assigned");
  }
  guides.Paint(canvas, TdtpTransform{});  // an empty list draws nothing and needs no page
}

TEST_F(GuidePaint, FarCoordinatesFromAFileAreCheap) {
  // A deep zoom: page millimetre 40.1 lands on pixel 100, and the guides run a
  // hundred thousand page widths past the bitmap.
  page->Guides()->SetGuide(0, {40.1f, -1e5f}, {40.1f, 1e5f});
  page->Guides()->SetGuide(1, {-1e5f, 40.05f}, {1e5f, 40.05f});
  const int odd = page->Guides()->Add(false);
  page->Guides()->SetGuide(odd, {std::numeric_limits<float>::quiet_NaN(), 0}, {1e38f, 5});
  Scale = 1000;
  Offset = -40000;
  bmp.SetSize(300, 200);
  SetMapping();
  bmp.Clear(kPaper);
  TCanvas canvas(bmp);
  const auto start = std::chrono::steady_clock::now();
  page->Guides()->Paint(canvas, device.PaintTransform);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  for (int y = 0; y < bmp.Height(); ++y) ASSERT_EQ(bmp.Pixel(100, y), y == 50 ? kPaper : kRedGuide) << y;
  for (int x = 0; x < bmp.Width(); ++x) ASSERT_EQ(bmp.Pixel(x, 50), x == 100 ? kPaper : kRedGuide) << x;
}

// ---- a picture of the whole ----------------------------------------------------------

TEST_F(GuidePaint, ScreenPictureWithGridGuidesAndShading) {
  doc.SetHelperMethod(hmGrid);
  doc.SetGuidesToFront(false);
  doc.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {};
  Scale = 2;
  Offset = 20;
  bmp.SetSize(460, 634);
  bmp.Clear(kGround);
  device.DeviceType = dtScreen;
  SetMapping();
  page->Paint(bmp, device);
  // A shape drawn between the two steps, as a child would be.
  auto shape = test::MakeFill(0, 0, 60, 40, 0xFF2050C0);
  TdtpTransform m;
  m.Scale(2, 2);
  m.Translate(20 + 2 * 70, 20 + 2 * 120);
  TDeviceContext own = device;  // the shape's level of the pass
  own.PaintTransform = m;
  shape->Paint(bmp, own);
  page->PaintAfterChildren(bmp, device);
  test::WriteTestPng(bmp, "page_paint_screen");
  EXPECT_EQ(bmp.Pixel(0, 0), BlendColor32(0xDF494949, kGround));
  EXPECT_EQ(bmp.Pixel(20 + 2 * 52, 303), kRedGuide);  // behind the grid's stipple, off its rows
}

// ---- thumbnail ------------------------------------------------------------------------

TEST(PageThumbnail, WithoutADocumentThereIsNone) {
  TdtpPage page;
  page.SetThumbnailDirty(true);
  EXPECT_EQ(page.GetThumbnail(), nullptr);
  TBitmap32 pic(4, 3);
  pic.Clear(0x10203040);
  page.SetThumbnail(&pic);
  EXPECT_FALSE(page.ThumbnailDirty());
  ASSERT_NE(page.GetThumbnail(), nullptr);  // current: handed out as it is
  EXPECT_EQ(page.GetThumbnail()->Pixel(3, 2), 0xFF203040u);  // a kept copy is opaque
  page.SetThumbnail(nullptr);
  EXPECT_EQ(page.GetThumbnail(), nullptr);
}

TEST(PageThumbnail, FilledFramedAndRebuiltWhenDirty) {
  TdtpDocument doc;
  doc.SetColor(0x336699);
  TdtpPage* page = doc.CurrentPage();
  page->SetModified(true);
  TBitmap32* t = page->GetThumbnail();
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(page->ThumbnailDirty());
  ASSERT_EQ(t->Width(), 80);
  ASSERT_EQ(t->Height(), 60);
  // A4 in 80 x 60: s = 60 / 297, the page 42 x 60 pixels from column 19.
  EXPECT_EQ(t->Pixel(19, 30), clBlack32);
  EXPECT_EQ(t->Pixel(60, 30), clBlack32);
  EXPECT_EQ(t->Pixel(40, 0), clBlack32);
  EXPECT_EQ(t->Pixel(40, 59), clBlack32);
  EXPECT_EQ(t->Pixel(18, 30), 0xFF996633u);  // the control's colour around the page
  EXPECT_EQ(t->Pixel(61, 30), 0xFF996633u);
  for (int64_t i = 0; i < t->PixelCount(); ++i) ASSERT_EQ(t->Bits()[i] >> 24, 0xFFu);
  EXPECT_EQ(page->GetThumbnail(), t);  // current: the same picture

  int changed = 0;
  doc.OnPageChanged = [&](TdtpDocument*, TdtpPage* p) { changed += p == page; };
  doc.SetThumbnailWidth(30);  // marks the pages modified
  page->UpdateThumbnail();
  EXPECT_EQ(page->GetThumbnail()->Width(), 30);
  EXPECT_EQ(changed, 1);
  doc.SetSilentUpdate(true);
  page->UpdateThumbnail();
  EXPECT_EQ(changed, 1);
}

TEST(PageThumbnail, OddSizesGiveNoFailure) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  page->SetIsDefaultPage(false);
  page->SetPageWidth(0);
  ASSERT_EQ(page->PageWidth(), 0);
  page->SetThumbnailDirty(true);
  TBitmap32* t = page->GetThumbnail();
  ASSERT_NE(t, nullptr);  // only the ground, nothing to fit
  EXPECT_EQ(t->Pixel(40, 30), ColorToColor32(doc.Color()));
  // Sides so small that the fit scale overflows: the frame is the whole picture.
  page->SetPageWidth(1e-39f);
  page->SetPageHeight(1e-39f);
  page->SetThumbnailDirty(true);
  t = page->GetThumbnail();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Pixel(0, 0), clBlack32);
  EXPECT_EQ(t->Pixel(79, 59), clBlack32);
  page->SetPageHeight(297);
  page->SetPageWidth(210);
  for (int w : {0, -5, 1, 2}) {
    doc.SetThumbnailWidth(w);
    page->SetThumbnailDirty(true);
    t = page->GetThumbnail();
    if (w <= 0) EXPECT_EQ(t, nullptr) << w;
    else EXPECT_EQ(t->Width(), w);
  }
}

}  // namespace
}  // namespace orv
