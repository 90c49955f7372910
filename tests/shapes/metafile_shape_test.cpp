// The clipart shape: a scene written by our own metafile writer and again through
// libuemf plays into the same cache; the override pen and brush replace the picture's
// own, also where it selects them itself; a new shape takes the picture's size; the
// pen and brush survive the XML, a hairline pen included.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device_context.h"
#include "engine/io/xml_buffers.h"
#include "platform/rtl/stream.h"
#include "platform/xml/xml.h"
#include "shapes/metafile_shape.h"
#include "tests/support/compare.h"
#include "tests/support/golden.h"
#include "tests/support/metafile_writer.h"
#include "tests/support/uemf/uemf_writer.h"

namespace orv {
namespace {

using namespace test;

constexpr uint32_t kRed = ColorRef(255, 0, 0), kBlue = ColorRef(0, 0, 255), kBlack = ColorRef(0, 0, 0);
constexpr TColor32 kRed32 = 0xFFFF0000, kLime32 = 0xFF00FF00, kBlue32 = 0xFF0000FF;

// The scene: a 40 x 30 mm picture in tenths of a millimetre (so that at 10 dots per mm
// one unit is one pixel and a unit x lies at cache pixel 100 + x past the 10 mm
// margin). A red brush and a blue pen 20 units wide for a Rectangle over the whole
// frame, then a black pen of its own for a line down at x = 100.
TEmfHeaderInfo SceneHeader(int32_t wMm = 40, int32_t hMm = 30) {
  TEmfHeaderInfo h;
  h.Bounds = {0, 0, wMm * 10 - 1, hMm * 10 - 1};
  h.Frame = {0, 0, wMm * 100, hMm * 100};
  h.DevicePixels = {2000, 2000};
  h.DeviceMillimetres = {200, 200};
  h.DeviceMicrometres = {200000, 200000};
  return h;
}

template <class W> std::vector<uint8_t> EmfScene(W&& w) {
  w.CreateBrush(1, mf::BS_SOLID, kRed);
  w.SelectObject(1);
  w.CreatePen(2, mf::PS_SOLID, 20, kBlue);
  w.SelectObject(2);
  w.Rectangle({0, 0, 400, 300});
  w.CreatePen(3, mf::PS_SOLID, 6, kBlack);
  w.SelectObject(3);
  w.MoveTo(100, 50);
  w.LineTo(100, 250);
  return w.Finish();
}

template <class W> std::vector<uint8_t> WmfScene(W&& w) {
  w.SetMapMode(uint16_t(mf::MM_ANISOTROPIC));
  w.SetWindowOrg(0, 0);
  w.SetWindowExt(400, 300);
  const uint16_t brush = w.CreateBrush(uint16_t(mf::BS_SOLID), kRed);
  w.SelectObject(brush);
  const uint16_t pen = w.CreatePen(uint16_t(mf::PS_SOLID), 20, kBlue);
  w.SelectObject(pen);
  w.Rectangle({0, 0, 400, 300});
  const uint16_t line = w.CreatePen(uint16_t(mf::PS_SOLID), 6, kBlack);
  w.SelectObject(line);
  w.MoveTo(100, 50);
  w.LineTo(100, 250);
  return w.Finish();
}

struct TScene {
  const char* Name;
  std::vector<uint8_t> Bytes;
};

std::vector<TScene> Scenes() {
  return {{"EMF, our writer", EmfScene(TEmfWriter(SceneHeader()))},
          {"EMF, libuemf", EmfScene(TUemfEmfWriter(SceneHeader()))},
          {"placeable WMF, our writer", WmfScene(TWmfWriter({0, 0, 400, 300}, 254))},
          {"placeable WMF, libuemf", WmfScene(TUemfWmfWriter({0, 0, 400, 300}, 254))}};
}

void LoadPicture(TdtpExposedMetafile& shape, const std::vector<uint8_t>& bytes, const std::string& ext) {
  TMemoryStream stream(bytes);
  shape.Resource().LoadFromStream(&stream, ext, 0);
}

std::unique_ptr<TdtpExposedMetafile> SceneShape(const std::vector<uint8_t>& bytes, float w = 40, float h = 30) {
  auto shape = std::make_unique<TdtpExposedMetafile>();
  shape->SetDocBounds(0, 0, w, h);
  LoadPicture(*shape, bytes, bytes.size() > 4 && bytes[0] == 1 ? ".emf" : ".wmf");
  return shape;
}

// The shape's cache after a paint at dpm dots per mm.
const TBitmap32& PaintedCache(TdtpShape& shape, float dpm) {
  TBitmap32 target(8, 8);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = dpm;
  shape.Render(target, {0, 0, shape.DocWidth(), shape.DocHeight()}, device, true);
  EXPECT_NE(shape.Cache(), nullptr);
  static const TBitmap32 none;
  return shape.Cache() ? *shape.Cache() : none;
}

TColor32 Rgb(TColor32 c) { return c & 0x00FFFFFF; }
uint8_t Alpha(TColor32 c) { return uint8_t(c >> 24); }

// The probes: the inside, the far margin, the four edges, the picture's own line and
// a pixel 8 units outside the left edge, which the 20-unit pen covers and a hairline
// does not.
struct TProbes {
  TColor32 Inside, Margin, Left, Top, Right, Bottom, Line, OutsideLeft;
};
TProbes Probe(const TBitmap32& c) {
  return {c.Pixel(400, 250), c.Pixel(30, 30),   c.Pixel(100, 250), c.Pixel(400, 100),
          c.Pixel(499, 250), c.Pixel(400, 399), c.Pixel(200, 180), c.Pixel(92, 250)};
}

TEST(MetafileShape, SceneFromEitherWriterPlaysTheSame) {
  std::unique_ptr<TBitmap32> first;
  for (const TScene& scene : Scenes()) {
    SCOPED_TRACE(scene.Name);
    auto shape = SceneShape(scene.Bytes);
    const TBitmap32& cache = PaintedCache(*shape, 10);
    ASSERT_EQ(cache.Width(), 600);  // 40 mm and two margins of 10 mm at 10 dots per mm
    ASSERT_EQ(cache.Height(), 500);
    const TProbes p = Probe(cache);
    EXPECT_EQ(p.Inside, kRed32);
    EXPECT_EQ(Alpha(p.Margin), 0);
    for (TColor32 edge : {p.Left, p.Top, p.Right, p.Bottom}) EXPECT_EQ(edge, kBlue32);
    EXPECT_EQ(p.OutsideLeft, kBlue32);
    EXPECT_EQ(p.Line, clBlack32);
    // Each format's two writers agree pixel for pixel; the formats agree closely.
    if (!first) {
      first = std::make_unique<TBitmap32>();
      first->Assign(cache);
    } else {
      EXPECT_LE(MaxChannelDifference(*first, cache), 2) << WriteTestPng(cache, std::string("shapes/scene-") + scene.Name);
    }
  }
}

TEST(MetafileShape, OverridesReplaceThePicturesOwnPenAndBrush) {
  struct Case {
    const char* name;
    bool overridePen, overrideBrush;
    int32_t penWidth;
    TColor32 inside, edge, line, outsideLeft;
  } cases[] = {
      {"green brush", false, true, 1, kLime32, kBlue32, clBlack32, kBlue32},
      // The red pen also where the picture selects its own black pen for the line;
      // its width is in the picture's units, 20 as wide as the picture's blue pen.
      {"red pen", true, false, 20, kRed32, kRed32, kRed32, kRed32},
      // 0 is a hairline: one pixel on the edge, nothing 8 units out.
      {"red hairline", true, false, 0, kRed32, kRed32, kRed32, 0},
  };
  for (const Case& c : cases) {
    for (const TScene& scene : Scenes()) {
      SCOPED_TRACE(std::string(c.name) + ", " + scene.Name);
      auto shape = SceneShape(scene.Bytes);
      TPen pen;
      pen.SetColor(clRed);
      pen.SetWidth(c.penWidth);
      shape->SetPen(pen);
      TBrush brush;
      brush.SetColor(clLime);
      shape->SetBrush(brush);
      shape->SetOverridePen(c.overridePen);
      shape->SetOverrideBrush(c.overrideBrush);
      const TProbes p = Probe(PaintedCache(*shape, 10));
      EXPECT_EQ(p.Inside, c.inside);
      for (TColor32 edge : {p.Left, p.Top, p.Right, p.Bottom}) EXPECT_EQ(Rgb(edge), Rgb(c.edge));
      EXPECT_EQ(Rgb(p.Line), Rgb(c.line));
      if (c.outsideLeft == 0) EXPECT_EQ(Alpha(p.OutsideLeft), 0);
      else EXPECT_EQ(p.OutsideLeft, c.outsideLeft);
    }
  }
}

TEST(MetafileShape, NewShapeTakesThePicturesSizeAt150Dpi) {
  TWmfWriter noWindow;  // says nothing about its size
  noWindow.Rectangle({0, 0, 10, 10});
  TWmfWriter window;  // a plain WMF: its first window extent as pixels at 96 dpi
  window.SetWindowExt(378, 189);
  window.Rectangle({0, 0, 378, 189});
  TEmfWriter emf(SceneHeader(100, 50));
  emf.Rectangle({0, 0, 1000, 500});
  TWmfWriter placeable({0, 0, 1000, 500}, 254);
  placeable.Rectangle({0, 0, 1000, 500});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    float width, height;
  } cases[] = {
      // 100 x 50 mm is 378 x 189 pixels at 96 dpi, taken at 150 dpi.
      {"EMF frame", emf.Finish(), 378 / 5.9055118f, 189 / 5.9055118f},
      {"placeable WMF box", placeable.Finish(), 378 / 5.9055118f, 189 / 5.9055118f},
      {"plain WMF window", window.Finish(), 378 / 5.9055118f, 189 / 5.9055118f},
      {"plain WMF without a window", noWindow.Finish(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdtpExposedMetafile shape;
    LoadPicture(shape, c.bytes, ".emf");
    EXPECT_NEAR(shape.DocWidth(), c.width, 1e-3);
    EXPECT_NEAR(shape.DocHeight(), c.height, 1e-3);
    if (c.width > 0) {
      EXPECT_NEAR(shape.DocWidth(), 64.0, 0.01);
      EXPECT_NEAR(shape.DocHeight(), 32.0, 0.01);
      EXPECT_NEAR(shape.AspectRatio(), 2.0f, 1e-3);
    }
  }
  // A shape with a size keeps it.
  auto sized = SceneShape(EmfScene(TEmfWriter(SceneHeader(100, 50))), 40, 30);
  EXPECT_EQ(sized->DocWidth(), 40);
  EXPECT_EQ(sized->DocHeight(), 30);
}

// A header claiming kilometres sizes the new shape to the largest it can draw: its
// cache at 150 dpi within the bitmap limit and the player's reach, the aspect kept.
TEST(MetafileShape, AbsurdNaturalSizeIsCappedToADrawableOne) {
  TEmfHeaderInfo huge = SceneHeader();
  huge.Frame = {0, 0, 2147483000, 1073741500};  // about 21 by 11 km in 0.01 mm
  huge.Bounds = {0, 0, 214748299, 107374149};  // ten device pixels a millimetre
  TEmfWriter emf(huge);
  emf.Rectangle({0, 0, 214748300, 107374150});
  TWmfWriter placeable({-32768, -32768, 32767, 32767}, 1);  // 65535 inches a side
  placeable.Rectangle({-32768, -32768, 32767, 32767});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    float aspect;
  } cases[] = {{"EMF frame", emf.Finish(), 2.0f}, {"placeable WMF box", placeable.Finish(), 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdtpExposedMetafile shape;
    LoadPicture(shape, c.bytes, ".emf");
    EXPECT_NEAR(shape.DocWidth() / shape.DocHeight(), c.aspect, 1e-3);
    // The cache as the shape sizes it at 150 dpi.
    const double dpm = 150 / 25.4;
    const double w = std::ceil(shape.CurbLeft() * dpm) + std::ceil((shape.DocWidth() + shape.CurbRight()) * dpm);
    const double h = std::ceil(shape.CurbTop() * dpm) + std::ceil((shape.DocHeight() + shape.CurbBottom()) * dpm);
    EXPECT_LE(w * h, double(TBitmap32::MaxPixels));
    EXPECT_LE(std::max(w, h), 32767.0);
    EXPECT_GT(std::max(w * h / double(TBitmap32::MaxPixels), std::max(w, h) / 32767.0), 0.99);  // not smaller
    // Drawn small, as the screen shows it, the picture fills its shape.
    const TBitmap32& cache = PaintedCache(shape, 200 / std::max(shape.DocWidth(), shape.DocHeight()));
    EXPECT_EQ(Alpha(cache.Pixel(cache.Width() / 2, cache.Height() / 2)), 255);
  }
}

TEST(MetafileShape, MarginsNeverBelowTenMillimetres) {
  TdtpExposedMetafile shape;
  EXPECT_EQ(shape.CurbLeft(), 10);
  EXPECT_EQ(shape.CurbBottom(), 10);
  float l = 2, t = 15, r = 0, b = 10.5f;
  shape.AdjustMargins(l, t, r, b);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(t, 15);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(b, 10.5f);
}

TEST(MetafileShape, DamagedPictureRaisesWhenPaintedAndLosesNothing) {
  std::vector<uint8_t> bytes = EmfScene(TEmfWriter(SceneHeader()));
  bytes[40] ^= 0xFF;  // the " EMF" signature
  TdtpExposedMetafile shape;
  shape.SetDocBounds(0, 0, 40, 30);
  LoadPicture(shape, bytes, ".emf");
  TBitmap32 target(8, 8);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = 10;
  EXPECT_THROW(shape.Render(target, {0, 0, 40, 30}, device, true), EMetafileError);
  // The bytes stay as they were, for saving back.
  EXPECT_EQ(shape.Resource().Stream().Size(), int64_t(bytes.size()));
}

// ---- XML ---------------------------------------------------------------------------------

std::string Written(TdtpExposedMetafile& shape) {
  TNativeXml xml("Shape");
  shape.WriteShapeXml(xml.Root());
  return xml.Root().WriteToString();
}

std::unique_ptr<TdtpExposedMetafile> ReadBack(const std::string& text) {
  TNativeXml xml;
  xml.ReadFromString(text);
  auto shape = std::make_unique<TdtpExposedMetafile>();
  shape->ReadShapeXml(xml.Root());
  return shape;
}

TEST(MetafileShapeXml, PenAndBrushOnlyWhenOverriddenWithEveryChild) {
  auto shape = SceneShape(EmfScene(TEmfWriter(SceneHeader())));
  TNativeXml plain("Shape");
  shape->WriteShapeXml(plain.Root());
  EXPECT_TRUE(plain.Root().NodeByName("Image"));
  for (const char* flag : {"OverridePen", "OverrideBrush"}) {
    EXPECT_TRUE(plain.Root().NodeByName(flag)) << flag;
    EXPECT_FALSE(plain.Root().ReadBool(flag, true)) << flag;
  }
  for (const char* absent : {"Pen", "Brush", "BrushBitmap"}) EXPECT_FALSE(plain.Root().NodeByName(absent)) << absent;

  TPen pen;  // every child at its default value: each is written all the same
  shape->SetPen(pen);
  TBitmap32 pattern(3, 2);
  pattern.Clear(kBlue32);
  TBrush brush;
  brush.SetBitmap(&pattern);
  shape->SetBrush(brush);
  shape->SetOverridePen(true);
  shape->SetOverrideBrush(true);
  TNativeXml full("Shape");
  shape->WriteShapeXml(full.Root());
  for (const char* child : {"Color", "Mode", "Style", "Width"})
    EXPECT_TRUE(full.Root().NodeByName("Pen").NodeByName(child)) << child;
  for (const char* child : {"Color", "Style"}) EXPECT_TRUE(full.Root().NodeByName("Brush").NodeByName(child)) << child;
  EXPECT_TRUE(full.Root().NodeByName("BrushBitmap"));
}

TEST(MetafileShapeXml, RoundTripKeepsAHairlinePenAndThePattern) {
  auto shape = SceneShape(EmfScene(TEmfWriter(SceneHeader())));
  TPen pen;
  pen.SetColor(clRed);
  pen.SetWidth(0);
  pen.SetStyle(psDash);
  pen.SetMode(pmXor);
  shape->SetPen(pen);
  TBitmap32 pattern(4, 4);
  pattern.Clear(kLime32);
  pattern.SetPixel(1, 2, kBlue32);
  TBrush brush;
  brush.SetColor(TColorFromBits(0x336699));
  brush.SetStyle(bsCross);
  brush.SetBitmap(&pattern);
  shape->SetBrush(brush);
  shape->SetOverridePen(true);
  shape->SetOverrideBrush(true);

  auto back = ReadBack(Written(*shape));
  EXPECT_TRUE(back->OverridePen());
  EXPECT_TRUE(back->OverrideBrush());
  EXPECT_EQ(back->Pen().StoredWidth(), 0);  // a hairline stays one: not the default 1
  EXPECT_EQ(back->Pen().Color(), clRed);
  EXPECT_EQ(back->Pen().Style(), psDash);
  EXPECT_EQ(back->Pen().Mode(), pmXor);
  EXPECT_EQ(back->Brush().Color(), TColorFromBits(0x336699));
  EXPECT_EQ(back->Brush().Style(), bsCross);
  ASSERT_NE(back->Brush().Bitmap(), nullptr);
  EXPECT_EQ(back->Brush().Bitmap()->Width(), 4);
  EXPECT_EQ(back->Brush().Bitmap()->Pixel(1, 2) & 0xFFFFFF, kBlue32 & 0xFFFFFF);
  // The picture comes back with it and plays the same.
  back->SetDocBounds(0, 0, 40, 30);
  shape->SetOverridePen(false);
  shape->SetOverrideBrush(false);
  back->SetOverridePen(false);
  back->SetOverrideBrush(false);
  EXPECT_TRUE(SamePixels(PaintedCache(*shape, 4), PaintedCache(*back, 4)));
}

TEST(MetafileShapeXml, ReaderDefaultsAndHostileValues) {
  struct Case {
    const char* xml;
    TColor penColor;
    TPenMode mode;
    TPenStyle penStyle;
    int32_t width;
    TColor brushColor;
    TBrushStyle brushStyle;
  } cases[] = {
      // No "Pen", no "Brush": black, copy, solid, 1; white, solid.
      {"<Shape><OverridePen>True</OverridePen><OverrideBrush>True</OverrideBrush></Shape>", clBlack, pmCopy,
       psSolid, 1, clWhite, bsSolid},
      // Present but empty: each child's own default.
      {"<Shape><OverridePen>True</OverridePen><Pen/><OverrideBrush>True</OverrideBrush><Brush/></Shape>", clBlack,
       pmCopy, psSolid, 1, clWhite, bsSolid},
      // Numbers outside their ranges fall back; a brush style keeps its low seven bits.
      {"<Shape><OverridePen>True</OverridePen><Pen><Color>$000000FF</Color><Mode>99</Mode><Style>-4</Style>"
       "<Width>-7</Width></Pen><OverrideBrush>True</OverrideBrush><Brush><Color>$0000FF00</Color>"
       "<Style>133</Style></Brush></Shape>",
       clRed, pmCopy, psSolid, 1, clLime, bsBDiagonal},
      {"<Shape><OverridePen>True</OverridePen><Pen><Mode>14</Mode><Style>6</Style><Width>0</Width></Pen>"
       "<OverrideBrush>True</OverrideBrush><Brush><Style>120</Style></Brush></Shape>",
       clBlack, pmXor, psInsideFrame, 0, clWhite, bsSolid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto shape = ReadBack(c.xml);
    EXPECT_EQ(shape->Pen().Color(), c.penColor);
    EXPECT_EQ(shape->Pen().Mode(), c.mode);
    EXPECT_EQ(shape->Pen().Style(), c.penStyle);
    EXPECT_EQ(shape->Pen().StoredWidth(), c.width);
    EXPECT_EQ(shape->Brush().Color(), c.brushColor);
    EXPECT_EQ(shape->Brush().Style(), c.brushStyle);
    EXPECT_EQ(shape->Brush().Bitmap(), nullptr);
  }
}

}  // namespace
}  // namespace orv
