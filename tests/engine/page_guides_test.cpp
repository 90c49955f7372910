// The document with its rulers and corner, each on a window of its own around the
// document's, one manual clock for all: guides pulled out of the rulers and moved in
// the page, the rulers' zero and hair line over the page, and a window left clean after
// every gesture, also one cut short by a repaint or by the loss of the mouse capture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/compare.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::FakeTimeSource;

// The document's client area at screen (100, 80), 596 x 396 inside its border; the top
// ruler right above it and the left ruler right beside it, their scales starting where
// the client area starts, so that a ruler pixel is a client pixel along the ruler.
struct Window : ::testing::Test {
  TdtpDocument doc;
  TdtpRsRuler top, left;
  TdtpRsRulerCorner corner;
  FakeControlHost docHost{doc, 600, 400};
  FakeControlHost topHost{top, 596, 33, &docHost.Clock()};
  FakeControlHost leftHost{left, 33, 396, &docHost.Clock()};
  FakeControlHost cornerHost{corner, 33, 33, &docHost.Clock()};

  void SetUp() override {
    left.SetDirection(rdLeft);
    left.SetBounds(0, 0, 33, 396);
    topHost.ScreenOrigin = {100, 80 - 33};
    leftHost.ScreenOrigin = {100 - 33, 80};
    cornerHost.ScreenOrigin = {100 - 33, 80 - 33};
    top.SetHairLine(true);
    left.SetHairLine(true);
    doc.SetRulerTop(&top);
    doc.SetRulerLeft(&left);
    doc.SetRulerCorner(&corner);
    // One pixel a millimetre, the page centred in the client area: its corner at
    // client (193, 49), its far corner at (403, 346).
    doc.SetViewStyle(vsNormal);
    doc.SetScreenDpm(1);
    doc.AdjustScrollRange();
    for (FakeControlHost* h : {&docHost, &topHost, &leftHost, &cornerHost}) h->PaintAll();
  }
  TdtpPage& page() { return *doc.CurrentPage(); }
  TdtpPageGuides& guides() { return *page().Guides(); }

  // A drag that starts on a ruler and goes on over the document, in document client
  // pixels; the ruler holds the mouse all the way.
  void RulerDrag(FakeControlHost& ruler, TPoint from, const std::vector<TPoint>& to, bool release = true) {
    const TPoint o{ruler.ScreenOrigin.X - docHost.ScreenOrigin.X, ruler.ScreenOrigin.Y - docHost.ScreenOrigin.Y};
    ruler.Press(from.X - o.X, from.Y - o.Y);
    for (TPoint p : to) ruler.Move(p.X - o.X, p.Y - o.Y);
    if (release) ruler.Release(to.back().X - o.X, to.back().Y - o.Y);
  }
  // The window shows only what a fresh paint would, and no mark is left on any of the
  // four once the pointer has gone.
  void ExpectClean(const std::string& gesture) {
    docHost.Move(300, 200);
    docHost.Move(-20, -20);  // the pointer leaves: the hair lines go
    for (FakeControlHost* h : {&docHost, &topHost, &leftHost, &cornerHost}) {
      h->PaintPending();
      EXPECT_TRUE(h->MarksEmpty()) << gesture;
    }
    TBitmap32 shown;
    shown.Assign(docHost.Surface());
    docHost.PaintAll();
    EXPECT_TRUE(test::SamePixels(shown, docHost.Surface())) << gesture;
  }
  // Whether the document's window shows a mark on client row y (a horizontal guide).
  bool MarkOnRow(int32_t y, int32_t x = 300) { return docHost.Pixels().Marks().Pixel(x, y) != 0; }
};

TEST_F(Window, AGuideFromEachRulerFollowsThePointerAndStays) {
  RulerDrag(topHost, {300, -10}, {{300, 20}, {310, 120}}, false);
  EXPECT_EQ(topHost.ShownCursor, crDtpHorizGuide);
  ASSERT_EQ(guides().Count(), 1);
  EXPECT_TRUE(guides().Items(0)->IsHorizontal());
  EXPECT_TRUE(MarkOnRow(120));
  EXPECT_FALSE(MarkOnRow(20));   // the line moved on
  EXPECT_FALSE(MarkOnRow(119));  // one pixel wide
  EXPECT_EQ(top.HairLinePos(), 310);
  EXPECT_EQ(left.HairLinePos(), 120);
  topHost.Release(310, 120 + 33);
  EXPECT_EQ(topHost.ShownCursor, crDefault);
  EXPECT_FLOAT_EQ(guides().Items(0)->StartPoint.Y, 120 - 49);
  EXPECT_FLOAT_EQ(guides().Items(0)->EndPoint.X, 210);
  EXPECT_TRUE(page().Modified());

  RulerDrag(leftHost, {-10, 200}, {{250, 200}});
  EXPECT_EQ(leftHost.CursorChanges.front(), crDtpVertGuide);
  ASSERT_EQ(guides().Count(), 2);
  EXPECT_FALSE(guides().Items(1)->IsHorizontal());
  EXPECT_FLOAT_EQ(guides().Items(1)->StartPoint.X, 250 - 193);
  EXPECT_FLOAT_EQ(guides().Items(1)->EndPoint.Y, 297);
  ExpectClean("two guides");
}

TEST_F(Window, APressOnARulerThatMeetsAGuidePicksItUpAndLeavesNoStub) {
  // A guide above the page, as a file may hold one: under the press on the top ruler.
  guides().SetGuide(guides().Add(true), {0, -59}, {210, -59});
  RulerDrag(topHost, {300, -10}, {{300, 120}});
  ASSERT_EQ(guides().Count(), 1);
  EXPECT_FLOAT_EQ(guides().Items(0)->StartPoint.Y, 120 - 49);
  ExpectClean("picked up from the ruler");
}

TEST_F(Window, DroppedOutsideThePageAGuideIsDeletedOnItsEdgesItStays) {
  struct Case { int32_t y; bool kept; } cases[] = {
    {46, false},   // page Y -3: back over the ruler
    {49, true},    // exactly 0
    {346, true},   // exactly the page height
    {349, false},  // below the page
  };
  for (const auto& c : cases) {
    guides().Clear();
    RulerDrag(topHost, {300, -10}, {{300, 100}, {300, c.y}});
    EXPECT_EQ(guides().Count(), c.kept ? 1 : 0) << c.y;
    ExpectClean("dropped at " + std::to_string(c.y));
  }
}

TEST_F(Window, TheDefaultColourShowsPureRedOnWhitePaper) {
  RulerDrag(topHost, {300, -10}, {{300, 150}});
  docHost.PaintPending();
  EXPECT_EQ(docHost.Surface().Pixel(300, 150), 0xFFFF0000u);
  EXPECT_EQ(docHost.Surface().Pixel(300, 151), 0xFFFFFFFFu);
}

TEST_F(Window, TheZeroTickLiesOverThePageEdgeAndTheHairLineUnderThePointer) {
  doc.SetViewStyle(vsPrintLayout);
  doc.SetScreenDpm(3);
  doc.AdjustScrollRange();
  for (int step = 0; step < 3; ++step) {
    if (step == 1) doc.ScrollBy(5, 7);
    if (step == 2) {
      doc.ZoomBy(1.33f);  // the page edge now falls between pixels, left of ruler pixel 16
      doc.ScrollBy(-1000, -1000);
    }
    for (FakeControlHost* h : {&docHost, &topHost, &leftHost}) h->PaintPending();
    const TPoint edge = RoundPoint(page().LocalToScreen({0, 0}));
    // The page's first pixels are paper, the ones before it desk.
    const TColor32 paper = ColorToColor32(page().PageColor()), desk = ColorToColor32(doc.Color());
    EXPECT_EQ(docHost.Surface().Pixel(edge.X, 200), paper) << step;
    EXPECT_EQ(docHost.Surface().Pixel(edge.X - 1, 200), desk) << step;
    EXPECT_EQ(top.PositionOf(0), edge.X) << step;
    EXPECT_EQ(left.PositionOf(0), edge.Y) << step;
    // The zero tick, a long one, is drawn there.
    EXPECT_EQ(topHost.Surface().Pixel(edge.X, 32 - 6), clBlack32) << step;
    EXPECT_NE(topHost.Surface().Pixel(edge.X + 1, 32 - 6), clBlack32) << step;
    EXPECT_EQ(leftHost.Surface().Pixel(32 - 6, edge.Y), clBlack32) << step;

    docHost.Move(edge.X + 31, edge.Y + 17);
    const int32_t band = 33 - top.TextHeight() - 7;
    EXPECT_NE(topHost.Pixels().Marks().Pixel(edge.X + 31, band), 0u) << step;
    EXPECT_EQ(topHost.Pixels().Marks().Pixel(edge.X + 30, band), 0u) << step;
    EXPECT_NE(leftHost.Pixels().Marks().Pixel(33 - 8 - 1, edge.Y + 17), 0u) << step;
    // And the page point under the pointer is the value the ruler shows there.
    const TFloatPoint local = page().ScreenToLocal({float(edge.X + 31), float(edge.Y + 17)});
    EXPECT_EQ(top.PositionOf(local.X), edge.X + 31) << step;
  }
}

TEST_F(Window, TheDraggedLineIsMappedByTheViewWhateverWasRenderedLast) {
  doc.SetGuidesVisible(false);  // no repaint ends the drag here
  RulerDrag(topHost, {300, -10}, {{300, 100}}, false);
  const TPoint o{0, -33};
  docHost.Invalidate({20, 300, 60, 330});  // a partial repaint: another paint mapping
  docHost.PaintPending();
  topHost.Move(300 - o.X, 140 - o.Y);
  EXPECT_TRUE(MarkOnRow(140));
  page().SetModified(true);
  page().UpdateThumbnail();  // the thumbnail's mapping, at its own scale
  topHost.Move(300 - o.X, 180 - o.Y);
  EXPECT_TRUE(MarkOnRow(180));
  EXPECT_FALSE(MarkOnRow(140));
  topHost.Release(300 - o.X, 180 - o.Y);
  ExpectClean("view mapping");
}

TEST_F(Window, EveryGestureLeavesTheWindowClean) {
  guides().SetGuide(guides().Add(false), {100, 0}, {100, 297});  // a guide in the page at client x 293
  struct Gesture { const char* name; std::function<void()> run; } gestures[] = {
    {"from the top ruler into the page", [&] { RulerDrag(topHost, {300, -5}, {{300, 60}, {320, 90}}); }},
    {"from the left ruler and back", [&] { RulerDrag(leftHost, {-5, 100}, {{250, 100}, {-5, 100}}); }},
    {"a click on a ruler", [&] { RulerDrag(topHost, {300, -5}, {{300, -5}}); }},
    {"a guide moved in the page", [&] { docHost.Drag({293, 200}, {350, 200}); }},
    {"a guide moved out of the page", [&] { docHost.Drag({350, 200}, {500, 200}); }},
    {"cut by a repaint",
     [&] {
       RulerDrag(topHost, {300, -5}, {{300, 70}, {300, 80}}, false);
       docHost.PaintAll();
       topHost.Move(300, 95 + 33);
       topHost.Release(300, 95 + 33);
     }},
    {"cut by the loss of the ruler's capture",
     [&] {
       RulerDrag(topHost, {300, -5}, {{300, 110}}, false);
       topHost.LoseCapture();
       topHost.Move(300, 150 + 33);
     }},
    {"cut by the loss of the document's capture",
     [&] {
       docHost.Press(400, 110);  // on the guide at page Y 60 made above
       docHost.Move(400, 130);
       docHost.LoseCapture();
       docHost.Move(400, 160);
     }},
    {"hovering", [&] {
       docHost.Move(250, 250);
       docHost.Advance(600);
       docHost.Move(260, 240);
     }},
  };
  doc.ShapeAdd(test::MakeFill(40, 170, 40, 40));
  doc.SetShowHint(true);
  for (const auto& g : gestures) {
    g.run();
    EXPECT_EQ(page().DraggedGuide, -1) << g.name;
    EXPECT_FALSE(page().GuideDragging) << g.name;
    ExpectClean(g.name);
  }
  // What the gestures left: the first guide from the top ruler, and the two cut short
  // where they were; the others went outside the page or were never placed.
  EXPECT_EQ(guides().Count(), 3);
}

TEST_F(Window, SelectingMovingAndDeselectingLeavesNoHandleBehind) {
  TdtpShape* s = doc.GetShapes(doc.ShapeAdd(test::MakeFill(30, 60, 50, 40)));
  for (TdtpHandlePainterType painter : {hpStippleHandle, hpW2K3Handle}) {
    doc.SetHandlePainter(painter);
    s->SetSelected(true);
    docHost.PaintPending();
    s->SetDocLeft(s->DocLeft() + 23);
    docHost.PaintPending();
    s->SetDocAngle(30);
    docHost.PaintPending();
    s->SetSelected(false);
    s->SetDocAngle(0);
    ExpectClean(painter == hpStippleHandle ? "plain handles" : "round handles");
  }
}

TEST_F(Window, TheRulersLetGoOfAPageThatIsGoneAndOfThemselves) {
  doc.SetPageCount(2);
  doc.SetCurrentPageIndex(1);
  RulerDrag(topHost, {300, -10}, {{300, 100}});
  EXPECT_EQ(doc.GetPages(1)->Guides()->Count(), 1);
  EXPECT_EQ(doc.GetPages(0)->Guides()->Count(), 0);
  doc.PageDelete(1);
  RulerDrag(topHost, {300, -10}, {{300, 100}});  // the page that is left takes it
  EXPECT_EQ(doc.GetPages(0)->Guides()->Count(), 1);
  {
    TdtpRsRuler shortLived;
    doc.SetRulerTop(&shortLived);
  }
  EXPECT_EQ(doc.RulerTop(), nullptr);
  doc.UpdateRulers();
}

}  // namespace
}  // namespace orv
