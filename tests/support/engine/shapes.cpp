/*
 * Builds detached shapes, paints rectangles as transformed polygons, and ties a picture resource
 * to its shape. Paint works in local millimetres and leaves the mapping to pixels to FillLocal,
 * while the photo shape passes its document, XML and archive names on to Image after the base
 * class has had its turn.
 */
#include "tests/support/engine/shapes.h"

#include <algorithm>

namespace orv::test {

std::unique_ptr<TdtpShape> MakeShape(float l, float t, float w, float h, const std::string& name) {
  auto s = std::make_unique<TdtpShape>();
  s->SetDocBounds(l, t, w, h);
  s->SetName(name);
  return s;
}

void RegisterTestGroup() { RegisterShapeClass<TestGroupShape>(); }

void TestFillShape::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  ++PaintCount;
  FillLocal(bitmap, device, 0, 0, DocWidth(), DocHeight(), FillColor);
  // A mark of 0 means none. Otherwise it is a square at the local origin, a quarter of the shorter
  // side: 5 x 5 mm on a shape of 40 x 20 mm.
  if (MarkColor) {
    const float side = std::min(DocWidth(), DocHeight()) / 4;
    FillLocal(bitmap, device, 0, 0, side, side, MarkColor);
  }
}

void TestFillShape::FillLocal(TBitmap32& bitmap, const TDeviceContext& device, float l, float t, float r, float b,
                              TColor32 color) const {
  FillLocal(bitmap, device, {{l, t}, {r, t}, {r, b}, {l, b}}, color);
}

void TestFillShape::FillLocal(TBitmap32& bitmap, const TDeviceContext& device, std::initializer_list<TFloatPoint> local,
                              TColor32 color) const {
  TArrayOfFloatPoint pts;
  pts.reserve(local.size());
  // Each corner is transformed on its own, so a turned rectangle stays turned and does not become
  // its bounding box.
  for (const TFloatPoint& p : local) pts.push_back(device.TransformPoint(p));
  FillPolygon(bitmap, pts, color, pfWinding);
}

std::unique_ptr<TestFillShape> MakeFill(float l, float t, float w, float h, TColor32 color, TColor32 mark) {
  auto s = std::make_unique<TestFillShape>(color, mark);
  s->SetDocBounds(l, t, w, h);
  return s;
}

void TestPhotoShape::SetDocument(TdtpDocument* document) {
  TdtpShape::SetDocument(document);
  // The resource has to follow its shape into each document.
  Image.SetDocument(document);
}

void TestPhotoShape::WriteShapeXml(TXmlNode node) {
  TdtpShape::WriteShapeXml(node);
  Image.WriteResourceXml(node.NodeNew("Image"));
}

void TestPhotoShape::ReadShapeXml(TXmlNode node) {
  TdtpShape::ReadShapeXml(node);
  TXmlNode image = node.NodeByName("Image");
  // Has to come before ReadResourceXml; on this return Image keeps what it held.
  if (image.IsNull() || image.ReadString("Storage", "") == "External") return;
  Image.ReadResourceXml(image);
}

void TestPhotoShape::GetArchiveNames(std::vector<std::string>& list) const {
  TdtpShape::GetArchiveNames(list);
  Image.AddArchiveName(list);
}

}  // namespace orv::test
