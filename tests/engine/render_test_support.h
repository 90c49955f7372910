// Small shape classes of the tests' own for rendering: a rectangle filled with one
// colour through the paint transform, optionally with a marked top-left corner so
// that turns and mirrors can be told apart.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "engine/shape.h"
#include "platform/gfx/rasterizer.h"

namespace orv::test {

class TestFillShape : public TdtpShape {
public:
  explicit TestFillShape(TColor32 color = 0xFF2050C0, TColor32 mark = 0) : FillColor(color), MarkColor(mark) {}
  std::string ClassName() const override { return "TestFillShape"; }

  void Paint(TBitmap32& bitmap, TDeviceContext&) override {
    ++PaintCount;
    FillLocal(bitmap, 0, 0, DocWidth(), DocHeight(), FillColor);
    if (MarkColor) {
      const float side = std::min(DocWidth(), DocHeight()) / 4;
      FillLocal(bitmap, 0, 0, side, side, MarkColor);
    }
  }

  // A rectangle of local millimetres through the paint transform.
  void FillLocal(TBitmap32& bitmap, float l, float t, float r, float b, TColor32 color) const {
    TArrayOfFloatPoint pts{TransformPoint({l, t}), TransformPoint({r, t}), TransformPoint({r, b}),
                           TransformPoint({l, b})};
    FillPolygon(bitmap, pts, color, pfWinding);
  }

  TColor32 FillColor;
  TColor32 MarkColor;
  int PaintCount = 0;
};

inline std::unique_ptr<TestFillShape> MakeFill(float l, float t, float w, float h, TColor32 color = 0xFF2050C0,
                                               TColor32 mark = 0) {
  auto s = std::make_unique<TestFillShape>(color, mark);
  s->SetDocBounds(l, t, w, h);
  return s;
}

}  // namespace orv::test
