#include "shapes/freehand_shape.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "shapes/shape_kinds.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

// A freehand shape placed by a click on a page shown at 8 pixels per mm (so that half
// a millimetre is 4 whole pixels); the document then hands the pointer and the keys to
// the shape until the drawing ends.
class Drawing : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterShapeKinds();
    doc.SetScreenDpm(8);
    // The page and the window at whole millimetres: pixels map onto eighths exactly.
    doc.CurrentPage()->MoveTo(4, 4);
    doc.SetWindowLeft(-4);
    doc.SetWindowTop(-4);
    auto created = std::make_unique<TdtpFreehandShape>();
    shape = created.get();
    created->ResizeTo(10, 10);
    doc.InsertShapeAtClick(std::move(created));
    const TPoint p = At(20, 20);
    host.Move(p.X, p.Y);
    host.Click(p.X, p.Y);
    EXPECT_EQ(doc.EditedShape(), shape);
    EXPECT_EQ(shape->DocLeft(), 20);
    placed = Xml();
  }
  std::string Xml() { return test::DocumentXml(doc); }
  // Client pixels of the point (x, y) mm on the page.
  TPoint At(float x, float y) { return RoundPoint(doc.CurrentPage()->LocalToScreen({x, y})); }
  void Press(TPoint p, TShiftState shift = {}) { host.Press(p.X, p.Y, mbLeft, shift); }
  void Move(TPoint p) { host.Move(p.X, p.Y, TShiftState(ssLeft)); }
  void Release(TPoint p) { host.Release(p.X, p.Y); }
  void Key(uint16_t vk) { host.Key(vk); }
  void Stroke(TPoint from, int dx, int dy, int steps) {
    Press(from);
    for (int i = 1; i <= steps; ++i) Move({from.X + i * dx, from.Y + i * dy});
    Release({from.X + steps * dx, from.Y + steps * dy});
  }
  size_t Points(size_t contour) { return shape->Contours().at(contour).size(); }

  TdtpDocument doc;
  test::FakeControlHost host{doc, 600, 400};
  TdtpFreehandShape* shape = nullptr;
  std::string placed;
};

TEST_F(Drawing, SamplesMovesOfMoreThanHalfAMillimetreAndTheReleasePoint) {
  const TPoint start = At(25, 25);
  Press(start);
  ASSERT_TRUE(shape->Capturing());
  ASSERT_EQ(shape->LastPoint(), (TFloatPoint{5, 5}));
  Move({start.X + 4, start.Y});  // exactly 0.5 mm
  EXPECT_EQ(Points(0), 1u);  // the placed shape's empty contour takes the stroke
  Move({start.X + 5, start.Y});  // 0.625 mm
  EXPECT_EQ(Points(0), 2u);
  Move({start.X + 5, start.Y + 5});
  EXPECT_EQ(Points(0), 3u);
  // The rectangle follows the drawing.
  EXPECT_NEAR(shape->DocLeft(), 25, 1e-4);
  EXPECT_NEAR(shape->DocWidth(), 0.625f, 1e-4);
  Release({start.X + 6, start.Y + 5});  // 1/8 mm from the last sample: still added
  EXPECT_EQ(Points(0), 4u);
  EXPECT_FALSE(shape->Capturing());
  EXPECT_EQ(shape->Contours().size(), 2u);  // the stroke and a fresh one
  Press(At(40, 40));
  Release(At(40, 40));  // a still click: its contour is emptied for the next stroke
  ASSERT_EQ(shape->Contours().size(), 2u);
  EXPECT_EQ(Points(1), 0u);
  Key(VK_RETURN);
  EXPECT_EQ(doc.EditedShape(), nullptr);
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(shape->Contours().size(), 1u);  // trailing short contours went
  EXPECT_EQ(doc.UndoGroupCount(), 0);
}

TEST_F(Drawing, EscapeRightAfterPlacingRemovesTheShape) {
  Key(VK_ESCAPE);
  EXPECT_EQ(doc.ShapeCount(), 0);
  EXPECT_EQ(doc.EditedShape(), nullptr);
  EXPECT_EQ(doc.UndoGroupCount(), 0);
}

TEST_F(Drawing, NothingDrawnIsRemovedOnEnter) {
  Press(At(25, 25));
  Release(At(25, 25));
  Key(VK_RETURN);
  EXPECT_EQ(doc.ShapeCount(), 0);
  EXPECT_EQ(doc.UndoGroupCount(), 0);
}

TEST_F(Drawing, OneUndoShowsThePlacedShapeAndTheNextRemovesIt) {
  Stroke(At(25, 25), 6, 3, 10);
  Stroke(At(22, 40), 0, -7, 6);
  Key(VK_SPACE);
  EXPECT_TRUE(shape->IsClosed());
  EXPECT_EQ(doc.EditedShape(), nullptr);
  const std::string drawn = Xml();
  doc.Undo();
  EXPECT_EQ(Xml(), placed);
  doc.Undo();
  EXPECT_EQ(doc.ShapeCount(), 0);
  doc.Redo();
  doc.Redo();
  EXPECT_EQ(Xml(), drawn);
}

TEST_F(Drawing, WithoutAutoRestartAStillClickLeavesTheShapeWithoutContours) {
  shape->SetAutoRestart(false);
  Press(At(25, 25));
  Release(At(25, 25));
  EXPECT_EQ(doc.EditedShape(), nullptr);
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_TRUE(shape->Contours().empty());
  EXPECT_EQ(doc.UndoGroupCount(), 0);
}

TEST_F(Drawing, ARightButtonHeldWithTheLeftEndsTheDrawing) {
  Stroke(At(25, 25), 6, 0, 4);
  Press(At(30, 30), TShiftState(ssRight));
  EXPECT_EQ(doc.EditedShape(), nullptr);
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(shape->Contours().size(), 1u);
}

}  // namespace
}  // namespace orv
