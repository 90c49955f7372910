/*
 * Checks where the two handle painters put a shape's selection marks and the drag lines between
 * them, and what they draw. Marks are built from the shape's size in its own coordinates; only
 * their rectangles and the painting need the document, which supplies scale, colours and the kind
 * of painter. The tests follow that path: first bare painters and shapes without a document, then
 * a document with one shape, and last pixels read back from a bitmap. Drag lines name their ends
 * by handle index, so the order of the handles is part of what is checked.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/handles.h"
#include "engine/shape.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/golden.h"
#include "platform/gfx/bitmap32.h"
#include "platform/ui/canvas.h"

namespace orv {
namespace {

using test::MakeShape;

// Takes a point in the shape's own millimetres to whole pixels. In the default rounding mode
// nearbyint sends halves to the even neighbour: 0.5 gives 0 and 1.5 gives 2.
TPoint ScreenPoint(const TdtpShape& s, TFloatPoint local) {
  const TFloatPoint p = s.LocalToScreen(local);
  return {static_cast<int32_t>(std::nearbyint(p.X)), static_cast<int32_t>(std::nearbyint(p.Y))};
}

// The tolerance is needed for positions such as 20.6, which a float holds only approximately.
void ExpectPoint(TFloatPoint p, float x, float y, const std::string& what) {
  EXPECT_NEAR(p.X, x, 1e-4) << what;
  EXPECT_NEAR(p.Y, y, 1e-4) << what;
}

TEST(HandlePainter, CountSettersKeepExistingEntries) {
  TdtpHandlePainter p;
  p.SetHandleCount(2);
  p.GetHandles(1)->Kind = hkRotate;
  p.GetHandles(1)->Position = {3, 4};
  // Every check after a count change fetches its entry by index again, so nothing here relies on
  // entries keeping their address.
  p.SetHandleCount(5);
  EXPECT_EQ(p.HandleCount(), 5);
  EXPECT_EQ(p.GetHandles(1)->Kind, hkRotate);
  EXPECT_EQ(p.GetHandles(1)->Position, (TFloatPoint{3, 4}));
  EXPECT_EQ(p.GetHandles(4)->Kind, hkNone);
  // Shrinking drops entries 2 to 4. Index 2 is then out of range and gives null, just as -1 does.
  p.SetHandleCount(2);
  EXPECT_EQ(p.GetHandles(1)->Kind, hkRotate);
  EXPECT_EQ(p.GetHandles(2), nullptr);
  EXPECT_EQ(p.GetHandles(-1), nullptr);

  p.SetDragLineCount(1);
  *p.GetDragLines(0) = {0, 1, hkLeft, false};
  p.SetDragLineCount(3);
  EXPECT_EQ(p.GetDragLines(0)->Kind, hkLeft);
  EXPECT_FALSE(p.GetDragLines(0)->Visible);
  EXPECT_TRUE(p.GetDragLines(2)->Visible);  // a new line shows
  EXPECT_EQ(p.GetDragLines(2)->Kind, hkNone);
  p.SetDragLineCount(0);
  EXPECT_EQ(p.GetDragLines(0), nullptr);
  // A negative count is taken as zero.
  p.SetHandleCount(-3);
  EXPECT_EQ(p.HandleCount(), 0);
}

TEST(HandlePainter, OperationsWithoutAShapeRaise) {
  TBitmap32 b;
  b.SetSize(8, 8);
  TCanvas canvas(b);
  TdtpHandlePainter p;
  p.ValidateShape(canvas);  // nothing to validate yet
  // One handle and one line are enough to turn the ValidateShape call that passed above into one
  // that throws. The getters below still answer without a shape, with null and colour 0.
  p.SetHandleCount(1);
  p.SetDragLineCount(1);
  EXPECT_EQ(p.GetDocument(), nullptr);
  EXPECT_EQ(p.GetHandleColor(), 0);
  EXPECT_EQ(p.GetHandleEdgeColor(), 0);
  try {
    p.ValidateShape(canvas);
    FAIL() << "no exception";
  } catch (const EHandleError& e) {
    EXPECT_STREQ(e.what(), "Shape object must be assigned");
  }
  EXPECT_THROW(p.GetHandleRect(0), EHandleError);
  EXPECT_THROW(p.BuildResizeHandles(), EHandleError);
  EXPECT_THROW(p.Paint(canvas), EHandleError);
  EXPECT_THROW(p.PaintHandle(canvas, 0), EHandleError);
  EXPECT_THROW(p.PaintDragLines(canvas), EHandleError);
  // This painter was given no handles or lines, yet building and painting still throw: both need a
  // shape whatever the counts are.
  TdtpW2K3HandlePainter w;
  EXPECT_THROW(w.BuildResizeHandles(), EHandleError);
  EXPECT_THROW(w.Paint(canvas), EHandleError);
}

struct HandleSpec {
  float x, y;
  uint8_t kind;
};

void ExpectHandles(const TdtpHandlePainter& p, std::initializer_list<HandleSpec> specs) {
  // A wrong count leaves this helper at once, before the loop could dereference the null that an
  // index past the end gives. The calling test itself goes on.
  ASSERT_EQ(p.HandleCount(), static_cast<int>(specs.size()));
  int i = 0;
  for (const HandleSpec& s : specs) {
    ExpectPoint(p.GetHandles(i)->Position, s.x, s.y, "handle " + std::to_string(i));
    EXPECT_EQ(p.GetHandles(i)->Kind, s.kind) << i;
    ++i;
  }
}

TEST(HandlePainter, PlainHandlesAtTheCornersAndARotationMark) {
  TdtpShape s;
  s.SetDocBounds(5, 5, 20, 10);
  TdtpHandlePainter p;
  p.SetShape(&s);
  p.BuildResizeHandles();
  // Positions are relative to the shape, so the bounds' offset of (5, 5) does not appear. The
  // rotation mark sits at half the height, 0.6 beyond the right edge: 20 + 0.6.
  ExpectHandles(p, {{0, 0, hkTopLeft}, {0, 10, hkBottomLeft}, {20, 10, hkBottomRight}, {20, 0, hkTopRight},
                    {20.6f, 5, hkRotate}});
  // Each line joins two neighbouring corners and carries the kind of its side: handles 0 and 1 are
  // top left and bottom left, so their line is hkLeft.
  const TdtpDragLine lines[4] = {{0, 1, hkLeft, true}, {1, 2, hkBottom, true}, {2, 3, hkRight, true},
                                 {3, 0, hkTop, true}};
  ASSERT_EQ(p.DragLineCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.GetDragLines(i)->FirstHandle, lines[i].FirstHandle) << i;
    EXPECT_EQ(p.GetDragLines(i)->SecondHandle, lines[i].SecondHandle) << i;
    EXPECT_EQ(p.GetDragLines(i)->Kind, lines[i].Kind) << i;
    EXPECT_TRUE(p.GetDragLines(i)->Visible) << i;
  }
  s.AllowRotate = false;
  p.BuildResizeHandles();
  EXPECT_EQ(p.HandleCount(), 4);
}

TEST(HandlePainter, AlternativeHandlesAroundTheRectangleWithAStem) {
  TdtpShape s;
  s.SetDocBounds(5, 5, 20, 10);
  TdtpW2K3HandlePainter p;
  p.SetShape(&s);
  p.BuildResizeHandles();
  // Eight marks run clockwise from the top left, with even indexes at the corners and odd ones at
  // the middles of the sides. The rotation mark comes last, 2 below the top edge and so inside the
  // shape.
  ExpectHandles(p, {{0, 0, hkTopLeft}, {10, 0, hkTop}, {20, 0, hkTopRight}, {20, 5, hkRight},
                    {20, 10, hkBottomRight}, {10, 10, hkBottom}, {0, 10, hkBottomLeft}, {0, 5, hkLeft},
                    {10, 2, hkRotate}});
  ASSERT_EQ(p.DragLineCount(), 5);
  // The first four lines join corner to corner, skipping the odd side marks, and stay hidden. The
  // fifth is the stem from the top mark, 1, to the rotation mark, 8.
  const int ends[5][2] = {{0, 2}, {2, 4}, {4, 6}, {6, 0}, {1, 8}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p.GetDragLines(i)->FirstHandle, ends[i][0]) << i;
    EXPECT_EQ(p.GetDragLines(i)->SecondHandle, ends[i][1]) << i;
    EXPECT_EQ(p.GetDragLines(i)->Kind, hkNone) << i;
    EXPECT_EQ(p.GetDragLines(i)->Visible, i == 4) << i;
  }
  // The stem is hidden here, not removed: entry 4 must still exist after the rebuild for its flag
  // to be read.
  s.AllowRotate = false;
  p.BuildResizeHandles();
  EXPECT_FALSE(p.GetDragLines(4)->Visible);
}

// A document at 10 pixels per millimetre, one shape on its page.
class HandleDocument : public ::testing::Test {
protected:
  void SetUp() override {
    doc.SetViewStyle(vsNormal);  // the page at the document's origin
    doc.SetScreenDpm(10);
    doc.ShapeAdd(MakeShape(10, 10, 10, 10));
    shape = doc.GetShapes(0);
  }
  TdtpDocument doc;
  // Borrowed from doc, which holds the shape; valid only while the shape stays in the document.
  TdtpShape* shape = nullptr;
};

TEST_F(HandleDocument, HandleRectsAreNinePixelsCentredOnTheHandle) {
  doc.SetHandlePainter(hpStippleHandle);
  // Must come before HandlePainter() is dereferenced: it provides the painter as well as building
  // its marks.
  shape->UpdateHandles();
  TdtpHandlePainter& p = *shape->HandlePainter();
  EXPECT_EQ(p.GetHandleSize(0), 4);
  for (int i = 0; i < p.HandleCount(); ++i) {
    const TPoint c = ScreenPoint(*shape, p.GetHandles(i)->Position);
    const TRect r = p.GetHandleRect(i);
    // Right and bottom are exclusive, so 4 pixels either side of the centre make 9. The top-left
    // mark, at 10 mm and 10 pixels per millimetre, is centred on 100 and spans 96 to 105.
    EXPECT_EQ(r, (TRect{c.X - 4, c.Y - 4, c.X + 5, c.Y + 5})) << i;
  }
  // An index past the end gives an empty rectangle instead of throwing.
  EXPECT_EQ(p.GetHandleRect(99), TRect{});
  // The handles stick out of the shape's screen rectangle by their half size.
  const TRect screen = shape->GetScreenRect();
  const TRect all = shape->GetHandlesRect();
  EXPECT_LE(all.Left, screen.Left - 4);
  EXPECT_GE(all.Right, screen.Right + 4);
  EXPECT_GE(all.Right, p.GetHandleRect(4).Right);  // the rotation mark beyond the right edge
  // A shape that can't be selected has no marks to allow for, so the rectangle shrinks back to the
  // shape's own.
  shape->SetAllowSelect(false);
  EXPECT_EQ(shape->GetHandlesRect(), screen);
}

TEST_F(HandleDocument, HandleRectsRoundHalvesToEven) {
  doc.SetScreenDpm(2);
  doc.SetHandlePainter(hpStippleHandle);
  // The top-left handle's centre falls on x.5 pixels: the sides round to even.
  struct Case { float left; TRect expect; } cases[] = {
    {0.25f, {-4, 2, 6, 11}},  // centre (0.5, 6): -3.5 and 5.5
    {0.75f, {-2, 2, 6, 11}},  // centre (1.5, 6): -2.5 and 6.5
    {1.0f, {-2, 2, 7, 11}},
  };
  // Each side is rounded on its own, so the width varies. At 2 pixels per millimetre, 0.25 puts
  // the centre at 0.5 and the sides -3.5 and 5.5 become -4 and 6, ten pixels; 0.75 gives -2 and 6,
  // only eight.
  for (const auto& c : cases) {
    shape->MoveTo(c.left, 3);
    shape->UpdateHandles();
    ASSERT_EQ(ScreenPoint(*shape, {0, 0}).Y, 6);  // the page lies at the document's origin
    EXPECT_EQ(shape->HandlePainter()->GetHandleRect(0), c.expect) << c.left;
  }
  // Far off screen the rectangle stays within the integer range.
  shape->MoveTo(1e12f, -1e12f);
  shape->SetSelected(true);
  shape->UpdateHandles();
  const TRect far = shape->HandlePainter()->GetHandleRect(0);
  EXPECT_EQ(far.Left, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(far.Top, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(shape->GetHandleAt({0, 0}), hkNone);
}

TEST_F(HandleDocument, HandleColoursComeFromTheDocument) {
  doc.SetHandleColor(0x123456);
  doc.SetHandleEdgeColor(0x654321);
  doc.SetHandlePainter(hpStippleHandle);
  shape->EnsurePainter();
  EXPECT_EQ(shape->HandlePainter()->GetHandleColor(), 0x123456);
  EXPECT_EQ(shape->HandlePainter()->GetHandleEdgeColor(), 0x654321);
}

TEST_F(HandleDocument, PainterKindFollowsTheDocumentSetting) {
  struct Case { TdtpHandlePainterType type; bool alternative; } cases[] = {
    {hpStippleHandle, false}, {hpW2K3Handle, true}, {hpW2K3SkewHandle, true},
  };
  for (const auto& c : cases) {
    doc.SetHandlePainter(c.type);
    auto p = doc.CreateHandlePainter(shape);
    ASSERT_NE(p, nullptr);
    // The cast also succeeds for a class derived from TdtpW2K3HandlePainter, so this fixes the
    // family of the painter, not its exact class.
    EXPECT_EQ(dynamic_cast<TdtpW2K3HandlePainter*>(p.get()) != nullptr, c.alternative) << c.type;
  }
}

TEST_F(HandleDocument, CustomPainterFromTheEventOrAPlainOne) {
  doc.SetHandlePainter(hpCustomHandle);
  // Without a handler the document returns null for the custom kind; the fallback to a plain
  // painter happens in EnsurePainter.
  EXPECT_EQ(doc.CreateHandlePainter(shape), nullptr);
  shape->EnsurePainter();  // no handler: a plain painter
  ASSERT_NE(shape->HandlePainter(), nullptr);
  EXPECT_EQ(dynamic_cast<TdtpW2K3HandlePainter*>(shape->HandlePainter()), nullptr);
  EXPECT_EQ(shape->HandlePainter()->Shape(), shape);

  TdtpHandlePainter* made = nullptr;
  TdtpShape* askedFor = nullptr;
  doc.OnCreateHandlePainter = [&](TdtpDocument*, TdtpShape* s, TdtpHandlePainter*& painter) {
    askedFor = s;
    painter = made = new TdtpW2K3HandlePainter;
  };
  // A second shape is needed because the first already has its fallback painter, and EnsurePainter
  // would not ask the handler for it.
  doc.ShapeAdd(MakeShape(40, 40, 5, 5));
  TdtpShape* other = doc.GetShapes(1);
  other->EnsurePainter();
  EXPECT_EQ(askedFor, other);
  EXPECT_EQ(other->HandlePainter(), made);  // owned by the shape from now on
  EXPECT_EQ(made->Shape(), other);
  other->EnsurePainter();  // made once only
  EXPECT_EQ(other->HandlePainter(), made);
}

// The handles of both painters on a straight and a turned shape, written as a picture
// for a person to look at, with spot checks of the marks' colours.
TEST(HandlePainting, BothPaintersIntoACanvas) {
  TdtpDocument doc;
  doc.SetScreenDpm(8);
  // These colours hold blue in the high byte and red in the low one, while the bitmap's values,
  // such as 0xFF404040, begin with alpha. ColorToColor32 bridges the two in the checks below.
  doc.SetHandleColor(0x00FFFF);      // yellow fill
  doc.SetHandleEdgeColor(0x800000);  // navy edge
  const TFloatPoint at[4] = {{3, 3}, {3, 23}, {23, 3}, {23, 23}};
  for (int i = 0; i < 4; ++i) {
    doc.ShapeAdd(test::MakeFill(at[i].X, at[i].Y, 12, 8, 0xFFB0C8E8));
    doc.GetShapes(i)->SetSelected(true);
    // Shapes 1 and 3 are turned, 0 and 2 stay straight. With the painter chosen by i < 2 below,
    // each painter gets one of both.
    if (i % 2) doc.GetShapes(i)->RotateAroundCenter(30);
  }
  TBitmap32 b;
  b.SetSize(330, 290);
  b.Clear(0xFF404040);
  TCanvas canvas(b);
  for (int i = 0; i < 4; ++i) {
    // The shape's outline for orientation; the alternative painter draws none.
    const auto corners = doc.GetShapes(i)->GetScreenCorners();
    std::vector<TPoint> outline;
    // The fifth round wraps to corner 0 and closes the outline.
    for (int k = 0; k <= 4; ++k)
      outline.push_back({int32_t(std::nearbyint(corners[k % 4].X)), int32_t(std::nearbyint(corners[k % 4].Y))});
    canvas.Pen().SetColor(0x909090);
    canvas.Polyline(outline);
    // The setting changes before shape 2 is painted, but shape 0 must still have its plain painter
    // afterwards: the checks below read its handle 4 as the rotation mark, which in the
    // alternative order is a corner.
    doc.SetHandlePainter(i < 2 ? hpStippleHandle : hpW2K3Handle);
    doc.GetShapes(i)->PaintHandles(canvas);
  }
  test::WriteTestPng(b, "handles_painters");

  // Plain painter: a square mark, edge on its border, fill inside.
  TdtpShape& plain = *doc.GetShapes(0);
  const TRect r = plain.HandlePainter()->GetHandleRect(0);
  EXPECT_EQ(b.Pixel(r.Left, r.Top), ColorToColor32(0x800000));
  EXPECT_EQ(b.Pixel(r.Left + 4, r.Top + 4), ColorToColor32(0x00FFFF));
  // Its rotation mark is round: the corner of its square stays background.
  const TRect rot = plain.HandlePainter()->GetHandleRect(4);
  EXPECT_EQ(b.Pixel(rot.Right - 1, rot.Top), 0xFF404040u);
  EXPECT_EQ(b.Pixel(rot.Left + 4, rot.Top + 4), ColorToColor32(0x00FFFF));
  // The white band under the dotted drag line, half way along the top edge.
  const TPoint mid = ScreenPoint(plain, {6, 0});
  bool white = false;
  // Three rows are searched, since rounding may put the band a pixel off the computed edge.
  for (int dy = -1; dy <= 1; ++dy) white |= b.Pixel(mid.X, mid.Y + dy) == 0xFFFFFFFFu;
  EXPECT_TRUE(white);

  // Alternative painter: grey round marks, a green rotation mark.
  TdtpShape& alt = *doc.GetShapes(2);
  const TdtpHandlePainter& ap = *alt.HandlePainter();
  const TRect side = ap.GetHandleRect(1);
  EXPECT_EQ(b.Pixel(side.Left + 4, side.Top + 4), ColorToColor32(0xEEEEEE));
  EXPECT_EQ(b.Pixel(side.Left, side.Top), 0xFF404040u);
  const TRect green = ap.GetHandleRect(8);
  EXPECT_EQ(b.Pixel(green.Left + 4, green.Top + 4), ColorToColor32(0x88EE88));
  // Neither painter leaves a mark's colour behind in the canvas's brush.
  EXPECT_EQ(canvas.Brush().Color(), clWhite);
}

TEST(HandlePainting, AllowFlagsHideTheMarksOfThePlainPainter) {
  TdtpDocument doc;
  doc.SetScreenDpm(8);
  doc.SetHandlePainter(hpStippleHandle);
  doc.SetHandleColor(0x00FFFF);
  doc.ShapeAdd(MakeShape(2, 2, 10, 10));
  TdtpShape& s = *doc.GetShapes(0);
  struct Case { bool resize, rotate, corner, rotation; } cases[] = {
    {true, true, true, true}, {false, true, false, true}, {true, false, true, false},
  };
  for (const auto& c : cases) {
    s.AllowResize = c.resize;
    s.AllowRotate = true;  // so that the rotation handle exists
    // A fresh bitmap for each case, so that marks from the case before can't be taken for this
    // one's.
    TBitmap32 b;
    b.SetSize(140, 140);
    b.Clear(0xFF000000);
    TCanvas canvas(b);
    s.UpdateHandles();
    // Set only after the handles are built. With rotation off during the build there would be no
    // handle 4, and its rectangle would be empty; this way the painting alone has to leave the
    // mark out.
    s.AllowRotate = c.rotate;
    TdtpHandlePainter& p = *s.HandlePainter();
    for (int i = 0; i < p.HandleCount(); ++i) p.PaintHandle(canvas, i);
    const TRect corner = p.GetHandleRect(0), rotation = p.GetHandleRect(4);
    const TColor32 fill = ColorToColor32(0x00FFFF);
    EXPECT_EQ(b.Pixel(corner.Left + 4, corner.Top + 4) == fill, c.corner) << c.resize << c.rotate;
    EXPECT_EQ(b.Pixel(rotation.Left + 4, rotation.Top + 4) == fill, c.rotation) << c.resize << c.rotate;
  }
}

}  // namespace
}  // namespace orv
