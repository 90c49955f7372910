/*
 * Exercises how a shape folds its angle, limits its size, lays out its children and records
 * geometry changes for undo. Tests of undo place the shape in a document, while the others work on
 * a bare shape that has none. Tests of a group resize first add the children, then call
 * SetGrouped, and change the group's size last; child positions are read back relative to the
 * group. The place holder factory is the one piece of state here that outlives a shape, which is
 * why its test puts the earlier one back.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/shape.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

using test::MakeShape;

// Results must lie in 0 up to but not including 360. Two rows need care: -450 takes two added
// turns to reach 270, and -1e-8f plus 360 rounds to exactly 360 in a float, which must come out as
// 0.
TEST(ShapeGeometry, AnglesFoldIntoOneTurn) {
  struct Case { float in, out; } cases[] = {
    {-90, 270}, {720, 0}, {360, 0}, {45.5f, 45.5f}, {-1e-8f, 0}, {-450, 270},
  };
  for (const auto& c : cases) {
    TdtpShape s;
    s.SetDocAngle(c.in);
    EXPECT_FLOAT_EQ(s.DocAngle(), c.out) << c.in;
    EXPECT_GE(s.DocAngle(), 0);
    EXPECT_LT(s.DocAngle(), 360);
  }
}

// The comparison has to use the folded angle: -90 becomes 270, which the shape already has, so no
// undo step may be added. The count is taken after the first SetDocAngle because that call is a
// real change.
TEST(ShapeGeometry, AnAngleThatFoldsToTheCurrentOneRecordsNothing) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 10, 10));
  TdtpShape* s = doc.GetShapes(0);
  s->SetDocAngle(270);
  const int before = doc.UndoCount();
  s->SetDocAngle(-90);
  EXPECT_EQ(doc.UndoCount(), before);
}

// SetDocAngle turns about the top-left corner, so keeping the centre means moving the origin as
// well. The centre starts at (30, 35) in the parent, and the lambda works it out afresh after each
// turn, which lets drift over the four turns show up.
TEST(ShapeGeometry, RotateAroundCenterKeepsTheCentre) {
  TdtpShape s;
  s.SetDocBounds(10, 20, 40, 30);
  auto centre = [&] { return s.LocalToParent({s.DocWidth() / 2, s.DocHeight() / 2}); };
  const TFloatPoint before = centre();
  for (float a : {30.f, 90.f, 200.f, 0.f}) {
    s.RotateAroundCenter(a);
    EXPECT_NEAR(centre().X, before.X, 1e-3) << a;
    EXPECT_NEAR(centre().Y, before.Y, 1e-3) << a;
  }
}

TEST(ShapeGeometry, BoundsOfARotatedShape) {
  TdtpShape s;
  s.SetDocBounds(10, 10, 20, 10);
  s.SetDocAngle(90);  // counter-clockwise about the top-left corner: x runs upward
  // Local (20, 0) lands on (10, -10) and local (0, 10) on (20, 10), which gives a box 10 wide and
  // 20 high, reaching above the origin.
  const TFloatRect b = s.GetBoundsRect(false);
  EXPECT_NEAR(b.Left, 10, 1e-4);
  EXPECT_NEAR(b.Right, 20, 1e-4);
  EXPECT_NEAR(b.Top, -10, 1e-4);
  EXPECT_NEAR(b.Bottom, 10, 1e-4);
  s.CenterAt(100, 100);
  const TFloatRect c = s.GetBoundsRect(false);
  EXPECT_NEAR((c.Left + c.Right) / 2, 100, 1e-3);
  EXPECT_NEAR((c.Top + c.Bottom) / 2, 100, 1e-3);
}

// A limit of 0 means no limit. In the first row the minimum lifts the width from 4 to 10, and
// ratio 2 then gives height 5. In the fourth row, ratio 1 brings 30 x 10 down to 10 x 10. A ratio
// that is zero, NaN or infinite must leave the size alone.
TEST(ShapeConstraints, ConstrainSize) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float minW, maxW, minH, maxH;
    bool preserve;
    float ratio;
    float w, h, outW, outH;
  } cases[] = {
    {"MinWidth 10 with ratio 2", 10, 0, 0, 0, true, 2, 4, 2, 10, 5},
    {"never below 0.1 mm", 0, 0, 0, 0, false, 0, 0, -3, 0.1f, 0.1f},
    {"max limits", 0, 20, 0, 5, false, 0, 30, 30, 20, 5},
    {"ratio narrows the wide side", 0, 0, 0, 0, true, 1, 30, 10, 10, 10},
    {"ratio 0 skips the aspect step", 0, 0, 0, 0, true, 0, 30, 10, 30, 10},
    {"NaN ratio skips the aspect step", 0, 0, 0, 0, true, nan, 30, 10, 30, 10},
    {"infinite ratio skips the aspect step", 0, 0, 0, 0, true, inf, 30, 10, 30, 10},
  };
  for (const auto& c : cases) {
    TdtpShape s;
    // The order here is heights before widths within each pair, unlike the fields of Case;
    // swapping them would still compile.
    s.Constraints() = {c.minH, c.minW, c.maxH, c.maxW};
    s.SetAspectRatio(c.ratio);
    if (c.preserve) {
      s.SetPreserveAspect(true);
      s.SetAspectRatio(c.ratio);  // LockAspectRatio took the 0 x 0 shape's ratio
    }
    // ConstrainSize changes its arguments in place, so each row works on copies. It returns true
    // even for rows whose size comes out unchanged.
    float w = c.w, h = c.h;
    EXPECT_TRUE(s.ConstrainSize(w, h)) << c.what;
    EXPECT_FLOAT_EQ(w, c.outW) << c.what;
    EXPECT_FLOAT_EQ(h, c.outH) << c.what;
  }
}

// GetDocRect holds edges, not sizes: left 5 plus width 7 gives right 12. AllowMove stays false in
// the second half, where allowing the resize alone is enough to change the position.
TEST(ShapeConstraints, WithoutResizeOrMoveTheShapeKeepsItsPlace) {
  TdtpShape s;
  s.SetDocBounds(5, 6, 7, 8);
  s.AllowResize = false;
  s.AllowMove = false;
  s.SetBoundsConstrained(50, 60, 70, 80);
  EXPECT_EQ(s.GetDocRect(), (TFloatRect{5, 6, 12, 14}));
  s.AllowResize = true;
  s.SetRectConstrained({30, 40, 10, 20});  // corners in any order; a resize may move it
  EXPECT_EQ(s.GetDocRect(), (TFloatRect{10, 20, 30, 40}));
}

TEST(ShapeConstraints, LockAspectRatioOnAShapeWithoutHeightKeepsItsRatio) {
  TdtpShape s;
  s.SetDocBounds(0, 0, 10, 0);
  s.SetAspectRatio(1.5f);
  s.LockAspectRatio();
  EXPECT_TRUE(s.PreserveAspect());
  EXPECT_FLOAT_EQ(s.AspectRatio(), 1.5f);
  s.SetDocHeight(5);
  s.LockAspectRatio();
  EXPECT_FLOAT_EQ(s.AspectRatio(), 2);
}

// A group of 100 x 100 mm resized to 200 mm wide, with one child per anchoring.
TEST(ShapeLayout, ChildrenFollowTheirAnchors) {
  // The child spans 10 to 30, with its centre at 20 and a right gap of 70. At width 200 a scaled
  // centre is 40 and a scaled width 40, giving 20 to 60. A right lock puts the right edge at 200 -
  // 70 = 130. The group's height does not change, so top and bottom stay 10 and 30 in every row.
  struct Case {
    const char* what;
    uint16_t anchors;
    TFloatRect out;  // left, top, right, bottom of the child afterwards
  } cases[] = {
    {"default: centre and width scale", DefaultAnchors, {20, 10, 60, 30}},
    {"left and right locks stretch", anLeftLock | anRightLock, {10, 10, 130, 30}},
    {"left lock alone", anLeftLock, {10, 10, 30, 30}},
    {"right lock keeps the far gap", anRightLock, {110, 10, 130, 30}},
    {"right lock with width", anRightLock | anSizeXProp, {90, 10, 130, 30}},
    {"proportional centre only", anPosXProp, {30, 10, 50, 30}},
    {"no anchors", 0, {10, 10, 30, 30}},
  };
  for (const auto& c : cases) {
    TdtpShape group;
    group.SetDocBounds(0, 0, 100, 100);
    group.AddShape(MakeShape(10, 10, 20, 20));
    TdtpShape* child = group.GetShapes(0);
    child->SetAnchors(c.anchors);
    group.SetGrouped(true);
    group.SetDocWidth(200);
    EXPECT_NEAR(child->DocLeft(), c.out.Left, 1e-4) << c.what;
    EXPECT_NEAR(child->DocTop(), c.out.Top, 1e-4) << c.what;
    EXPECT_NEAR(child->DocRight(), c.out.Right, 1e-4) << c.what;
    EXPECT_NEAR(child->DocBottom(), c.out.Bottom, 1e-4) << c.what;
  }
}

// The centre still scales from 20 to 40, but the width stays 20, so the left edge is 40 - 10 = 30.
TEST(ShapeLayout, DefaultAnchorsKeepTheSizeWhenTheGroupMayNotResize) {
  TdtpShape group;
  group.SetDocBounds(0, 0, 100, 100);
  group.AddShape(MakeShape(10, 10, 20, 20));
  group.SetGrouped(true);
  group.AllowResize = false;  // SetDocWidth itself is not constrained
  group.SetDocWidth(200);
  EXPECT_NEAR(group.GetShapes(0)->DocLeft(), 30, 1e-4);
  EXPECT_NEAR(group.GetShapes(0)->DocWidth(), 20, 1e-4);
}

// A child whose resize fails: the layout stops, but the child keeps its angle.
class TestFailingShape : public TdtpShape {
public:
  // Throws before the base call, so a refused resize changes nothing. Calls that keep the width
  // still go through, which leaves the angle free to be set while Fail is on.
  void SetGeometry(float l, float t, float w, float h, float a) override {
    if (Fail && w != DocWidth()) throw Exception("no resize");
    TdtpShape::SetGeometry(l, t, w, h, a);
  }
  bool Fail = false;
};

// The failing child goes in first, so the second shows whether the layout went on: its default
// anchors would have moved its left edge from 50 to 100. The exception must not escape from
// SetDocWidth.
TEST(ShapeLayout, AFailingChildKeepsItsAngleAndEndsTheLayout) {
  TdtpShape group;
  group.SetDocBounds(0, 0, 100, 100);
  auto failing = std::make_unique<TestFailingShape>();
  failing->SetDocBounds(10, 10, 20, 20);
  failing->SetDocAngle(30);
  failing->SetAnchors(anPosXProp | anSizeXProp);
  failing->Fail = true;
  group.AddShape(std::move(failing));
  group.AddShape(MakeShape(50, 50, 10, 10));
  group.SetGrouped(true);
  group.SetDocWidth(200);
  EXPECT_FLOAT_EQ(group.DocWidth(), 200);  // the group still takes its size
  EXPECT_FLOAT_EQ(group.GetShapes(0)->DocAngle(), 30);
  EXPECT_FLOAT_EQ(group.GetShapes(1)->DocLeft(), 50);  // not laid out
}

// The children cover 10 to 50 across and 5 to 30 down. As the group's origin moves to (10, 5),
// their own positions must shift to (0, 15) and (20, 0). One child that preserves its aspect is
// enough to make the group do so.
TEST(ShapeLayout, FitToChildrenWrapsThemWhereTheyAre) {
  TdtpShape group;
  group.AddShape(MakeShape(10, 20, 10, 10));
  group.AddShape(MakeShape(30, 5, 20, 5));
  group.GetShapes(1)->SetPreserveAspect(true);
  group.FitToChildren();
  EXPECT_EQ(group.GetDocRect(), (TFloatRect{10, 5, 50, 30}));
  EXPECT_TRUE(group.Grouped());
  EXPECT_TRUE(group.PreserveAspect());
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(group.GetShapes(i)->AllowSelect());
  // Page positions are kept: group origin plus the child's position.
  EXPECT_FLOAT_EQ(group.DocLeft() + group.GetShapes(0)->DocLeft(), 10);
  EXPECT_FLOAT_EQ(group.DocTop() + group.GetShapes(1)->DocTop(), 5);
}

class TestPlaceHolder : public TdtpShape {
public:
  std::string ClassName() const override { return "TdtpPlaceHolder"; }
};

TEST(ShapeLayout, APlaceHolderIsBuiltInAndSurvivesClear) {
  TdtpShape bare;
  bare.AddPlaceHolder();  // no maker installed: nothing to add
  EXPECT_EQ(bare.GetShapeCount(), 0);
  // The setter returns the maker it replaces, which is kept to be put back at the end. The check
  // without a maker has to come before this line.
  const TShapeFactory previous = SetPlaceHolderFactory([] { return std::make_unique<TestPlaceHolder>(); });
  TdtpShape frame;
  frame.AddPlaceHolder();
  ASSERT_EQ(frame.GetShapeCount(), 1);
  TdtpShape* holder = frame.GetShapes(0);
  EXPECT_EQ(holder->ClassName(), "TdtpPlaceHolder");
  EXPECT_TRUE(holder->BuiltIn);
  EXPECT_EQ(holder->Anchors(), 120);
  EXPECT_FLOAT_EQ(frame.DocWidth(), 40);
  EXPECT_FLOAT_EQ(frame.DocHeight(), 30);
  frame.AddShape(MakeShape(1, 1, 5, 5));
  // Removes the ordinary child and keeps the built-in one, so the count drops from 2 to 1 and the
  // holder pointer remains usable below.
  frame.Clear();
  ASSERT_EQ(frame.GetShapeCount(), 1);
  frame.SetPlaceHolderVisible(false);
  EXPECT_FALSE(holder->Visible());
  SetPlaceHolderFactory(previous);
}

// The point scales separately on each axis: 10 * 20 / 10 = 20 and 10 * 5 / 10 = 5. An index out of
// range is ignored on writing and reads as a zero point.
TEST(ShapeGeometry, SkewPointsScaleWithTheSize) {
  TdtpShape s;
  s.SetDocBounds(0, 0, 10, 10);
  s.SetSkewPoints(3, {10, 10});
  s.SetSkewPoints(9, {1, 1});  // ignored
  s.SetDocBounds(0, 0, 20, 5);
  EXPECT_EQ(s.GetSkewPoints(3), (TFloatPoint{20, 5}));
  EXPECT_EQ(s.GetSkewPoints(9), (TFloatPoint{}));
}

// Position, size and angle change together, yet OnResize fires once and a single Undo restores
// them all. Separate steps would leave some of the new values after that Undo.
TEST(ShapeGeometry, OneSetGeometryIsOneUndoStep) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(1, 2, 3, 4));
  TdtpShape* s = doc.GetShapes(0);
  int resized = 0;
  s->OnResize = [&](TdtpShape*) { ++resized; };
  s->SetGeometry(10, 20, 30, 40, 50);
  EXPECT_EQ(resized, 1);
  doc.Undo();
  EXPECT_EQ(s->GetDocRect(), (TFloatRect{1, 2, 4, 6}));
  EXPECT_FLOAT_EQ(s->DocAngle(), 0);
  doc.Redo();
  EXPECT_EQ(s->GetDocRect(), (TFloatRect{10, 20, 40, 60}));
  EXPECT_FLOAT_EQ(s->DocAngle(), 50);
}

// The sizes are fractional because laying the children out again at the old size could differ in
// the last digits, which the exact text comparison would catch. ClearUndo drops the set-up steps,
// so a count of 0 after one Undo shows that the resize was a single step.
TEST(ShapeGeometry, UndoOfAGroupResizeRestoresTheChildrenExactly) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 100, 100, "g"));
  TdtpShape* g = doc.GetShapes(0);
  g->AddShape(MakeShape(10, 10, 20, 20));
  g->AddShape(MakeShape(33.3f, 7.7f, 11.1f, 9.9f));
  g->GetShapes(1)->SetDocAngle(17);
  g->GetShapes(1)->SetAnchors(anRightLock | anBottomLock | anSizeYProp);
  g->SetGrouped(true);
  doc.ClearUndo();
  const std::string before = test::ShapeXml(*g);
  g->SetDocBounds(5, 5, 177.7f, 63.1f);
  const std::string after = test::ShapeXml(*g);
  doc.Undo();  // one step: the group's own values and its children's layout
  EXPECT_TRUE(test::ShapeXml(*g) == before);
  EXPECT_EQ(doc.UndoCount(), 0);
  doc.Redo();
  EXPECT_TRUE(test::ShapeXml(*g) == after);
}

}  // namespace
}  // namespace orv
