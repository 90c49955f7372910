// Shape classes of the tests' own, for the model, rendering and filing tests and the
// fuzzers: a plain shape at a rectangle, a group, a rectangle filled with one colour
// (optionally with a marked corner, so that turns and mirrors can be told apart), and
// a shape showing one picture resource as the photo shapes do.
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/shape.h"
#include "engine/shape_registry.h"
#include "platform/gfx/rasterizer.h"

namespace orv::test {

// A shape at a rectangle, detached.
std::unique_ptr<TdtpShape> MakeShape(float l, float t, float w, float h, const std::string& name = "");

// A group class as the shapes layer will register it; enough for grouping here.
class TestGroupShape : public TdtpShape {
public:
  std::string ClassName() const override { return "TdtpGroupShape"; }
  bool PaintsTurned() const override { return true; }
};

void RegisterTestGroup();

class TestFillShape : public TdtpShape {
public:
  explicit TestFillShape(TColor32 color = 0xFF2050C0, TColor32 mark = 0) : FillColor(color), MarkColor(mark) {}
  std::string ClassName() const override { return "TestFillShape"; }

  void Paint(TBitmap32& bitmap, TDeviceContext&) override;
  bool PaintsTurned() const override { return true; }  // its polygons go through the whole transform

  // A rectangle of local millimetres through the pass's paint transform.
  void FillLocal(TBitmap32& bitmap, const TDeviceContext& device, float l, float t, float r, float b,
                 TColor32 color) const;
  // A polygon of local millimetres through the pass's paint transform (non-zero rule).
  void FillLocal(TBitmap32& bitmap, const TDeviceContext& device, std::initializer_list<TFloatPoint> local,
                 TColor32 color) const;

  TColor32 FillColor;
  TColor32 MarkColor;
  std::atomic<int> PaintCount{0};  // counted by the passes of every thread
};

std::unique_ptr<TestFillShape> MakeFill(float l, float t, float w, float h, TColor32 color = 0xFF2050C0,
                                        TColor32 mark = 0);

// A shape showing one picture: the resource's XML is an "Image" child of the shape's
// element. An image stored as a reference to an outside file is left unread, so that
// a document from anywhere (a fuzzer's) never makes the test read the host's files.
class TestPhotoShape : public TdtpShape {
public:
  std::string ClassName() const override { return "TestPhotoShape"; }
  void SetDocument(TdtpDocument* document) override;
  void WriteShapeXml(TXmlNode node) override;
  void ReadShapeXml(TXmlNode node) override;
  void GetArchiveNames(std::vector<std::string>& list) const override;

  TdtpBitmapResource Image;
};

}  // namespace orv::test
