/*
 * Keeps four corner points in step with a shape's handles, size and XML. SetCornerHandles copies
 * the points into the handles; a drag runs the other way, with TrackedCorner reporting the new
 * place for the caller to store.
 */
#include "shapes/corner_handles.h"

#include "engine/handles.h"

namespace orv {

void SetCornerHandles(TdtpShape& shape, const std::array<TFloatPoint, 4>& points) {
  shape.EnsurePainter();
  TdtpHandlePainter& painter = *shape.HandlePainter();
  painter.SetHandleCount(5);
  for (int i = 0; i < 4; ++i) {
    painter.GetHandles(i)->Position = points[size_t(i)];
    painter.GetHandles(i)->Kind = hkPoint;
  }
  // With right corners at (40, 0) and (40, 30) and a width of 40, the mark sits at (41.2, 15).
  painter.GetHandles(4)->Position = {(points[1].X + points[3].X) / 2 + shape.DocWidth() * 0.03f,
                                     (points[1].Y + points[3].Y) / 2};
  painter.GetHandles(4)->Kind = hkRotate;
  painter.SetDragLineCount(4);
  // The points are stored row by row, so the outline has to run 0, 1, 3, 2 to avoid crossing
  // itself.
  const int32_t ends[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  const uint8_t kinds[4] = {hkTop, hkRight, hkBottom, hkLeft};
  for (int i = 0; i < 4; ++i) *painter.GetDragLines(i) = {ends[i][0], ends[i][1], kinds[i], true};
}

// index is overwritten even when the result is false.
bool TrackedCorner(const TdtpShape& shape, int& index, TFloatPoint& position) {
  index = shape.TrackHandleIndex;
  if (index < 0 || index > 3 || !shape.HandlePainter()) return false;
  const TdtpHandle* grabbed = shape.HandlePainter()->GetHandles(index);
  if (!grabbed || grabbed->Kind != hkPoint) return false;
  position = grabbed->TrackedPosition;
  return true;
}

// Must run before the new size is stored, because the factors are taken from the shape's current
// size.
void ResizeFactors(const TdtpShape& shape, float width, float height, float& fx, float& fy) {
  fx = fy = 1;
  if (shape.DocWidth() * shape.DocHeight() != 0) {
    fx = width / shape.DocWidth();
    fy = height / shape.DocHeight();
  }
}

void ScaleCorners(std::array<TFloatPoint, 4>& points, float fx, float fy) {
  for (TFloatPoint& p : points) {
    p.X *= fx;
    p.Y *= fy;
  }
}

void ReadCorners(TXmlNode node, std::array<TFloatPoint, 4>& points) {
  if (!node) return;
  const std::vector<TXmlNode> found = node.NodesByName("Point");
  // A missing X or Y reads as 0.
  for (size_t i = 0; i < found.size() && i < 4; ++i)
    points[i] = {static_cast<float>(found[i].ReadFloat("X", 0)), static_cast<float>(found[i].ReadFloat("Y", 0))};
}

void WriteCorners(TXmlNode node, const std::array<TFloatPoint, 4>& points) {
  if (!node) return;
  for (const TFloatPoint& p : points) {
    TXmlNode point = node.NodeNew("Point");
    point.WriteFloat("X", p.X);
    point.WriteFloat("Y", p.Y);
  }
}

}  // namespace orv
