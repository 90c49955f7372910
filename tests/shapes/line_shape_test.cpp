#include "shapes/line_shape.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/handles.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/vector_shape_kit.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

// A line from a to b (parent mm), its contour built.
std::unique_ptr<TdtpLineShape> MakeLine(TFloatPoint a, TFloatPoint b, uint8_t style0, uint8_t style1) {
  auto line = std::make_unique<TdtpLineShape>();
  line->SetPoints(0, a);
  line->SetPoints(1, b);
  line->GetArrows(0)->SetStyle(style0);
  line->GetArrows(1)->SetStyle(style1);
  test::BuildAt(*line, 1);
  return line;
}

float Distance(TFloatPoint a, TFloatPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

TEST(LineShape, EndsAndTheirPointCounts) {
  struct Case { uint8_t end0, end1; size_t points; } cases[] = {
      {asArrow, asNoArrow, 7},  {asNoArrow, asNoArrow, 4}, {asDiamond, asRectangle, 11},
      {asOpenArrow, asNoArrow, 11}, {asArrow, asArrow, 10},
  };
  for (const Case& c : cases) {
    auto line = MakeLine({10, 10}, {30, 10}, c.end0, c.end1);
    EXPECT_EQ(line->Contours()[0].size(), c.points) << int(c.end0) << " " << int(c.end1);
  }
  // An arrow not wider than the line is a butt end, whatever its style.
  auto thin = MakeLine({10, 10}, {30, 10}, asStealthArrow, asOval);
  thin->GetArrows(0)->SetWidth(1);
  thin->GetArrows(1)->SetWidth(0.5f);
  test::BuildAt(*thin, 1);
  EXPECT_EQ(thin->Contours()[0].size(), 4u);
}

TEST(LineShape, HeadLengths) {
  // On a 5 mm line the head takes 70 per cent: 3.5 mm, not its length of 7.
  auto shortLine = MakeLine({0, 0}, {5, 0}, asNoArrow, asArrow);
  const TArrayOfFloatPoint& s = shortLine->Contours()[0];  // Lp Rp of end 0, then end 1
  ASSERT_EQ(s.size(), 7u);
  EXPECT_NEAR(s[3].X, 5 - 3.5f, 1e-5);  // the barb at the base
  EXPECT_NEAR(s[3].Y, -2.5f, 1e-5);     // half the arrow's width of 5
  EXPECT_EQ(s[4], (TFloatPoint{5, 0}));

  // The barbs of an open arrow at defaults on 10 mm reach back m = 7 - (sqrt(8.84) + 1.4) mm.
  auto open = MakeLine({0, 0}, {10, 0}, asOpenArrow, asNoArrow);
  const TArrayOfFloatPoint& o = open->Contours()[0];
  ASSERT_EQ(o.size(), 11u);
  const float m = 7 - (std::sqrt(8.84f) + 1.4f);
  EXPECT_NEAR(m, 2.63f, 0.005f);
  EXPECT_NEAR(Distance(o[0], o[1]), m, 1e-4);
  // A line so wide that m is not above 0 leaves the inner points out.
  open->SetLineWidth(4);
  test::BuildAt(*open, 1);
  EXPECT_EQ(open->Contours()[0].size(), 7u);

  // A stealth arrow bends its barbs along an arc; an oval leaves out what lies
  // between the line's edges.
  auto stealth = MakeLine({0, 0}, {10, 0}, asStealthArrow, asOval);
  test::BuildAt(*stealth, 10);
  for (const TFloatPoint& p : stealth->Contours()[0]) {
    EXPECT_GE(p.X, -1e-4);
    EXPECT_LE(p.X, 10 + 1e-4);
    EXPECT_LE(std::fabs(p.Y), 2.5f + 1e-4);
  }
}

TEST(LineShape, StyleNamesAreReadExactly) {
  TdtpLineShape line;
  TdtpArrow& a = *line.GetArrows(1);
  struct Case { const char* text; uint8_t want; } cases[] = {
      {"Diamond", asDiamond}, {"arrow", asDiamond}, {"StealthArrow", asStealthArrow}, {"", asStealthArrow},
      {"Rectangle ", asStealthArrow}, {"Oval", asOval}};
  for (const Case& c : cases) {
    test::ReadShapeXmlText(line, std::string("<Shape><Arrow1><Style>") + c.text + "</Style><Width>3</Width></Arrow1></Shape>");
    EXPECT_EQ(a.Style(), c.want) << c.text;
  }
  EXPECT_EQ(a.Width(), 3);
  EXPECT_EQ(a.Length(), 0);
  EXPECT_EQ(line.GetArrows(2), nullptr);
}

TEST(LineShape, PointsAndTheirRectangle) {
  // Dragged up and to the left: it starts where the drag started.
  TdtpLineShape line;
  line.SetRectConstrained({50, 40, 10, 10});
  EXPECT_EQ(line.GetPoints(0), (TFloatPoint{50, 40}));
  EXPECT_EQ(line.GetPoints(1), (TFloatPoint{10, 10}));
  EXPECT_EQ(line.GetDocRect(), (TFloatRect{10, 10, 50, 40}));

  // A horizontal line keeps a rectangle 1 mm deep; a third index moves nothing.
  line.SetPoints(1, {20, 40});
  EXPECT_EQ(line.GetDocRect(), (TFloatRect{20, 40, 50, 41}));
  EXPECT_EQ(line.GetPoints(1), (TFloatPoint{20, 40}));
  line.SetPoints(2, {0, 0});
  EXPECT_EQ(line.GetPoints(2), (TFloatPoint{0, 0}));
  EXPECT_EQ(line.PointCount(), 2);

  // Equal points keep the last contour.
  test::BuildAt(line, 1);
  const TArrayOfFloatPoint before = line.Contours()[0];
  line.SetPoints(1, {50, 40});
  test::BuildAt(line, 1);
  EXPECT_EQ(line.Contours()[0], before);

  // Handles: one per point, one drag line that moves the line.
  line.SetPoints(1, {10, 20});
  line.UpdateHandles();
  ASSERT_EQ(line.HandlePainter()->HandleCount(), 2);
  EXPECT_EQ(line.HandlePainter()->GetHandles(0)->Position, (TFloatPoint{40, 20}));
  EXPECT_EQ(line.HandlePainter()->GetHandles(1)->Kind, hkPoint);
  ASSERT_EQ(line.HandlePainter()->DragLineCount(), 1);
  EXPECT_EQ(line.HandlePainter()->GetDragLines(0)->Kind, hkBody);
}

// On a document that records: a drag of an end across the other, and a turn, undo to
// the same XML step by step and redo to the same again.
class LineUndo : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterShapeKinds();
    auto created = std::make_unique<TdtpLineShape>();
    line = created.get();
    doc.ShapeAdd(std::move(created));
    line->SetRectConstrained({10, 10, 40, 30});
    line->GetArrows(1)->SetStyle(asArrow);
    doc.ClearUndo();
  }
  void DragEnd(int index, TFloatPoint to) {
    line->UpdateHandles();
    line->TrackHandleIndex = index;
    line->HandlePainter()->GetHandles(index)->TrackedPosition = {to.X - line->DocLeft(), to.Y - line->DocTop()};
    line->ApplyTracking();
  }
  std::string Xml() { return test::ShapeXml(*line); }

  TdtpDocument doc;
  TdtpLineShape* line = nullptr;
};

TEST_F(LineUndo, DragsAcrossTheOtherEndUndoStepByStep) {
  std::vector<std::string> states{Xml()};
  for (TFloatPoint to : {TFloatPoint{5, 2}, TFloatPoint{60, 2}, TFloatPoint{60, 50}}) {
    DragEnd(1, to);
    states.push_back(Xml());
  }
  EXPECT_EQ(line->GetPoints(0), (TFloatPoint{10, 10}));
  EXPECT_EQ(line->GetPoints(1), (TFloatPoint{60, 50}));
  for (size_t i = states.size() - 1; i-- > 0;) {
    doc.Undo();
    EXPECT_EQ(Xml(), states[i]) << "undo to state " << i;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    doc.Redo();
    EXPECT_EQ(Xml(), states[i]) << "redo to state " << i;
  }
}

TEST_F(LineUndo, ATurnUndoesInOneStep) {
  const std::string start = Xml();
  const TFloatPoint a = line->GetPoints(0), b = line->GetPoints(1);
  doc.BeginUndo();  // the document's turn opens a group of its own
  line->SetDocAngle(90);
  doc.EndUndo();
  EXPECT_EQ(line->DocAngle(), 0);
  // Turned about the rectangle's top-left corner: (x, y) local becomes (y, -x).
  EXPECT_NEAR(line->GetPoints(1).X, a.X + (b.Y - a.Y), 1e-4);
  EXPECT_NEAR(line->GetPoints(1).Y, a.Y - (b.X - a.X), 1e-4);
  const std::string turned = Xml();
  doc.Undo();
  EXPECT_EQ(Xml(), start);
  doc.Redo();
  EXPECT_EQ(Xml(), turned);
}

}  // namespace
}  // namespace orv
