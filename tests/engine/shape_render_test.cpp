#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/page.h"
#include "engine/shape.h"
#include "platform/gfx/bitmap32.h"
#include "platform/ui/canvas.h"
#include "tests/support/compare.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_host.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using test::MakeFill;
using test::NearColor;
using test::TestFillShape;

constexpr TColor32 kFill = 0xFF2050C0;
constexpr TColor32 kMark = 0xFFE02020;

class TestLineShape : public TestFillShape {
public:
  bool IsLineShape() const override { return true; }
};

// Draws only through the canvas, which knows nothing of alpha.
class CanvasShape : public TdtpShape {
public:
  bool NeedsCanvas() const override { return true; }
  void PaintCanvas(TCanvas& canvas, TDeviceContext& device) override {
    canvas.Brush().SetColor(clRed);
    const TRect r = GetPaintRect(device);
    canvas.FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
  }
};

TDeviceContext Device(float dpm, bool exact = false, bool freeAfter = false) {
  TDeviceContext d;
  d.Dpm = d.OutputDpm = dpm;
  d.ExactResolution = exact;
  d.FreeCacheAfter = freeAfter;
  return d;
}

// A white target showing the parent's rectangle (0, 0)-(20, 20) mm at dpm.
struct Target {
  explicit Target(float dpm_) : dpm(dpm_), bitmap(int32_t(20 * dpm_), int32_t(20 * dpm_)) { bitmap.Clear(clWhite32); }
  TColor32 At(float xmm, float ymm) const { return bitmap.Pixel(int32_t(xmm * dpm), int32_t(ymm * dpm)); }
  void Render(TdtpShape& s, TDeviceContext& d) { s.Render(bitmap, {0, 0, 20, 20}, d, false); }
  float dpm;
  TBitmap32 bitmap;
};

TColor32 HalfOverWhite(TColor32 c, int alpha) {
  auto mix = [&](int v) { return uint32_t((v * alpha + 255 * (255 - alpha) + 127) / 255); };
  return 0xFF000000 | mix((c >> 16) & 255) << 16 | mix((c >> 8) & 255) << 8 | mix(c & 255);
}

TEST(ShapeRender, CacheRules) {
  struct Case {
    const char* name;
    int alpha;
    float angle;
    bool always, mirrored, freeAfter;
    bool cached;
    TColor32 centre;
  } cases[] = {
      {"opaque, unrotated", 255, 0, false, false, false, false, kFill},
      {"master alpha 128", 128, 0, false, false, false, true, HalfOverWhite(kFill, 128)},
      {"always cache", 255, 0, true, false, false, true, kFill},
      {"mirrored", 255, 0, false, true, false, true, kFill},
      {"rotated", 255, 180, false, false, false, true, kFill},
      {"free after", 128, 0, false, false, true, false, HalfOverWhite(kFill, 128)},
  };
  for (const Case& c : cases) {
    // The 180-degree turn about the top-left corner moves the shape to (5, 5)-(15, 15) too.
    auto s = c.angle == 180 ? MakeFill(15, 15, 10, 10) : MakeFill(5, 5, 10, 10);
    s->SetMasterAlpha(c.alpha);
    s->SetDocAngle(c.angle);
    s->SetAlwaysCache(c.always);
    s->SetMirrored(c.mirrored);
    Target t(2);
    TDeviceContext d = Device(2, false, c.freeAfter);
    t.Render(*s, d);
    EXPECT_EQ(s->HasCache(), c.cached) << c.name;
    EXPECT_TRUE(NearColor(t.At(10, 10), c.centre, 2)) << c.name << std::hex << " got " << t.At(10, 10);
    EXPECT_EQ(t.At(2, 2), clWhite32) << c.name;
    EXPECT_EQ(t.At(17, 17), clWhite32) << c.name;
  }
}

TEST(ShapeRender, ExactResolutionRebuildsTheCache) {
  for (bool exact : {true, false}) {
    auto s = MakeFill(5, 5, 10, 10);
    s->SetMasterAlpha(128);
    Target t4(4), t8(8);
    TDeviceContext d4 = Device(4, exact), d8 = Device(8, exact);
    t4.Render(*s, d4);
    ASSERT_TRUE(s->CacheValid());
    EXPECT_EQ(s->Cache()->Width(), 40);
    t8.Render(*s, d8);
    EXPECT_EQ(s->PaintCount, exact ? 2 : 1) << exact;
    EXPECT_EQ(s->CacheDPM(), exact ? 8 : 4) << exact;
    EXPECT_EQ(s->Cache()->Width(), exact ? 80 : 40) << exact;
    // A reused coarse cache still lands in the right place.
    EXPECT_TRUE(NearColor(t8.At(10, 10), HalfOverWhite(kFill, 128), 2)) << exact;
    EXPECT_EQ(t8.At(4, 10), clWhite32) << exact;
    EXPECT_EQ(t8.At(16, 10), clWhite32) << exact;
  }
}

TEST(ShapeRender, InvalidationKeepsTheBitmapAndMarginsWidenIt) {
  auto s = MakeFill(5, 5, 10, 10);
  s->SetAlwaysCache(true);
  s->SetStoredCurb(1.5f);  // 3 pixels at 2 dpm
  Target t(2);
  TDeviceContext d = Device(2);
  t.Render(*s, d);
  ASSERT_TRUE(s->CacheValid());
  EXPECT_EQ(s->Cache()->Width(), 26);
  EXPECT_EQ(s->LocalToCache({0, 0}), (TFloatPoint{3, 3}));
  EXPECT_EQ(s->LocalToCache({10, 5}), (TFloatPoint{23, 13}));
  const TBitmap32* bitmap = s->Cache();
  s->InvalidateCache();
  EXPECT_TRUE(s->HasCache());
  EXPECT_FALSE(s->CacheValid());
  EXPECT_EQ(s->LocalToCache({0, 0}), (TFloatPoint{-1, -1}));
  t.Render(*s, d);
  EXPECT_EQ(s->Cache(), bitmap);  // reused, not made again
  EXPECT_EQ(s->PaintCount, 2);
  s->SetAlwaysCache(false);
  t.Render(*s, d);  // no longer needs one: dropped
  EXPECT_FALSE(s->HasCache());
  EXPECT_EQ(s->CacheDPM(), 0);
}

TEST(ShapeRender, WhichChildrenAreRendered) {
  TdtpShape parent;
  parent.SetDocBounds(0, 0, 20, 20);
  struct Child {
    const char* name;
    float w, h;
    bool visible, line;
    int paints;
  } children[] = {
      {"plain", 5, 5, true, false, 1},
      {"invisible", 5, 5, false, false, 0},
      {"zero height", 5, 0, true, false, 0},
      {"zero width", 0, 5, true, false, 0},
      {"zero-height line", 5, 0, true, true, 1},
      {"invisible line", 5, 0, false, true, 0},
  };
  std::vector<TestFillShape*> shapes;
  for (const Child& c : children) {
    auto s = c.line ? std::make_unique<TestLineShape>() : std::make_unique<TestFillShape>();
    s->SetDocBounds(2, 2, c.w, c.h);
    s->SetVisible(c.visible);
    shapes.push_back(s.get());
    parent.AddShape(std::move(s));
  }
  TBitmap32 b(40, 40);
  TDeviceContext d = Device(2);
  parent.Render(b, {0, 0, 20, 20}, d, true);
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->PaintCount, children[i].paints) << children[i].name;
}

// Nothing with a zero side or a zero scale gets drawn, allocated or divided by.
TEST(ShapeRender, DegenerateSizesDrawNothing) {
  Target t(2);
  {
    auto line = std::make_unique<TestLineShape>();
    line->SetDocBounds(2, 10, 10, 0);
    line->SetAlwaysCache(true);
    TDeviceContext d = Device(2);
    t.Render(*line, d);
    EXPECT_FALSE(line->HasCache());
    EXPECT_EQ(line->PaintCount, 0);
    line->SetStoredCurb(1);  // with room around it a cache exists again
    t.Render(*line, d);
    ASSERT_TRUE(line->HasCache());
    EXPECT_EQ(line->Cache()->Height(), 4);
  }
  auto s = MakeFill(5, 5, 10, 10);
  s->SetMasterAlpha(128);
  TDeviceContext d = Device(2);
  s->Render(t.bitmap, {0, 0, 0, 20}, d, false);  // a rectangle of zero width
  s->Render(t.bitmap, {0, 5, 20, 5}, d, false);  // and of zero height
  TDeviceContext noScale = Device(0);
  t.Render(*s, noScale);
  EXPECT_EQ(s->PaintCount, 0);
  EXPECT_FALSE(s->HasCache());
  TBitmap32 empty;
  s->Render(empty, {0, 0, 20, 20}, d, false);
  EXPECT_FALSE(s->HasCache());
  EXPECT_EQ(t.At(10, 10), clWhite32);
}

TEST(ShapeRender, RotationMirrorAndFlipPlacement) {
  // Turned 90 degrees about (5, 15): local x points up, local y to the right.
  {
    auto s = MakeFill(5, 15, 10, 4);
    s->SetDocAngle(90);
    Target t(2);
    TDeviceContext d = Device(2);
    t.Render(*s, d);
    EXPECT_EQ(t.At(7, 10), kFill);
    EXPECT_EQ(t.At(7, 6), kFill);
    EXPECT_EQ(t.At(12, 10), clWhite32);
    EXPECT_EQ(t.At(7, 17), clWhite32);
    EXPECT_EQ(t.At(7, 3), clWhite32);
  }
  struct Case { bool mirrored, flipped; float markX, markY; } cases[] = {
      {false, false, 1, 1}, {true, false, 19, 1}, {false, true, 1, 19}, {true, true, 19, 19}};
  for (const Case& c : cases) {
    auto s = MakeFill(0, 0, 20, 20, kFill, kMark);
    s->SetMirrored(c.mirrored);
    s->SetFlipped(c.flipped);
    Target t(2);
    TDeviceContext d = Device(2);
    s->Render(t.bitmap, {0, 0, 20, 20}, d, true);
    EXPECT_EQ(t.At(c.markX, c.markY), kMark) << c.mirrored << c.flipped;
    EXPECT_EQ(t.At(20 - c.markX, c.markY), kFill) << c.mirrored << c.flipped;
  }
}

// A cached child lands in its cached parent's transparent bitmap: it must build up
// alpha there, or the group shows nothing of it on the page.
TEST(ShapeRender, CachedChildInsideACachedGroup) {
  auto group = std::make_unique<TdtpShape>();
  group->SetDocBounds(0, 0, 20, 20);
  group->SetAlwaysCache(true);
  auto child = MakeFill(5, 5, 10, 10);
  child->SetMasterAlpha(128);
  group->AddShape(std::move(child));
  Target t(2);
  TDeviceContext d = Device(2);
  t.Render(*group, d);
  EXPECT_TRUE(NearColor(t.At(10, 10), HalfOverWhite(kFill, 128), 2)) << std::hex << t.At(10, 10);
  EXPECT_EQ(t.At(2, 2), clWhite32);

  // The same group alone in a thumbnail keeps the child's coverage in its alpha.
  auto b = group->RenderToBitmap(40, 40, 0, dtScreen);
  EXPECT_NEAR(AlphaComponent(b->Pixel(20, 20)), 128, 1);
  EXPECT_EQ(AlphaComponent(b->Pixel(4, 4)), 0);
}

TEST(ShapeRender, RenderToBitmapSizes) {
  auto s = MakeFill(3, 4, 20, 10);
  struct Case { int32_t w, h, m; int32_t bw, bh; } cases[] = {
      {0, 10, 0, 0, 0}, {10, 0, 0, 0, 0}, {-10, -10, 0, 0, 0}, {10, 10, -1, 0, 0},
      {100, 50, 5, 110, 60}, {40, 40, 0, 40, 40},
  };
  for (const Case& c : cases) {
    auto b = s->RenderToBitmap(c.w, c.h, c.m, dtScreen);
    if (c.bw == 0) {
      EXPECT_EQ(b, nullptr) << c.w << "x" << c.h << " " << c.m;
      continue;
    }
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), c.bw);
    EXPECT_EQ(b->Height(), c.bh);
  }
  auto b = s->RenderToBitmap(100, 50, 5, dtScreen);  // 5 px per mm, a margin of 1 mm
  EXPECT_EQ(b->Pixel(2, 2), 0x00FFFFFFu);            // the edge colour, transparent
  EXPECT_EQ(b->Pixel(6, 6), kFill);
  EXPECT_EQ(b->Pixel(103, 53), kFill);
  EXPECT_EQ(b->Pixel(106, 56), 0x00FFFFFFu);

  auto flat = MakeFill(0, 0, 20, 0);
  EXPECT_EQ(flat->RenderToBitmap(100, 50, 0, dtScreen), nullptr);
}

TEST(ShapeRender, CanvasDrawingComesOutOpaque) {
  CanvasShape s;
  s.SetDocBounds(0, 0, 10, 10);
  auto b = s.RenderToBitmap(20, 20, 0, dtScreen);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Pixel(10, 10), 0xFFFF0000u);
}

TEST(ShapeRender, RerenderRepaintsTheScreenRectangle) {
  TdtpDocument doc;
  test::FakeControlHost host(doc, 800, 600);
  doc.SetScreenDpm(1);
  const TFloatPoint o = doc.CurrentPage()->LocalToDoc({0, 0});
  doc.SetWindowLeft(o.X);
  doc.SetWindowTop(o.Y);
  TdtpShape* s = doc.GetShapes(doc.ShapeAdd(MakeFill(10, 20, 30, 40)));
  s->SetAlwaysCache(true);
  TBitmap32 b(100, 100);
  TDeviceContext d = Device(1);
  s->Render(b, {0, 0, 100, 100}, d, false);
  ASSERT_TRUE(s->CacheValid());
  host.ClearRecords();
  s->SetAdjusting(true);
  s->SetAdjusting(false);
  EXPECT_FALSE(s->CacheValid());
  EXPECT_TRUE(s->HasCache());
  ASSERT_FALSE(host.Invalidated.empty());
  EXPECT_EQ(host.Invalidated.back(), (TRect{10, 20, 40, 60}));
}

// A child that draws something new and asks for a re-render (a picture dragged inside
// its frame) must show it through a cached group too.
TEST(ShapeRender, RerenderReachesACachedGroup) {
  auto group = std::make_unique<TdtpShape>();
  group->SetDocBounds(0, 0, 20, 20);
  group->SetAlwaysCache(true);
  TestFillShape* child = static_cast<TestFillShape*>(group->GetShapes(group->AddShape(MakeFill(5, 5, 10, 10))));
  Target t(2);
  TDeviceContext d = Device(2);
  t.Render(*group, d);
  ASSERT_EQ(t.At(10, 10), kFill);
  child->FillColor = kMark;
  child->Rerender();
  EXPECT_FALSE(group->CacheValid());
  t.Render(*group, d);
  EXPECT_EQ(t.At(10, 10), kMark);
}

// Paints as a fill does, but not under a turn.
class UprightOnlyFill : public TestFillShape {
public:
  using TestFillShape::TestFillShape;
  bool PaintsTurned() const override { return false; }
};

// Past the draw's budget of cache levels, a group turned and nothing more is drawn in
// place, its turn composed into its children's maps: a fill that paints under a turn
// straight into the deepest cache made, one that cannot and a translucent one each
// through a cache of its own. The picture is the caches' (less the softening of their
// resamples, one where the caches have three), each fill where its groups put it, and
// the draw makes a page of caches where the caches of every group make dozens. Here 36
// turned groups of the page's size, each holding a small turned group with one fill,
// inside a turned group of the page's size: 37 pages in two levels, past the budget of
// the inner levels (its floor, about 29 of these pages).
TEST(ShapeRender, TurnedGroupsPastTheBudgetAreDrawnInPlace) {
  test::RegisterTestGroup();
  constexpr float kSide = 40, kDpm = 19;
  constexpr int kGroups = 36;
  struct Tree {
    std::unique_ptr<TdtpShape> Top;
    std::vector<TestFillShape*> Fills;
  };
  auto build = [](bool alwaysCache) {
    Tree t;
    auto group = [&](float l, float tp, float side, float angle) {
      auto g = std::make_unique<test::TestGroupShape>();
      g->SetDocBounds(l, tp, side, side);
      g->SetDocAngle(angle);
      g->SetAlwaysCache(alwaysCache);
      return g;
    };
    t.Top = group(0, 0, kSide, 4);
    for (int i = 0; i < kGroups; ++i) {
      auto outer = group(0, 0, kSide, float(3 + i % 5));
      auto inner = group(float(i % 6) * 6 + 2, float(i / 6) * 6 + 2, 6, -5);
      const TColor32 c = 0xFF000000u | uint32_t(i * 6) << 16 | uint32_t(255 - i * 6) << 8 | 0x40u;
      std::unique_ptr<TestFillShape> fill;
      if (i % 3 == 1) fill = std::make_unique<UprightOnlyFill>(c);
      else fill = std::make_unique<TestFillShape>(c);
      fill->SetDocBounds(1, 1, 4, 4);
      if (i % 3 == 2) fill->SetMasterAlpha(160);
      t.Fills.push_back(fill.get());
      inner->AddShape(std::move(fill));
      outer->AddShape(std::move(inner));
      t.Top->AddShape(std::move(outer));
    }
    return t;
  };
  auto draw = [&](Tree& t, int64_t& made) {
    auto b = std::make_unique<TBitmap32>(int32_t(kSide * kDpm), int32_t(kSide * kDpm));
    b->Clear(clWhite32);
    TDeviceContext d = Device(kDpm);
    const int64_t before = TdtpShape::CachePixelsMade();
    t.Top->Render(*b, {0, 0, kSide, kSide}, d, true);
    made = TdtpShape::CachePixelsMade() - before;
    return b;
  };
  Tree inPlace = build(false), cached = build(true);
  int64_t madeInPlace = 0, madeCached = 0;
  const auto a = draw(inPlace, madeInPlace), b = draw(cached, madeCached);
  const int64_t page = int64_t(kSide * kDpm) * int64_t(kSide * kDpm);
  EXPECT_LT(madeInPlace, 2 * page);
  EXPECT_GT(madeCached, kGroups * page);
  EXPECT_LT(test::MeanChannelDifference(*a, *b), 1.0);
  for (int i = 0; i < kGroups; ++i) {
    TestFillShape* f = inPlace.Fills[size_t(i)];
    EXPECT_EQ(f->PaintCount, 1) << i;
    TFloatPoint p{2, 2};  // the fill's centre, in the top group's own coordinates
    for (TdtpShape* s = f; s != inPlace.Top.get(); s = s->Parent()) p = s->LocalToParent(p);
    const int32_t x = int32_t(p.X * kDpm), y = int32_t(p.Y * kDpm);
    EXPECT_NE(a->Pixel(x, y), clWhite32) << i;
    EXPECT_TRUE(NearColor(a->Pixel(x, y), b->Pixel(x, y), 3)) << i << std::hex << " " << a->Pixel(x, y) << " "
                                                               << b->Pixel(x, y);
  }
}

// A semi-transparent, rotated shape with a marked corner over a white page, for the eye.
TEST(ShapeRender, RotatedSemiTransparentPicture) {
  auto s = MakeFill(8, 20, 30, 18, kFill, kMark);
  s->SetDocAngle(30);
  s->SetMasterAlpha(160);
  TBitmap32 b(200, 150);
  b.Clear(clWhite32);
  TDeviceContext d = Device(4);
  s->Render(b, {0, 0, 50, 37.5f}, d, false);
  test::WriteTestPng(b, "shape_render_rotated");
  // The centre, local (15, 9), in the parent.
  const TFloatPoint centre = s->LocalToParent({15, 9});
  EXPECT_TRUE(NearColor(b.Pixel(int32_t(centre.X * 4), int32_t(centre.Y * 4)), HalfOverWhite(kFill, 160), 2));
  EXPECT_EQ(b.Pixel(2, 2), clWhite32);
  EXPECT_EQ(b.Pixel(197, 147), clWhite32);
}

}  // namespace
}  // namespace orv
