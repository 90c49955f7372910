#include "shapes/polygon_shape.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/fill_sheet.h"
#include "engine/document.h"
#include "engine/handles.h"
#include "engine/raster/contours.h"
#include "engine/shape_registry.h"
#include "platform/gfx/fast_paths.h"
#include "platform/xml/xml.h"
#include "shapes/freehand_shape.h"
#include "shapes/line_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/vector_shape_kit.h"
#include "tests/support/compare.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

using test::BuildAt;
using test::RenderLocal;

TEST(PolygonFigures, ContoursOfTheFixedFigures) {
  TdtpEllipseShape ellipse;
  ellipse.ResizeTo(0, 0);
  ellipse.BuildPoints();
  ASSERT_EQ(ellipse.Contours().size(), 1u);
  ASSERT_EQ(ellipse.Contours()[0].size(), 4u);  // one segment per quarter
  for (const TFloatPoint& p : ellipse.Contours()[0]) EXPECT_EQ(p, (TFloatPoint{0, 0}));

  TdtpStarShape star;  // 40 x 30, outer 2, inner 50 %, 5 arms
  star.BuildPoints();
  const TArrayOfFloatPoint& c = star.Contours()[0];
  ASSERT_EQ(c.size(), 10u);
  for (size_t i = 0; i < c.size(); ++i) {
    const float r = std::hypot(c[i].X - 20, c[i].Y - 15);
    EXPECT_NEAR(r, i % 2 == 0 ? 10 : 20, 1e-4) << "point " << i;  // inner W/4, outer W/2
  }
  const float first = 2 * float(M_PI) / 5;
  EXPECT_NEAR(c[0].X, 20 + 10 * std::sin(first), 1e-4);
  EXPECT_NEAR(c[0].Y, 15 + 10 * std::cos(first), 1e-4);
  EXPECT_NEAR(star.HandlePoint().Y, 25, 1e-4);  // straight below the centre at the inner radius
  // Values without a figure keep the last contour; 0.3 arms would round to none.
  for (float arms : {0.3f, 0.5f, 0.0f, -4.0f}) {
    star.SetStarRamiona(arms);
    star.BuildPoints();
    EXPECT_EQ(star.Contours()[0], c) << arms << " arms";
  }

  struct Corner { float w, h; bool percent; float rx, ry; } corners[] = {
      {100, 100, false, 20, 15},  // clamped to half of 40 x 30
      {50, 50, true, 20, 15},     // 50 per cent: a full half side
      {10, 4, false, 10, 4},
      {25, 10, true, 10, 3},
  };
  for (const Corner& k : corners) {
    TdtpRoundRectShape round;
    round.SetCornerPropertiesArePercentage(k.percent);
    round.SetCornerWidth(k.w);
    round.SetCornerHeight(k.h);
    round.BuildPoints();
    const TArrayOfFloatPoint& r = round.Contours()[0];
    const size_t n = r.size() / 4 - 1;  // segments per corner
    EXPECT_NEAR(r[0].Y, k.ry, 1e-4) << k.w;  // the left edge's top end
    EXPECT_NEAR(r[n].X, k.rx, 1e-4) << k.w;  // the top edge's left end
  }
}

// A figure from a file a billion kilometres wide still draws, with arcs capped.
TEST(PolygonFigures, AHugeEllipseDrawsWithCappedCounts) {
  TdtpEllipseShape ellipse;
  ellipse.ResizeTo(1e30f, 1e30f);
  BuildAt(ellipse, 23.62f);
  EXPECT_EQ(ellipse.Contours()[0].size(), 4u * MaxQuarterArcSegments);
  TBitmap32 bitmap(64, 64);
  bitmap.Clear(clWhite32);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = 23.62f;
  ellipse.Render(bitmap, {0, 0, 64 / 23.62f, 64 / 23.62f}, device, true);
  EXPECT_EQ(ellipse.RenderPolygon()->Points()[0].size(), 4u * MaxQuarterArcSegments);

  TdtpEllipseShape nan;
  nan.ResizeTo(NAN, 10);
  BuildAt(nan, 23.62f);
  EXPECT_EQ(nan.Contours()[0].size(), 4u);
}

// Handles of the figures, on a document that records.
class FigureHandles : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }
  template <class T> T* Place() {
    auto s = std::make_unique<T>();
    T* raw = s.get();
    doc.ShapeAdd(std::move(s));
    raw->MoveTo(10, 10);
    doc.ClearUndo();
    return raw;
  }
  // A drag of the handle to the local point p, as the document applies it.
  void DragHandle(TdtpShape& s, int index, TFloatPoint p) {
    s.UpdateHandles();
    s.TrackHandleIndex = index;
    s.HandlePainter()->GetHandles(index)->TrackedPosition = p;
    s.ApplyTracking();
  }
  TdtpDocument doc;
};

TEST_F(FigureHandles, TheStarsHandleSetsTheInnerRadiusWithinItsRange) {
  TdtpStarShape* star = Place<TdtpStarShape>();  // 40 x 30: centre at y 15
  star->BuildPoints();
  star->UpdateHandles();
  const int index = star->InnerHandleIndex();
  ASSERT_GE(index, 0);
  EXPECT_EQ(star->HandlePainter()->GetHandles(index)->Position, star->HandlePoint());
  for (float y : {15.0f, 15.15f, 10.0f, 30.0f, 40.0f}) {  // v = 0, 1, < 0, 100, > 100
    DragHandle(*star, index, {20, y});
    EXPECT_EQ(star->StarInner(), 50) << y;
  }
  EXPECT_EQ(doc.UndoCount(), 0);
  DragHandle(*star, index, {20, 22.5f});  // v = 50
  EXPECT_FLOAT_EQ(star->StarInner(), 50);
  DragHandle(*star, index, {20, 27});  // v = 80
  EXPECT_FLOAT_EQ(star->StarInner(), 20);
  doc.Undo();
  EXPECT_EQ(star->StarInner(), 50);
  EXPECT_EQ(doc.UndoCount(), 0);  // one record: v = 50 changed nothing
}

TEST_F(FigureHandles, TheRoundRectanglesHandleSetsBothCornersInOneStep) {
  TdtpRoundRectShape* round = Place<TdtpRoundRectShape>();
  round->UpdateHandles();
  const int index = round->CornerHandleIndex();
  for (TFloatPoint p : {TFloatPoint{-1, 5}, TFloatPoint{41, 5}, TFloatPoint{5, -0.5f}, TFloatPoint{5, 31}}) {
    DragHandle(*round, index, p);
    EXPECT_EQ(round->CornerWidth(), 10);
    EXPECT_EQ(round->CornerHeight(), 7.5f);
  }
  EXPECT_EQ(doc.UndoCount(), 0);
  DragHandle(*round, index, {4, 6});
  EXPECT_EQ(round->CornerWidth(), 4);
  EXPECT_EQ(round->CornerHeight(), 6);
  doc.Undo();  // both in one step
  EXPECT_EQ(round->CornerWidth(), 10);
  EXPECT_EQ(round->CornerHeight(), 7.5f);
}

TEST_F(FigureHandles, OutlineWidthResetsTheMarginsEvenWhenUnchanged) {
  TdtpRectangleShape* rect = Place<TdtpRectangleShape>();
  rect->SetStoredCurb(3);
  rect->SetOutlineWidth(0.5f);  // the constructor's width
  EXPECT_EQ(test::ShapeElement(*rect).ReadFloat("StoredCurbLeft", -1), 0.25);
  EXPECT_EQ(doc.UndoCount(), 0);
  rect->SetOutlineWidth(0.1f);
  EXPECT_FLOAT_EQ(float(test::ShapeElement(*rect).ReadFloat("StoredCurbTop", -1)), 0.1f);
  EXPECT_EQ(doc.UndoCount(), 1);
}

TEST(PolygonXml, EveryKindRoundTripsAndAbsentElementsGiveTheReaderDefaults) {
  RegisterShapeKinds();
  for (const char* name : {"TdtpPolygonShape", "TdtpEllipseShape", "TdtpRectangleShape", "TdtpTriangleShape",
                           "TdtpRoundRectShape", "TdtpStarShape", "TdtpLineShape", "TdtpFreehandShape"}) {
    std::unique_ptr<TdtpShape> s = CreateShapeOfClass(name);
    ASSERT_EQ(s->ClassName(), name);
    auto* poly = dynamic_cast<TdtpPolygonShape*>(s.get());
    ASSERT_NE(poly, nullptr) << name;
    s->SetDocBounds(3, 4, 25, 12);
    poly->SetFillAlpha(128);
    poly->SetOutlineColor(TColorFromBits(0x123456));
    poly->SetStippleSize(1);
    if (poly->StorePoints()) {
      poly->AddPointXY(1.5f, 2);
      poly->NewContour();
      poly->AddPointXY(3, 4.25f);
      poly->AddPointXY(7, 1);
    }
    if (auto* star = dynamic_cast<TdtpStarShape*>(s.get())) star->SetStarRamiona(7);
    if (auto* round = dynamic_cast<TdtpRoundRectShape*>(s.get())) round->SetCornerPropertiesArePercentage(true);
    if (auto* line = dynamic_cast<TdtpLineShape*>(s.get())) {
      line->GetArrows(1)->SetStyle(asOval);
      line->SetLineWidth(2);
      line->SetPoints(0, {20, 5});
    }
    s->UpdateShapeTree();  // the margins of the points added above
    const std::string xml = test::ShapeXml(*s);
    std::unique_ptr<TdtpShape> back = CreateShapeOfClass(name);
    test::ReadShapeXmlText(*back, xml);
    EXPECT_EQ(test::ShapeXml(*back), xml) << name;

    std::unique_ptr<TdtpShape> bare = CreateShapeOfClass(name);
    test::ReadShapeXmlText(*bare, std::string("<Shape><ClassName>") + name + "</ClassName></Shape>");
    auto* p = dynamic_cast<TdtpPolygonShape*>(bare.get());
    EXPECT_EQ(p->FillAlpha(), 0) << name;
    EXPECT_EQ(p->FillColor(), TColorFromBits(0)) << name;
    EXPECT_FALSE(p->UseFill()) << name;
    EXPECT_FALSE(p->UseOutline()) << name;
    EXPECT_EQ(p->OutlineWidth(), 0) << name;
    EXPECT_TRUE(p->IsClosed()) << name;
  }
  TdtpFreehandShape freehand;
  test::ReadShapeXmlText(freehand, "<Shape><StorePoints>True</StorePoints></Shape>");
  EXPECT_FALSE(freehand.AutoRestart());
  TdtpLineShape line;
  test::ReadShapeXmlText(line, "<Shape/>");
  EXPECT_EQ(line.LineWidth(), 0);
  EXPECT_TRUE(line.UseStipple());
  EXPECT_EQ(line.PointCount(), 0);
}

TEST(PolygonXml, ReplayTakesTAndYAndSkipsTheLineStyle) {
  TdtpPolygonShape s;
  struct Case { const char* text; bool want; } cases[] = {
      {"True", true}, {"False", false}, {"Yes", true}, {"y", true}, {"no", false}, {"", false}, {"1", false}};
  for (const Case& c : cases) {
    s.SetValueByName("usefill", c.text);
    EXPECT_EQ(s.UseFill(), c.want) << c.text;
  }
  s.SetValueByName("StippleSize", "0");
  EXPECT_EQ(s.StippleSize(), 2);
  s.SetValueByName("OutlineWidth", "1.25");
  s.SetValueByName("FillColor", "255");
  s.SetValueByName("FillAlpha", "17");
  EXPECT_EQ(s.OutlineWidth(), 1.25f);
  EXPECT_EQ(s.FillColor(), TColorFromBits(255));
  EXPECT_EQ(s.FillAlpha(), 17);
}

// A 0.5 mm outline at 10 dots per mm: dashes and gaps of 5 line widths repeat every
// 50 pixels, dots of one width every 10. Sampled along the middle of the top edge.
TEST(PolygonPaint, DashesAndDotsRepeatByTheLineWidth) {
  struct Case { float style; int period; } cases[] = {{LineStyleDashed, 50}, {LineStyleDotted, 10}};
  for (const Case& c : cases) {
    TdtpRectangleShape rect;
    rect.ResizeTo(100, 20);
    rect.SetUseFill(false);
    rect.SetOutlineWidth(0.5f);
    rect.SetStippleSize(c.style);
    const std::unique_ptr<TBitmap32> shot = RenderLocal(rect, 10, {-1, -1, 101, 21});
    const TBitmap32& b = *shot;
    const int y = 10;  // the outline runs over rows 7..12 (y = 0 mm, 10 px down)
    int on = 0, changes = 0;
    for (int x = 200; x < 800; ++x) {
      const bool dark = (b.Pixel(x, y) & 0xFF) < 128;
      on += dark;
      if (x > 200 && dark != ((b.Pixel(x - 1, y) & 0xFF) < 128)) ++changes;
      EXPECT_EQ(dark, (b.Pixel(x + c.period, y) & 0xFF) < 128) << "x " << x << " period " << c.period;
    }
    EXPECT_NEAR(on, 300, 2 * 600 / c.period) << c.period;  // half on, half off
    EXPECT_NEAR(changes, 2 * 600 / c.period, 2) << c.period;
  }
}

// A figure's points follow the scale of each paint: two at once at other scales each
// draw their own.
TEST(PolygonPaint, PaintsAtOnceMakeWhatEachMakesAlone) {
  TdtpEllipseShape ellipse;
  ellipse.ResizeTo(60, 40);
  TdtpStarShape star;
  star.ResizeTo(30, 30);
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(test::PaintsAtOnceAsAlone(ellipse, {2, 11.81f, 23.6f}));
    EXPECT_TRUE(test::PaintsAtOnceAsAlone(star, {5, 5, 40}));
  }
}

// The sheet of the shapes' benchmark (bench/fill_sheet.h: 60 ellipses, stars and
// rounded rectangles on A4, filled even-odd without outlines), here at 300 dpi, opaque
// and half transparent: the fill's vector runs on AVX2 where the processor has it and
// with SSE2 forced give the plain loops' bytes.
TEST(PolygonPaint, TheBenchmarkSheetFillsAsWithThePlainLoops) {
  const float dpm = 300 / 25.4f;
  for (const int alpha : {255, 128}) {
    auto paint = [&](bool vectors, bool wide) {
      const TFastPathScope vectorLoops(fpVectorLoops, vectors), wideVectors(fpWideVectors, wide);
      TBitmap32 page(int32_t(std::lround(210 * dpm)), int32_t(std::lround(297 * dpm)));
      page.Clear(clWhite32);
      TDeviceContext device;
      device.Dpm = device.OutputDpm = dpm;
      for (const auto& s : FillSheetShapes(uint8_t(alpha))) {
        device.PaintTransform = TdtpTransform();
        device.PaintTransform.Translate(s->DocLeft(), s->DocTop());
        device.PaintTransform.Scale(dpm, dpm);
        s->Paint(page, device);
      }
      return std::vector<TColor32>(page.Bits(), page.Bits() + page.PixelCount());
    };
    const std::vector<TColor32> plain = paint(false, false);
    EXPECT_TRUE(paint(true, false) == plain) << "SSE2, alpha " << alpha;
    EXPECT_TRUE(paint(true, true) == plain) << "AVX2, alpha " << alpha;
  }
}

// A vector shape says it paints under any turn: painted straight through a turned paint
// transform, it looks as it does turned through its cache (the outline as wide, the arcs
// as fine), at a quarter turn too, where the paint's x scale alone would be 0.
TEST(PolygonPaint, ATurnedPaintLooksAsTheTurnedShape) {
  const float dpm = 8;
  auto figures = [] {
    std::vector<std::unique_ptr<TdtpPolygonShape>> v;
    v.push_back(std::make_unique<TdtpRectangleShape>());
    v.push_back(std::make_unique<TdtpEllipseShape>());
    v.push_back(std::make_unique<TdtpRoundRectShape>());
    v.push_back(std::make_unique<TdtpStarShape>());
    for (auto& s : v) {
      s->SetDocBounds(15, 25, 30, 20);
      s->SetOutlineWidth(1.5f);
    }
    return v;
  };
  for (const float angle : {30.0f, 90.0f}) {
    auto turned = figures(), upright = figures();
    for (size_t i = 0; i < turned.size(); ++i) {
      EXPECT_TRUE(upright[i]->PaintsTurned());
      turned[i]->SetDocAngle(angle);
      TBitmap32 cached(480, 480), painted(480, 480);
      cached.Clear(clWhite32);
      painted.Clear(clWhite32);
      TDeviceContext device;
      device.Dpm = device.OutputDpm = dpm;
      turned[i]->Render(cached, {0, 0, 60, 60}, device, false);
      device.PaintTransform = TdtpTransform();
      device.PaintTransform.Rotate(-angle);
      device.PaintTransform.Translate(15, 25);
      device.PaintTransform.Scale(dpm, dpm);
      upright[i]->Paint(painted, device);
      const std::string what = turned[i]->ClassName() + " at " + std::to_string(angle);
      // The cache's resample softens the edges a little; nothing else differs.
      EXPECT_LT(test::MeanChannelDifference(cached, painted), 1.5) << what;
      EXPECT_EQ(cached.Pixel(15 * 8, 25 * 8), painted.Pixel(15 * 8, 25 * 8)) << what;  // the turn's centre
    }
  }
}

TEST(PolygonPaint, TheEvenOddHoleOfASelfCrossingPolygonIsNotHit) {
  RegisterShapeKinds();
  TdtpDocument doc;
  auto created = std::make_unique<TdtpPolygonShape>();
  TdtpPolygonShape* star = created.get();
  star->SetStorePoints(true);
  star->SetDocBounds(0, 0, 100, 100);
  for (TFloatPoint p : {TFloatPoint{50, 0}, TFloatPoint{79, 90}, TFloatPoint{2, 35}, TFloatPoint{98, 35},
                        TFloatPoint{21, 90}})
    star->AddPoint(p);
  doc.ShapeAdd(std::move(created));
  auto at = [&](float x, float y) { return RoundPoint(star->LocalToScreen({x, y})); };
  EXPECT_TRUE(star->HitTest(at(50, 12)));
  EXPECT_TRUE(star->HitTest(at(12, 37)));
  EXPECT_FALSE(star->HitTest(at(50, 50)));  // the pentagon in the middle
  EXPECT_FALSE(star->HitTest(at(5, 80)));
}

TEST(PolygonPoints, ResizingScalesStoredPointsAndFitsThemToARectangle) {
  TdtpPolygonShape s;
  s.SetStorePoints(true);
  s.AddPointXY(10, 0);
  s.AddPointXY(40, 30);
  s.ResizeTo(20, 60);  // from 40 x 30
  EXPECT_EQ(s.Contours()[0][0], (TFloatPoint{5, 0}));
  EXPECT_EQ(s.Contours()[0][1], (TFloatPoint{20, 60}));
  s.FitPointsToRect({1, 2, 4, 8});
  EXPECT_EQ(s.Contours()[0][0], (TFloatPoint{1, 2}));
  EXPECT_EQ(s.Contours()[0][1], (TFloatPoint{4, 8}));
  EXPECT_EQ(s.GetPointBounds(), (TFloatRect{1, 2, 4, 8}));
  s.RotatePoints(90, 0, 0);
  EXPECT_NEAR(s.Contours()[0][1].X, -8, 1e-5);
  EXPECT_NEAR(s.Contours()[0][1].Y, 4, 1e-5);

  TdtpPolygonShape empty;  // an empty first contour counts the origin in
  empty.NewContour();
  empty.AddPointXY(5, 6);
  EXPECT_EQ(empty.GetPointBounds(), (TFloatRect{0, 0, 5, 6}));
  EXPECT_FALSE(empty.IsEmpty());
  empty.ClearPoints();
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
}  // namespace orv
