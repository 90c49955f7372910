/*
 * Tests dragging, hit testing, snapping, the insert frame and in-place editing of TdtpShape,
 * mostly inside a TdtpDocument. A drag goes in two steps: TrackHandle works out a tracked
 * rectangle, angle and matrix from a handle kind and a delta, and ApplyTracking then commits them
 * to the shape. TrackHandleIndex links the parts: GetHandleAt sets it when a handle is hit, and
 * TrackHandle reads it to know which mark is being dragged. Tests that call TrackHandle directly
 * therefore set the index themselves where it matters.
 */
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/handles.h"
#include "engine/shape.h"
#include "tests/support/engine/shapes.h"
#include "platform/gfx/bitmap32.h"
#include "platform/ui/canvas.h"

namespace orv {
namespace {

using test::MakeShape;

// The rectangle a drag should give, as position and size in document millimetres.
struct Track {
  float left, top, width, height;
};

void ExpectTrack(const TdtpShape& s, Track t, const std::string& what) {
  EXPECT_NEAR(s.TrackLeft, t.left, 1e-4) << what;
  EXPECT_NEAR(s.TrackTop, t.top, 1e-4) << what;
  EXPECT_NEAR(s.TrackWidth, t.width, 1e-4) << what;
  EXPECT_NEAR(s.TrackHeight, t.height, 1e-4) << what;
}

// Rounds to the nearest pixel instead of cutting off, so a tiny float error below a whole number
// does not shift the point by one.
TPoint Screen(const TdtpShape& s, TFloatPoint local) {
  const TFloatPoint p = s.LocalToScreen(local);
  return {static_cast<int32_t>(std::nearbyint(p.X)), static_cast<int32_t>(std::nearbyint(p.Y))};
}

// A shape that counts as a line and so may have a side of length zero.
class LineLikeShape : public TdtpShape {
public:
  bool IsLineShape() const override { return true; }
};

TEST(TrackHandle, ResizeAndMoveOfAnUnturnedShape) {
  // All cases start from a 10 x 10 shape at (10, 10). Shrinking stops at 1 or at the constraint,
  // and the opposite corner stays: a top-left drag past it ends at 20 - 1 = 19. A side ignores the
  // delta along itself. With the aspect locked the other side grows evenly about its middle: the
  // bottom pulled by 6 gives 16 x 16, with the left at 10 - 6 / 2 = 7.
  struct Case {
    const char* what;
    uint8_t kind;
    TFloatPoint delta;
    bool aspect;
    float minWidth, minHeight;
    Track expect;
  } cases[] = {
    {"corner below the minimum", hkBottomRight, {-20, -20}, false, 0, 0, {10, 10, 1, 1}},
    {"corner below the constraint", hkBottomRight, {-20, -20}, false, 4, 3, {10, 10, 4, 3}},
    {"top-left grows, bottom-right stays", hkTopLeft, {-20, -20}, false, 0, 0, {-10, -10, 30, 30}},
    {"top-left past the far corner", hkTopLeft, {20, 20}, false, 0, 0, {19, 19, 1, 1}},
    {"left side keeps the right edge", hkLeft, {-10, 3}, false, 0, 0, {0, 10, 20, 10}},
    {"left side with aspect stays centred", hkLeft, {-10, 3}, true, 0, 0, {0, 5, 20, 20}},
    {"right side", hkRight, {5, 0}, false, 0, 0, {10, 10, 15, 10}},
    {"right side with aspect", hkRight, {5, 0}, true, 0, 0, {10, 7.5f, 15, 15}},
    {"top side keeps the bottom edge", hkTop, {0, -5}, false, 0, 0, {10, 5, 10, 15}},
    {"bottom side with aspect stays centred", hkBottom, {4, 6}, true, 0, 0, {7, 10, 16, 16}},
    {"bottom-left", hkBottomLeft, {2, 2}, false, 0, 0, {12, 10, 8, 12}},
    {"top-right", hkTopRight, {2, 2}, false, 0, 0, {10, 12, 12, 8}},
    {"move", hkBody, {3, -4}, false, 0, 0, {13, 6, 10, 10}},
    {"no handle", hkNone, {3, -4}, false, 0, 0, {10, 10, 10, 10}},
  };
  for (const auto& c : cases) {
    TdtpShape s;
    s.SetDocBounds(10, 10, 10, 10);
    s.Constraints().MinWidth = c.minWidth;
    s.Constraints().MinHeight = c.minHeight;
    if (c.aspect) s.LockAspectRatio();
    TdtpTransform m;
    s.TrackHandle(c.delta, false, c.kind, m);
    ExpectTrack(s, c.expect, c.what);
    EXPECT_FLOAT_EQ(s.TrackAngle, 0) << c.what;
    // The matrix carries the old rectangle onto the tracked one (in old local mm).
    TFloatPoint tl, br;
    // The old corners are (0, 0) and (10, 10) in local terms. The local origin lies at (10, 10) in
    // the document, hence the 10 added to compare with the expected position.
    m.Transform({0, 0}, tl);
    m.Transform({10, 10}, br);
    EXPECT_NEAR(tl.X + 10, c.expect.left, 1e-4) << c.what;
    EXPECT_NEAR(tl.Y + 10, c.expect.top, 1e-4) << c.what;
    EXPECT_NEAR(br.X - tl.X, c.expect.width, 1e-4) << c.what;
    EXPECT_NEAR(br.Y - tl.Y, c.expect.height, 1e-4) << c.what;
    // The shape itself is untouched until the drag is applied.
    EXPECT_EQ(s.GetDocRect(), (TFloatRect{10, 10, 20, 20})) << c.what;
  }
}

TEST(TrackHandle, TrackedHandlesFollowTheMatrix) {
  TdtpShape s;
  s.SetDocBounds(0, 0, 10, 10);
  s.UpdateHandles();  // plain painter: 0 top-left, 2 bottom-right
  TdtpTransform m;
  // The rectangle becomes 20 x 20 from (-10, -10). The grabbed corner moves, the opposite one
  // stays, and Position keeps the place before the drag.
  s.TrackHandle({-10, -10}, false, hkTopLeft, m);
  const TdtpHandlePainter& p = *s.HandlePainter();
  EXPECT_NEAR(p.GetHandles(0)->TrackedPosition.X, -10, 1e-4);
  EXPECT_NEAR(p.GetHandles(0)->TrackedPosition.Y, -10, 1e-4);
  EXPECT_NEAR(p.GetHandles(2)->TrackedPosition.X, 10, 1e-4);
  EXPECT_NEAR(p.GetHandles(2)->TrackedPosition.Y, 10, 1e-4);
  EXPECT_EQ(p.GetHandles(0)->Position, (TFloatPoint{0, 0}));

  // A point handle: only the grabbed one moves, by the local delta.
  s.TrackHandleIndex = 1;
  s.TrackHandle({2, 3}, false, hkPoint, m);
  // Handle 1 rests at (0, 10), so a delta of (2, 3) takes it to (2, 13). Handle 0 is back at its
  // own position: a new drag starts from Position, not from the last tracked place.
  EXPECT_EQ(p.GetHandles(1)->TrackedPosition, (TFloatPoint{2, 13}));
  EXPECT_EQ(p.GetHandles(0)->TrackedPosition, (TFloatPoint{0, 0}));
  ExpectTrack(s, {0, 0, 10, 10}, "point handle");
}

TEST(TrackHandle, WithoutAllowResizeTheSizeStays) {
  TdtpShape s;
  s.SetDocBounds(10, 10, 10, 10);
  s.AllowResize = false;
  TdtpTransform m;
  s.TrackHandle({5, 5}, false, hkBottomRight, m);
  ExpectTrack(s, {10, 10, 10, 10}, "bottom-right");
  // The top-left corner would also shift the origin, so this checks that a refused resize does not
  // turn into a move.
  s.TrackHandle({5, 5}, false, hkTopLeft, m);
  ExpectTrack(s, {10, 10, 10, 10}, "top-left");
}

TEST(TrackHandle, APhotoKeepsItsProportionsOnTheAlternativeCorners) {
  TdtpShape s;
  s.SetDocBounds(0, 0, 20, 10);
  s.SetName("Photo");
  TdtpTransform m;
  s.TrackHandleIndex = 4;  // the bottom-right corner of the nine handles
  // The height grows from 10 to 15, and at 2 : 1 the width follows to 30. The kind is the same in
  // all three calls, so the name and the index decide whether the proportions hold.
  s.TrackHandle({0, 5}, false, hkBottomRight, m);
  ExpectTrack(s, {0, 0, 30, 15}, "corner");
  EXPECT_FALSE(s.PreserveAspect());  // switched on for the step only
  s.TrackHandleIndex = 3;  // a side handle: free
  s.TrackHandle({0, 5}, false, hkBottomRight, m);
  ExpectTrack(s, {0, 0, 20, 15}, "side index");
  s.SetName("Other");
  s.TrackHandleIndex = 4;
  s.TrackHandle({0, 5}, false, hkBottomRight, m);
  ExpectTrack(s, {0, 0, 20, 15}, "not a photo");
}

TEST(TrackHandle, ZeroSides) {
  TdtpShape flat;
  flat.SetDocBounds(10, 10, 0, 5);
  TdtpTransform m;
  // Even a delta of zero changes the shape itself here: the empty width becomes 1, so that later
  // scaling has something to divide by.
  flat.TrackHandle({0, 0}, false, hkBody, m);
  EXPECT_EQ(flat.DocWidth(), 1);  // a drag on an empty rectangle gives it a side
  EXPECT_EQ(flat.DocHeight(), 5);

  LineLikeShape line;
  line.SetDocBounds(10, 10, 0, 5);
  line.TrackHandle({0, 0}, false, hkBody, m);
  EXPECT_EQ(line.DocWidth(), 0);
  // Resizing a flat line across its empty side keeps it flat, with finite numbers.
  for (uint8_t kind : {hkRight, hkLeft, hkBottomRight, hkTopLeft}) {
    // The scale of a side is its new length over the old one, which for a width of 0 would give
    // infinity or NaN. The matrix and position must stay finite.
    line.TrackHandle({4, 2}, false, kind, m);
    EXPECT_EQ(line.TrackWidth, 0) << int(kind);
    EXPECT_TRUE(std::isfinite(line.TrackLeft) && std::isfinite(line.TrackTop)) << int(kind);
    EXPECT_TRUE(std::isfinite(m.m00) && std::isfinite(m.tx)) << int(kind);
  }
  // The empty width does not hinder the other side: 5 + 2 = 7.
  line.TrackHandle({4, 2}, false, hkBottom, m);
  EXPECT_NEAR(line.TrackHeight, 7, 1e-5);
}

TEST(TrackHandle, MoveOfATurnedShapeFollowsTheMouse) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(20, 20, 10, 5));
  TdtpShape& s = *doc.GetShapes(0);
  s.SetDocAngle(90);
  TdtpTransform m;
  // The delta is in document millimetres and must not be turned with the shape: 20 + 3 = 23 and 20
  // - 2 = 18.
  s.TrackHandle({3, -2}, false, hkBody, m);
  EXPECT_NEAR(s.TrackLeft, 23, 1e-4);
  EXPECT_NEAR(s.TrackTop, 18, 1e-4);
  EXPECT_FLOAT_EQ(s.TrackAngle, 90);
}

// The delta (document mm) that turns the plain painter's rotation mark of an unturned
// shape by angle degrees about the centre, counter-clockwise on screen.
TFloatPoint RotationDelta(const TdtpShape& s, double angle) {
  const double r = 0.53 * s.DocWidth();  // the mark at 1.03 W, half the height
  const double a = angle * std::numbers::pi / 180;
  // The difference between the turned mark and its resting place. Y is negated because it grows
  // downwards on screen. For a 10 mm wide shape and 90 degrees this gives (-5.3, -5.3), and for 0
  // degrees no movement.
  return {static_cast<float>(r * std::cos(a) - r), static_cast<float>(-r * std::sin(a))};
}

TEST(TrackHandle, RotationSnapsByTheStepAngleAndAlt) {
  // Alt reverses what the step does. With a step of 15, a drag to 52 is 3.47 steps and snaps to
  // 45, while Alt leaves it at 52. Without a step the angle is free, and Alt is what rounds it, to
  // 50.
  struct Case { float docAngle, drag, stepAngle; bool alt; float expect; } cases[] = {
    {0, 52, 15, false, 45},
    {0, 52, 15, true, 52},
    {0, 52, 0, false, 52},
    {0, 52, 0, true, 50},
    {0, -20, 0, true, -20},
    {52.5f, 0, 0, true, 50},  // halves go to the even step
    {57.5f, 0, 0, true, 60},
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    doc.SetStepAngle(c.stepAngle);
    doc.SetHandlePainter(hpStippleHandle);
    doc.ShapeAdd(MakeShape(10, 10, 10, 10));
    TdtpShape& s = *doc.GetShapes(0);
    // Builds the handles while the shape is still unturned; the rotation mark must exist before it
    // can be dragged by its index.
    s.UpdateHandles();
    // Unturned for the delta; the angle matters only for the snapping.
    const TFloatPoint delta = RotationDelta(s, c.drag);
    if (c.docAngle != 0) {
      // RotationDelta holds for an unturned shape, so a case that starts turned may not drag as
      // well.
      ASSERT_EQ(c.drag, 0);
      s.SetDocAngle(c.docAngle);
    }
    s.TrackHandleIndex = 4;
    TdtpTransform m;
    s.TrackHandle(delta, c.alt, hkRotate, m);
    const std::string what = std::to_string(c.docAngle) + "+" + std::to_string(c.drag) + " step " +
                             std::to_string(c.stepAngle) + (c.alt ? " alt" : "");
    EXPECT_NEAR(s.TrackAngle, c.expect, 1e-3) << what;
    // Turning changes the angle alone: the tracked position and size stay those of the unturned
    // rectangle.
    EXPECT_FLOAT_EQ(s.TrackLeft, 10) << what;
    EXPECT_FLOAT_EQ(s.TrackWidth, 10) << what;
  }
}

TEST(TrackHandle, FreeRotationPutsTheMarkUnderTheMouse) {
  TdtpDocument doc;
  doc.SetHandlePainter(hpStippleHandle);
  doc.ShapeAdd(MakeShape(10, 10, 10, 10));
  TdtpShape& s = *doc.GetShapes(0);
  s.UpdateHandles();
  s.TrackHandleIndex = 4;
  const TFloatPoint delta = RotationDelta(s, 70);
  TdtpTransform m;
  s.TrackHandle(delta, false, hkRotate, m);
  const TdtpHandle& mark = *s.HandlePainter()->GetHandles(4);
  // The shape is unturned while it is dragged, so local and document axes agree and the delta can
  // be added to the position as it is.
  EXPECT_NEAR(mark.TrackedPosition.X, mark.Position.X + delta.X, 1e-4);
  EXPECT_NEAR(mark.TrackedPosition.Y, mark.Position.Y + delta.Y, 1e-4);
  // Applied, the shape turns about its centre.
  s.ApplyTracking();
  EXPECT_NEAR(s.DocAngle(), 70, 1e-3);
  // The centre is the one point that a turn leaves in place: 10 + 5 = 15 both ways, whatever the
  // angle.
  const TFloatPoint centre = s.LocalToParent({5, 5});
  EXPECT_NEAR(centre.X, 15, 1e-4);
  EXPECT_NEAR(centre.Y, 15, 1e-4);
}

TEST(TrackHandle, ApplyCommitsTheTrackedRectangleWithinTheConstraints) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(10, 10, 10, 10));
  TdtpShape& s = *doc.GetShapes(0);
  TdtpTransform m;
  s.TrackHandle({-5, -4}, false, hkTopLeft, m);
  // The drag tracked a 15 x 14 rectangle at (5, 6). The new limit cuts the width to 12 but the
  // left stays at 5, so the right edge ends at 17 and no longer at 20.
  s.Constraints().MaxWidth = 12;  // tightened after the track: applying still obeys it
  s.ApplyTracking();
  EXPECT_NEAR(s.DocLeft(), 5, 1e-4);
  EXPECT_NEAR(s.DocTop(), 6, 1e-4);
  EXPECT_NEAR(s.DocWidth(), 12, 1e-4);
  EXPECT_NEAR(s.DocHeight(), 14, 1e-4);
  // One undo step takes back position and size together.
  doc.Undo();
  EXPECT_EQ(s.GetDocRect(), (TFloatRect{10, 10, 20, 20}));
}

// A document at 10 pixels per millimetre with one selected shape.
class HandleHits : public ::testing::Test {
protected:
  // Must run before At or any use of s. The document owns the shape, and s is a borrowed pointer
  // to it.
  void Build(TdtpHandlePainterType type) {
    doc.SetScreenDpm(10);
    doc.SetHandlePainter(type);
    doc.ShapeAdd(MakeShape(10, 10, 10, 10));
    s = doc.GetShapes(0);
    s->SetSelected(true);
  }
  // Takes a place on the shape in local millimetres and an offset in screen pixels, so that grab
  // distances can be tested pixel by pixel at any scale.
  TPoint At(float x, float y, int dx = 0, int dy = 0) const {
    const TPoint p = Screen(*s, {x, y});
    return {p.X + dx, p.Y + dy};
  }
  TdtpDocument doc;
  TdtpShape* s = nullptr;
};

TEST_F(HandleHits, PlainPainterHandlesAndDragLines) {
  Build(hpStippleHandle);
  // The corners and the rotation mark are handles with an index. The edges are lines that can be
  // grabbed within 2 pixels on either side; they have a kind but no handle, so their index is -1.
  struct Case { TPoint p; uint8_t kind; int index; } cases[] = {
    {At(0, 0), hkTopLeft, 0},
    {At(0, 0, -4, 4), hkTopLeft, 0},     // the mark's far corner pixel
    {At(10, 10, 3, -2), hkBottomRight, 2},
    {At(10.3f, 5), hkRotate, 4},
    {At(0, 5, -2, 0), hkLeft, -1},       // 2 pixels from the left edge
    {At(0, 5, 2, 0), hkLeft, -1},
    {At(0, 5, -3, 0), hkNone, -1},       // 3 pixels is too far
    {At(5, 10, 0, 2), hkBottom, -1},
    {At(10, 3, 1, 0), hkRight, -1},
    {At(5, 0, 0, -1), hkTop, -1},
    {At(5, 5), hkNone, -1},              // the body is the document's business
    {At(30, 30), hkNone, -1},
  };
  for (const auto& c : cases) {
    // No case expects 77, so an index that a hit fails to set is noticed.
    s->TrackHandleIndex = 77;
    EXPECT_EQ(s->GetHandleAt(c.p), c.kind) << c.p.X << "," << c.p.Y;
    if (c.kind != hkNone) {
      EXPECT_EQ(s->TrackHandleIndex, c.index) << c.p.X << "," << c.p.Y;
    }
  }
}

TEST_F(HandleHits, AllowFlagsAndSelection) {
  Build(hpStippleHandle);
  // Taken before the flags change; turning off resizing must hide the corner and the edge but
  // leave the rotation mark, and the other way round.
  const TPoint corner = At(10, 10), rotation = At(10.3f, 5), edge = At(0, 5, -1, 0);
  s->AllowResize = false;
  EXPECT_EQ(s->GetHandleAt(corner), hkNone);
  EXPECT_EQ(s->GetHandleAt(edge), hkNone);
  EXPECT_EQ(s->GetHandleAt(rotation), hkRotate);
  EXPECT_EQ(s->TrackHandleIndex, 4);
  s->AllowResize = true;
  s->AllowRotate = false;  // the mark is not even built then
  EXPECT_EQ(s->GetHandleAt(rotation), hkNone);
  EXPECT_EQ(s->TrackHandleIndex, -1);
  EXPECT_EQ(s->GetHandleAt(corner), hkBottomRight);
  // Handles belong to the selection: a corner that was just hit is gone once the shape is not
  // selected.
  s->SetSelected(false);
  EXPECT_EQ(s->GetHandleAt(corner), hkNone);
}

TEST_F(HandleHits, AlternativePainterSidesAndRotationMark) {
  // This painter has marks for the sides too. They are numbered clockwise from the top-left
  // corner, 0 to 7, and the rotation mark inside the shape is 8. One pixel off the top edge would
  // be a hit with the plain painter but is a miss here.
  Build(hpW2K3Handle);
  struct Case { TPoint p; uint8_t kind; int index; } cases[] = {
    {At(0, 0), hkTopLeft, 0},   {At(5, 0), hkTop, 1},    {At(10, 0), hkTopRight, 2},
    {At(10, 5), hkRight, 3},    {At(10, 10), hkBottomRight, 4}, {At(5, 10), hkBottom, 5},
    {At(0, 10), hkBottomLeft, 6}, {At(0, 5), hkLeft, 7},  {At(5, 2), hkRotate, 8},
    {At(2, 0, 0, -1), hkNone, -1},  // the outline lines are not grabbable
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s->GetHandleAt(c.p), c.kind) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(s->TrackHandleIndex, c.index) << c.p.X << "," << c.p.Y;
  }
  s->AllowRotate = false;
  // With rotation off the place of the mark is plain body again, and the index is reset instead of
  // keeping the 8 of the last hit.
  EXPECT_EQ(s->GetHandleAt(At(5, 2)), hkNone);
  EXPECT_EQ(s->TrackHandleIndex, -1);
}

TEST(SnapPoint, GoesThroughTheParentsSnapping) {
  // A parent that snaps to whole millimetres.
  class GridShape : public TdtpShape {
  public:
    TFloatPoint SnapPoint(TFloatPoint p) const override { return {std::round(p.X), std::round(p.Y)}; }
  };
  GridShape parent;
  auto owned = MakeShape(0.5f, 0.25f, 10, 10);
  // Fetched before the move, which empties owned; the parent keeps the child alive from then on.
  TdtpShape* child = owned.get();
  parent.AddShape(std::move(owned));
  child->SetDocAngle(90);
  // Local (1, 0) lies at parent (0.5, -0.75): snapped to (1, -1), local (1.25, 0.5).
  const TFloatPoint q = child->SnapPoint({1, 0});
  // Here a local (x, y) lies at parent (0.5 + y, 0.25 - x). The snapped (1, -1) therefore comes
  // back as x = 0.25 + 1 = 1.25 and y = 1 - 0.5 = 0.5.
  EXPECT_NEAR(q.X, 1.25, 1e-5);
  EXPECT_NEAR(q.Y, 0.5, 1e-5);
  // Without a parent there is nobody to ask, and the point comes back as it was.
  TdtpShape alone;
  EXPECT_EQ(alone.SnapPoint({1.3f, 2.7f}), (TFloatPoint{1.3f, 2.7f}));
}

TEST(DrawInsertFrame, ADottedXorFrameThatDrawingTwiceRemoves) {
  TBitmap32 b;
  b.SetSize(40, 40);
  b.Clear(0xFF336699);
  TCanvas canvas(b);
  TdtpShape s;
  s.DrawInsertFrame(canvas, {5, 5, 30, 25}, clWhite);
  EXPECT_EQ(b.Pixel(15, 15), 0xFF336699u);  // clear inside
  int marked = 0;
  // The right edge is exclusive, so the top line covers x from 5 to 29, 25 pixels. White flips all
  // colour bits, 336699 to CC9966, and the alpha stays at FF.
  for (int x = 5; x < 30; ++x) {
    const TColor32 c = b.Pixel(x, 5);
    if (c != 0xFF336699u) {
      EXPECT_EQ(c, 0xFFCC9966u) << x;  // inverted by the XOR
      ++marked;
    }
  }
  EXPECT_GT(marked, 5);
  EXPECT_LT(marked, 25);  // dotted
  // XOR undoes itself only if the same pixels are hit again, so the dots must fall in the same
  // places for the same rectangle.
  s.DrawInsertFrame(canvas, {5, 5, 30, 25}, clWhite);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(b.Pixel(x, y), 0xFF336699u) << x << "," << y;
}

// Records the end of editing.
class EditShape : public TdtpShape {
public:
  void EndEdit(bool accept) override {
    ++EndCount;
    LastAccept = accept;
    // Closes from within the close, when asked, to show that the document does not end the same
    // edit twice or recurse without end.
    if (CloseAgain && Document()) Document()->DoEditClose(true);
  }
  int EndCount = 0;
  // Starts as true, so that a false seen later must have come from an EndEdit call.
  bool LastAccept = true;
  bool CloseAgain = false;
};

TEST(Editing, BaseBeginEditRaisesDblClickAndClosesAtOnce) {
  TdtpDocument doc;
  doc.ShapeAdd(std::make_unique<EditShape>());
  // The cast holds because the document keeps the very object that was added, not a copy.
  auto& s = static_cast<EditShape&>(*doc.GetShapes(0));
  int clicks = 0, closed = 0;
  s.OnDblClick = [&](TdtpShape* sender) {
    EXPECT_EQ(sender, &s);
    EXPECT_TRUE(s.IsEditing());
    ++clicks;
  };
  doc.OnShapeEditClosed = [&](TdtpDocument*, TdtpShape* shape) {
    EXPECT_EQ(shape, &s);
    ++closed;
  };
  doc.SetEditedShape(&s);
  // The base version has no editor of its own: it raises OnDblClick while the shape still counts
  // as edited, then closes without accepting.
  s.BeginEdit();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(s.EndCount, 1);
  EXPECT_FALSE(s.LastAccept);
  EXPECT_EQ(doc.EditedShape(), nullptr);
  EXPECT_FALSE(s.IsEditing());

  doc.DoEditClose(true);  // nothing is being edited now
  EXPECT_EQ(closed, 1);

  doc.SetEditedShape(&s);
  // During a silent update a close does nothing: no event, no EndEdit, and the shape stays the
  // edited one.
  doc.SetSilentUpdate(true);
  doc.DoEditClose(true);
  EXPECT_EQ(s.EndCount, 1);
  EXPECT_EQ(doc.EditedShape(), &s);
  doc.SetSilentUpdate(false);

  s.CloseAgain = true;  // an EndEdit that closes again ends once
  // The shape is still being edited, since the silent close left it so. The close made inside
  // EndEdit must find nothing more to do, and both counts rise by one.
  doc.DoEditClose(true);
  EXPECT_EQ(s.EndCount, 2);
  EXPECT_EQ(closed, 2);
}

TEST(Editing, AHandlerThatDeletesTheShapeEndsTheClose) {
  TdtpDocument doc;
  doc.ShapeAdd(std::make_unique<EditShape>());
  doc.SetEditedShape(doc.GetShapes(0));
  // The event comes before EndEdit and may free the shape, so the document has to check after the
  // handler whether there is still a shape to tell.
  doc.OnShapeEditClosed = [&](TdtpDocument* d, TdtpShape*) { d->ShapeDelete(0); };
  doc.DoEditClose(true);  // no EndEdit on the freed shape
  EXPECT_EQ(doc.ShapeCount(), 0);
  EXPECT_EQ(doc.EditedShape(), nullptr);
}

TEST(PaintTracking, NeedsOnlyAPainterWithItsShape) {
  TBitmap32 b;
  b.SetSize(4, 4);
  TCanvas canvas(b);
  TdtpShape s;
  s.SetDocBounds(0, 0, 5, 5);
  // Nothing was set up first: no document, no selection and no UpdateHandles call. The shape is
  // also larger than the 4 x 4 bitmap, so painting may run over its edges.
  EXPECT_NO_THROW(s.PaintTracking(canvas));
  EXPECT_EQ(s.HandlePainter()->Shape(), &s);
}

}  // namespace
}  // namespace orv
