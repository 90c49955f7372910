// The fill records: flood fills bounded by a colour and over a colour, gradient fills,
// and regions filled, framed, inverted and painted, in the enhanced and the older
// Windows format (its regions as the format lays them out), written by our writers and
// again through libuemf.
#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/golden.h"
#include "tests/support/metafile_writer.h"

namespace orv {
namespace {

using namespace test;

// The flood scene, 64 x 64: a blue ground (or none), a red ring around a green square,
// and a red line down x = 50 that parts the ground's right end; then a yellow brush
// floods from a point.
struct TFlood {
  const char* Name;
  bool Ground;
  TPoint Seed;
  uint32_t Colour;
  bool Surface;
  std::vector<std::pair<TPoint, uint32_t>> Probes;  // 0: left empty
};

template <class W> std::vector<uint8_t> FloodScene(W&& w, const TFlood& c, bool floodFillRecord) {
  uint32_t slot = 1;  // the enhanced format's table, filled from the bottom as libuemf does
  if (c.Ground) {
    SelectNoPen(w, 0);
    SelectBrush(w, slot++, kRgbBlue);
    w.Rectangle({0, 0, 65, 65});
  }
  SelectPen(w, slot++, mf::PS_SOLID, 2, kRgbRed);
  SelectNoBrush(w);
  w.Rectangle({10, 10, 40, 40});
  w.MoveTo(50, 0);
  w.LineTo(50, 64);
  SelectNoPen(w, 0);
  SelectBrush(w, slot++, kRgbGreen);
  w.Rectangle({20, 20, 27, 27});
  SelectBrush(w, slot++, kRgbYellow);
  if constexpr (std::is_same_v<std::decay_t<W>, TWmfWriter>) {
    if (floodFillRecord) w.FloodFill(int16_t(c.Seed.X), int16_t(c.Seed.Y), RefOf(c.Colour));
    else w.ExtFloodFill(int16_t(c.Seed.X), int16_t(c.Seed.Y), RefOf(c.Colour), uint16_t(c.Surface));
  } else {
    w.ExtFloodFill(c.Seed.X, c.Seed.Y, RefOf(c.Colour), c.Surface ? mf::FLOODFILLSURFACE : mf::FLOODFILLBORDER);
  }
  return w.Finish();
}

TEST(MetafileFloodFill, BoundedByAColourAndOverAColour) {
  const TPoint inside{30, 33}, square{23, 23}, outside{5, 5}, ring{10, 25}, left{45, 30}, right{57, 30};
  const TFlood cases[] = {
      {"to the red border from inside the ring", true, {15, 15}, kRgbRed, false,
       {{inside, kRgbYellow}, {square, kRgbYellow}, {outside, kRgbBlue}, {ring, kRgbRed}, {right, kRgbBlue}}},
      {"over the blue surface from inside the ring", true, {15, 15}, kRgbBlue, true,
       {{inside, kRgbYellow}, {square, kRgbGreen}, {outside, kRgbBlue}, {ring, kRgbRed}}},
      {"over the blue surface outside the ring", true, {5, 5}, kRgbBlue, true,
       {{outside, kRgbYellow}, {left, kRgbYellow}, {right, kRgbBlue}, {inside, kRgbBlue}, {ring, kRgbRed}}},
      {"to a border that is nowhere", true, {5, 5}, 0x000000, false,
       {{outside, kRgbYellow}, {right, kRgbYellow}, {ring, kRgbYellow}, {inside, kRgbYellow}}},
      {"over a surface the seed is not", true, {5, 5}, kRgbRed, true, {{outside, kRgbBlue}, {inside, kRgbBlue}}},
      {"to the border on the empty target", false, {15, 15}, kRgbRed, false,
       {{inside, kRgbYellow}, {square, kRgbYellow}, {outside, 0}, {ring, kRgbRed}}},
      {"from the border itself", true, {10, 25}, kRgbRed, false, {{inside, kRgbBlue}, {ring, kRgbRed}}},
  };
  for (const TFlood& c : cases)
    for (int writer = 0; writer < 5; ++writer) {
      // EMF by us and by libuemf; WMF by us (EXTFLOODFILL, and FLOODFILL for borders)
      // and by libuemf.
      if (writer == 3 && c.Surface) continue;
      const char* names[] = {"EMF", "EMF, libuemf", "WMF", "WMF floodfill", "WMF, libuemf"};
      SCOPED_TRACE(::testing::Message() << c.Name << ", " << names[writer]);
      std::vector<uint8_t> bytes;
      switch (writer) {
        case 0: bytes = FloodScene(TEmfWriter(PixelFrame(64, 64)), c, false); break;
        case 1: bytes = FloodScene(TUemfEmfWriter(PixelFrame(64, 64)), c, false); break;
        case 2: bytes = FloodScene(TWmfWriter({0, 0, 64, 64}, 96), c, false); break;
        case 3: bytes = FloodScene(TWmfWriter({0, 0, 64, 64}, 96), c, true); break;
        default: bytes = FloodScene(TUemfWmfWriter({0, 0, 64, 64}, 96), c, false); break;
      }
      bool ok = false;
      const auto b = Played(bytes, 64, 64, nullptr, nullptr, &ok);
      EXPECT_TRUE(ok);
      for (const auto& [at, rgb] : c.Probes)
        EXPECT_EQ(b->Pixel(at.X, at.Y), rgb ? 0xFF000000 | rgb : 0u) << "at " << at.X << "," << at.Y;
    }
}

// A flood stays inside the clip and the picture's frame: it neither paints past them
// nor finds its way round a border through them.
TEST(MetafileFloodFill, HeldToTheClip) {
  TEmfWriter w(PixelFrame(64, 64));
  w.SelectObject(mf::NULL_PEN);
  w.IntersectClipRect({0, 0, 32, 64});
  SelectBrush(w, 1, kRgbYellow);
  w.ExtFloodFill(5, 5, RefOf(kRgbRed), mf::FLOODFILLBORDER);
  const auto b = Played(w.Finish(), 64, 64);
  EXPECT_EQ(b->Pixel(20, 40), 0xFF000000 | kRgbYellow);
  EXPECT_EQ(b->Pixel(40, 40), 0u);
}

// Gradients: rectangles shaded across and down from their first vertex's colour to
// their second's, triangles between their three; each probed pixel holds the colour its
// centre's place gives.
TEST(MetafileGradientFill, RectanglesAndTriangles) {
  struct Case {
    const char* name;
    std::vector<TGradientVertex> vertices;
    std::vector<std::vector<uint32_t>> pieces;
    uint32_t mode;
    std::vector<TPoint> probes;
    TPoint outside;
  } cases[] = {
      {"across", {{0, 0, kRgbRed}, {64, 32, kRgbBlue}}, {{0, 1}}, mf::GRADIENT_FILL_RECT_H,
       {{0, 10}, {32, 10}, {50, 2}, {63, 20}}, {10, 40}},
      {"down", {{0, 0, kRgbRed}, {64, 32, 0x20C0FF}}, {{0, 1}}, mf::GRADIENT_FILL_RECT_V,
       {{10, 0}, {40, 16}, {50, 31}}, {10, 40}},
      {"triangle", {{0, 0, kRgbRed}, {63, 0, kRgbGreen}, {0, 63, kRgbBlue}}, {{0, 1, 2}}, mf::GRADIENT_FILL_TRIANGLE,
       {{1, 1}, {58, 2}, {2, 58}, {21, 21}, {10, 40}}, {60, 60}},
  };
  auto channel = [](uint32_t rgb, int s) { return double((rgb >> s) & 255); };
  for (const Case& c : cases) {
    TEmfWriter w(PixelFrame(64, 64));
    w.GradientFill(c.vertices, c.pieces, c.mode);
    const auto b = Played(w.Finish(), 64, 64);
    const auto& v = c.vertices;
    for (const TPoint& at : c.probes) {
      const double x = at.X + 0.5, y = at.Y + 0.5;
      // The weights of the vertices at the pixel's centre.
      std::vector<double> k;
      if (c.mode == mf::GRADIENT_FILL_TRIANGLE) {
        const double det = double(v[1].X - v[0].X) * (v[2].Y - v[0].Y) - double(v[2].X - v[0].X) * (v[1].Y - v[0].Y);
        const double k1 = ((x - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (y - v[0].Y)) / det;
        const double k2 = ((v[1].X - v[0].X) * (y - v[0].Y) - (x - v[0].X) * (v[1].Y - v[0].Y)) / det;
        k = {1 - k1 - k2, k1, k2};
      } else {
        const double t = c.mode == mf::GRADIENT_FILL_RECT_H ? (x - v[0].X) / (v[1].X - v[0].X)
                                                            : (y - v[0].Y) / (v[1].Y - v[0].Y);
        k = {1 - t, t};
      }
      const TColor32 px = b->Pixel(at.X, at.Y);
      EXPECT_EQ(px >> 24, 255u) << c.name << " at " << at.X << "," << at.Y;
      for (int s = 0; s < 24; s += 8) {
        double want = 0;
        for (size_t i = 0; i < k.size(); ++i) want += k[i] * channel(v[i].Rgb, s);
        EXPECT_NEAR(channel(px, s), want, 3) << c.name << " at " << at.X << "," << at.Y << " channel " << s;
      }
    }
    EXPECT_EQ(b->Pixel(c.outside.X, c.outside.Y), 0u) << c.name;
  }
}

// Region records over a red ground, for a region of three rectangles stacked as steps
// (three scans): filled, painted with the selected brush, framed along the outline of
// the whole (not of each rectangle) and inverted.
TEST(MetafileRegions, FilledFramedInvertedAndPainted) {
  const std::vector<TRect> steps{{10, 10, 30, 20}, {10, 20, 50, 30}, {30, 30, 50, 40}};
  enum TKind { Fill, Paint, Frame, Invert };
  struct Case {
    const char* name;
    TKind kind;
    std::vector<std::pair<TPoint, uint32_t>> probes;
  } cases[] = {
      {"filled", Fill, {{{20, 15}, kRgbGreen}, {{45, 25}, kRgbGreen}, {{45, 35}, kRgbGreen}, {{40, 15}, kRgbRed}, {{20, 35}, kRgbRed}}},
      {"painted", Paint, {{{20, 15}, kRgbBlue}, {{45, 35}, kRgbBlue}, {{40, 15}, kRgbRed}}},
      {"framed", Frame,
       {{{10, 15}, kRgbGreen}, {{11, 25}, kRgbGreen}, {{20, 29}, kRgbGreen}, {{49, 35}, kRgbGreen}, {{31, 35}, kRgbGreen},
        {{20, 24}, kRgbRed}, {{35, 30}, kRgbRed}, {{40, 25}, kRgbRed}, {{8, 15}, kRgbRed}}},
      {"inverted", Invert, {{{20, 15}, 0x00FFFF}, {{45, 35}, 0x00FFFF}, {{40, 15}, kRgbRed}}},
  };
  for (const Case& c : cases)
    for (bool wmf : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (wmf ? ", WMF" : ", EMF"));
      std::vector<uint8_t> bytes;
      if (wmf) {
        TWmfWriter w({0, 0, 64, 64}, 96);
        SelectNoPen(w, 0);
        SelectBrush(w, 0, kRgbRed);
        w.Rectangle({0, 0, 65, 65});
        const uint16_t green = w.CreateBrush(uint16_t(mf::BS_SOLID), RefOf(kRgbGreen));
        SelectBrush(w, 0, kRgbBlue);
        const uint16_t region = w.CreateRegion(steps);
        if (c.kind == Fill) w.FillRegion(region, green);
        if (c.kind == Paint) w.PaintRegion(region);
        if (c.kind == Frame) w.FrameRegion(region, green, 2, 2);
        if (c.kind == Invert) w.InvertRegion(region);
        bytes = w.Finish();
      } else {
        TEmfWriter w(PixelFrame(64, 64));
        w.SelectObject(mf::NULL_PEN);
        SelectBrush(w, 1, kRgbRed);
        w.Rectangle({0, 0, 65, 65});
        w.CreateBrush(2, mf::BS_SOLID, RefOf(kRgbGreen));
        SelectBrush(w, 3, kRgbBlue);
        if (c.kind == Fill) w.FillRgn(steps, 2);
        if (c.kind == Paint) w.PaintRgn(steps);
        if (c.kind == Frame) w.FrameRgn(steps, 2, 2, 2);
        if (c.kind == Invert) w.InvertRgn(steps);
        bytes = w.Finish();
      }
      bool ok = false;
      const auto b = Played(bytes, 64, 64, nullptr, nullptr, &ok);
      EXPECT_TRUE(ok);
      for (const auto& [at, rgb] : c.probes)
        EXPECT_EQ(b->Pixel(at.X, at.Y), 0xFF000000 | rgb) << "at " << at.X << "," << at.Y;
    }
}

// The fills at a size a person can look at: a ring flooded inside, the ground around it
// flooded over its own colour, a gradient rectangle and triangle, a framed and an
// inverted region.
TEST(MetafileFillGoldens, Fills) {
  TEmfWriter w(PixelFrame(160, 100));
  w.SelectObject(mf::NULL_PEN);
  SelectBrush(w, 1, 0xE8E0D0);
  w.Rectangle({0, 0, 161, 101});
  w.CreatePen(2, mf::PS_SOLID, 3, RefOf(0x403020));
  w.SelectObject(2);
  SelectNoBrush(w);
  w.Ellipse({8, 8, 56, 56});
  w.MoveTo(8, 70);
  w.LineTo(56, 92);
  SelectBrush(w, 3, 0xF0A030);
  w.ExtFloodFill(32, 32, RefOf(0x403020), mf::FLOODFILLBORDER);
  SelectBrush(w, 4, 0x90B0E0);
  w.ExtFloodFill(4, 96, RefOf(0xE8E0D0), mf::FLOODFILLSURFACE);
  w.GradientFill({{64, 8, 0xC02020}, {108, 40, 0x2020C0}}, {{0, 1}}, mf::GRADIENT_FILL_RECT_H);
  w.GradientFill({{116, 8, 0xF0F020}, {152, 30, 0x20C0C0}, {120, 52, 0xC020C0}}, {{0, 1, 2}}, mf::GRADIENT_FILL_TRIANGLE);
  w.CreateBrush(5, mf::BS_SOLID, RefOf(0x206020));
  w.FrameRgn({{64, 52, 100, 68}, {64, 68, 124, 80}, {88, 80, 124, 94}}, 5, 3, 2);
  w.InvertRgn({{130, 58, 154, 94}});
  const auto b = Played(w.Finish(), 320, 200);
  const TGoldenResult r = CompareWithGolden(*b, "metafile/fills", 2);
  EXPECT_TRUE(r.Matches) << r.Message;
}

}  // namespace
}  // namespace orv
