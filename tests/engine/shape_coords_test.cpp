#include <gtest/gtest.h>

#include <cmath>

#include "engine/document.h"
#include "engine/page.h"
#include "engine/shape.h"
#include "tests/support/engine/shapes.h"

namespace orv {
namespace {

using test::MakeShape;

void ExpectNear(TFloatPoint a, TFloatPoint b, float tol = 1e-4f) {
  EXPECT_NEAR(a.X, b.X, tol);
  EXPECT_NEAR(a.Y, b.Y, tol);
}

TEST(ShapeCoords, LocalAndParentAreInverseAtAnyAngle) {
  TdtpShape s;
  s.SetDocBounds(7, -3, 20, 10);
  for (float angle : {0.f, 30.f, 90.f, 135.f, 211.5f, 359.f}) {
    s.SetDocAngle(angle);
    for (TFloatPoint p : {TFloatPoint{0, 0}, TFloatPoint{1, 0}, TFloatPoint{-4.5f, 12.25f}}) {
      ExpectNear(s.ParentToLocal(s.LocalToParent(p)), p);
      ExpectNear(s.LocalToParent(s.ParentToLocal(p)), p);
    }
  }
  s.SetDocAngle(90);
  // A counter-clockwise quarter turn on screen: local x points up in the parent.
  ExpectNear(s.LocalToParent({1, 0}), {7, -4});
}

// A page placed in the document, a group on it turned by 90 degrees, a child inside
// the group turned by 30: the chain up and down agrees and deltas ignore translations.
TEST(ShapeCoords, NestedChainToDocumentAndBack) {
  TdtpShape page;
  page.SetDocBounds(100, 50, 210, 297);
  auto group = MakeShape(10, 20, 50, 40);
  group->SetDocAngle(90);
  auto child = MakeShape(5, 5, 10, 10);
  child->SetDocAngle(30);
  TdtpShape* g = group.get();
  TdtpShape* c = child.get();
  g->AddShape(std::move(child));
  page.AddShape(std::move(group));

  // Group local (1, 0) lies one mm above its origin on the page.
  ExpectNear(g->LocalToDoc({1, 0}), {110, 69});
  ExpectNear(page.DocToLocal({100, 50}), {0, 0});
  for (TFloatPoint p : {TFloatPoint{0, 0}, TFloatPoint{3, -2}, TFloatPoint{10, 10}})
    ExpectNear(c->DocToLocal(c->LocalToDoc(p)), p, 1e-3f);

  const TFloatPoint a = c->LocalToDoc({0, 0}), b = c->LocalToDoc({2, 1});
  ExpectNear(c->DocToLocalDelta({b.X - a.X, b.Y - a.Y}), {2, 1}, 1e-4f);
}

// The setter refuses a scale of 0; the coordinate guards must hold whatever the scale,
// so the tests force it in.
struct ScaledDocument : TdtpDocument {
  void ForceScreenDpm(float v) { FScreenDpm = v; }
};

struct ScreenCoords : ::testing::Test {
  ScaledDocument doc;
  TdtpShape* Add(float l, float t, float w, float h) { return doc.GetShapes(doc.ShapeAdd(MakeShape(l, t, w, h))); }
  void Scale(float dpm, float wl = 0, float wt = 0) {
    doc.SetScreenDpm(dpm);
    doc.SetWindowLeft(wl);
    doc.SetWindowTop(wt);
  }
};

TEST_F(ScreenCoords, LocalToScreenAndBack) {
  Scale(4, -5, -10);
  const TFloatPoint o = doc.CurrentPage()->LocalToDoc({0, 0});
  TdtpShape* s = Add(10, 20, 30, 20);
  ExpectNear(s->LocalToScreen({0, 0}), {(o.X + 10 + 5) * 4, (o.Y + 20 + 10) * 4});
  s->SetDocAngle(45);
  for (TFloatPoint p : {TFloatPoint{0, 0}, TFloatPoint{12.5f, 3}})
    ExpectNear(s->ScreenToLocal(s->LocalToScreen(p)), p, 1e-3f);
}

TEST_F(ScreenCoords, ScreenRectRoundsHalvesToEven) {
  // Corners exactly on 10.0 and 20.0: 9.5 -> 10, 20.5 -> 20.
  Scale(1);
  const TFloatPoint o = doc.CurrentPage()->LocalToDoc({0, 0});
  doc.SetWindowLeft(o.X);
  doc.SetWindowTop(o.Y);
  TdtpShape* s = Add(10, 10, 10, 10);
  EXPECT_EQ(s->GetScreenRect(), (TRect{10, 10, 20, 20}));
  s->MoveTo(11, 11);  // 10.5 -> 10, 21.5 -> 22
  EXPECT_EQ(s->GetScreenRect(), (TRect{10, 10, 22, 22}));
  s->MoveTo(10, 10);
  s->SetStoredCurb(1);  // the margins count
  EXPECT_EQ(s->GetScreenRect(), (TRect{8, 8, 22, 22}));

  const auto c = s->GetScreenCorners();  // top-left, bottom-left, bottom-right, top-right
  ExpectNear(c[0], {9, 9});
  ExpectNear(c[1], {9, 21});
  ExpectNear(c[2], {21, 21});
  ExpectNear(c[3], {21, 9});
}

TEST_F(ScreenCoords, ZeroScreenScaleIsNotInverted) {
  TdtpShape* s = Add(10, 10, 10, 10);
  doc.ForceScreenDpm(0);
  const TFloatPoint q = s->ScreenToLocal({50, 50});
  EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y));
  EXPECT_TRUE(s->CreateScreenRegion().IsEmpty());
  EXPECT_FALSE(s->IntersectsScreenRect({-1000, -1000, 1000, 1000}));
}

TEST(ShapeCoords, WithoutDocumentNothingIsComputed) {
  TdtpShape s;
  s.SetDocBounds(5, 5, 10, 10);
  ExpectNear(s.LocalToScreen({1, 2}), {1, 2});
  ExpectNear(s.ScreenToLocal({1, 2}), {1, 2});
  EXPECT_TRUE(s.CreateScreenRegion().IsEmpty());
}

// Screen pixels equal page millimetres: scale 1, window origin on the page's origin.
struct HitTests : ::testing::Test {
  ScaledDocument doc;
  void SetUp() override {
    doc.SetScreenDpm(1);
    const TFloatPoint o = doc.CurrentPage()->LocalToDoc({0, 0});
    doc.SetWindowLeft(o.X);
    doc.SetWindowTop(o.Y);
  }
  template <class T>
  T* Put(std::unique_ptr<T> s, TdtpShape* parent = nullptr) {
    T* raw = s.get();
    if (parent) parent->AddShape(std::move(s));
    else doc.ShapeAdd(std::move(s));
    return raw;
  }
  // Builds the shape's cache at the screen's resolution.
  void Cache(TdtpShape& s) {
    TBitmap32 b(300, 300);
    TDeviceContext d;
    d.Dpm = d.OutputDpm = 1;
    s.Render(b, {0, 0, 300, 300}, d, false);
    ASSERT_TRUE(s.CacheValid());
  }
};

TEST_F(HitTests, CacheAlphaAgainstTheMasterAlphaThreshold) {
  struct Case { int master, alpha; bool hit; } cases[] = {
      {255, 50, false}, {255, 51, true}, {128, 25, false}, {128, 26, true}, {0, 0, false}, {0, 1, true},
  };
  for (const Case& c : cases) {
    TdtpShape* s = Put(test::MakeFill(10, 10, 20, 20, WithAlpha(0x2050C0, uint8_t(c.alpha))));
    s->SetAlwaysCache(true);
    s->SetMasterAlpha(c.master);
    Cache(*s);
    ASSERT_EQ(AlphaComponent(s->Cache()->Pixel(10, 10)), c.alpha);
    EXPECT_EQ(s->HitTestCache({20, 20}), c.hit) << c.master << " " << c.alpha;
    EXPECT_EQ(s->HitTest({20, 20}), c.hit) << c.master << " " << c.alpha;
    EXPECT_FALSE(s->HitTest({50, 50}));  // off the shape altogether
    doc.CurrentPage()->DeleteShape(doc.CurrentPage()->GetShapeCount() - 1);
  }
}

TEST_F(HitTests, CacheLookupTriesTheSmartHitPoints) {
  // An opaque 2 mm stripe down the middle of a transparent cache.
  struct Stripe : TdtpShape {
    void Paint(TBitmap32& b, TDeviceContext&) override {
      for (int y = 0; y < b.Height(); ++y) b.SetPixel(10, y, 0xFF000000), b.SetPixel(11, y, 0xFF000000);
    }
  };
  auto stripe = std::make_unique<Stripe>();
  stripe->SetDocBounds(10, 10, 20, 20);
  stripe->SetAlwaysCache(true);
  TdtpShape* s = Put(std::move(stripe));
  Cache(*s);
  const int reach = doc.SmartHitPoints()[1].X;  // the farthest offset along the axis
  EXPECT_TRUE(s->HitTest({21, 20}));
  EXPECT_TRUE(s->HitTest({21 + reach, 20}));
  EXPECT_FALSE(s->HitTest({22 + reach, 20}));
}

TEST_F(HitTests, OutlineWithSmartHitPointsWithoutCache) {
  TdtpShape* s = Put(MakeShape(10, 10, 20, 20));
  s->SetStoredCurb(10);  // the margin region reaches 10 px beyond the outline
  const int reach = doc.SmartHitPoints()[1].X;
  EXPECT_TRUE(s->HitTest({20, 20}));
  EXPECT_TRUE(s->HitTest({29 + reach, 20}));
  EXPECT_FALSE(s->HitTest({30 + reach, 20}));  // in the margins, out of reach of the outline
  EXPECT_FALSE(s->HitTest({45, 20}));          // outside the margins
}

TEST_F(HitTests, FindShapeAtTopmostDeepestOrPage) {
  TdtpPage* page = doc.CurrentPage();
  TdtpShape* a = Put(MakeShape(10, 10, 30, 30));
  TdtpShape* b = Put(MakeShape(20, 20, 30, 30));
  TdtpShape* g = Put(MakeShape(60, 10, 30, 30));
  TdtpShape* c = Put(MakeShape(5, 5, 10, 10), g);
  TdtpShape* transparent = Put(test::MakeFill(100, 10, 20, 20, 0));
  transparent->SetAlwaysCache(true);
  Cache(*transparent);
  struct Case { TPoint p; TdtpShape* found; } cases[] = {
      {{15, 15}, a}, {{25, 25}, b}, {{70, 20}, c}, {{62, 12}, g},
      {{110, 20}, page},  // a cached shape with nothing drawn there lets the click through
      {{150, 150}, page}, {{-5, -5}, nullptr},
  };
  for (const Case& k : cases) {
    TdtpShape* found = reinterpret_cast<TdtpShape*>(1);
    EXPECT_EQ(page->FindShapeAt(k.p, found), k.found != nullptr) << k.p.X << "," << k.p.Y;
    EXPECT_EQ(found, k.found) << k.p.X << "," << k.p.Y;
  }
}

TEST_F(HitTests, ZeroScreenScaleHitsNothing) {
  TdtpShape* s = Put(test::MakeFill(10, 10, 20, 20));
  s->SetAlwaysCache(true);
  Cache(*s);
  doc.ForceScreenDpm(0);
  TdtpShape* found = nullptr;
  for (TPoint p : {TPoint{0, 0}, TPoint{20, 20}}) {
    EXPECT_FALSE(s->HitTest(p));
    EXPECT_FALSE(s->HitTestCache(p));
    EXPECT_FALSE(doc.CurrentPage()->FindShapeAt(p, found));
    EXPECT_EQ(s->ScreenToCache({float(p.X), float(p.Y)}), (TFloatPoint{-1, -1}));
  }
}

}  // namespace
}  // namespace orv
