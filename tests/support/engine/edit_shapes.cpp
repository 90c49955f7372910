/*
 * Draws the tracked outline, ends editing through the document on Esc or Enter, and carries the
 * fill colour over when shapes are copied. The counters and recorded keys stay with each object.
 */
#include "tests/support/engine/edit_shapes.h"

#include "engine/document.h"
#include "engine/shape_registry.h"

namespace orv::test {

void TestEditShape::PaintTracking(TCanvas& canvas) {
  // Local corners through the track transform, then to the window.
  const TFloatPoint corners[4] = {{0, 0}, {DocWidth(), 0}, {DocWidth(), DocHeight()}, {0, DocHeight()}};
  std::vector<TPoint> pts;
  for (const TFloatPoint& c : corners) {
    TFloatPoint t;
    TrackTransform().Transform(c, t);
    pts.push_back(RoundPoint(LocalToScreen(t)));
  }
  // The first corner is repeated to draw the fourth side, as a polyline stays open.
  pts.push_back(pts.front());
  canvas.Pen().SetColor(clWhite);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  // Drawing the same outline a second time in XOR restores the pixels below.
  canvas.Pen().SetMode(pmXor);
  canvas.Polyline(pts);
}

void TestEditShape::KeyDown(uint16_t& key, TShiftState) {
  Keys.push_back(key);
  // A detached shape still records the key but has no document to end the edit.
  if (!Document()) return;
  if (key == VK_ESCAPE) Document()->DoEditClose(false);
  else if (key == VK_RETURN) Document()->DoEditClose(true);
}

void TestEditShape::Assign(const TdtpShape& source) {
  TestFillShape::Assign(source);
  if (const auto* s = dynamic_cast<const TestEditShape*>(&source)) FillColor = s->FillColor;
}

void RegisterTestEditShape() { RegisterShapeClass<TestEditShape>(); }

std::unique_ptr<TestEditShape> MakeEditShape(float l, float t, float w, float h, TColor32 color) {
  auto s = std::make_unique<TestEditShape>();
  s->FillColor = color;
  s->SetDocBounds(l, t, w, h);
  return s;
}

}  // namespace orv::test
