// One sheet of every vector shape at a screen and a print resolution, compared with
// stored pictures: the six polygon kinds solid, dashed and dotted, a line with each of
// the seven ends at both of its ends, and a freehand stroke.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "shapes/freehand_shape.h"
#include "shapes/line_shape.h"
#include "shapes/polygon_shape.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

// Room for another compiler's or processor's rounding, far below a moved edge.
constexpr int kGoldenTolerance = 6;
// In millimetres, since RenderSheet multiplies them by dots per mm. The last polygon column ends
// at 2 + 16 * 5 + 12 = 94 and the stroke's bounds at 74 + 8 = 82, which leaves 2 mm on the right
// and at the bottom.
constexpr float kSheetWidth = 96, kSheetHeight = 84;

// Makes new shapes on each call, so nothing a shape keeps from one resolution can reach the next.
// The order of the vector is the order of painting.
std::vector<std::unique_ptr<TdtpShape>> Sheet() {
  std::vector<std::unique_ptr<TdtpShape>> shapes;
  const float styles[] = {LineStyleSolid, LineStyleDashed, LineStyleDotted};
  for (int row = 0; row < 3; ++row) {
    for (int kind = 0; kind < 6; ++kind) {
      std::unique_ptr<TdtpPolygonShape> s;
      switch (kind) {
        case 0: {
          s = std::make_unique<TdtpPolygonShape>();  // a pentagram: its middle is a hole
          s->SetStorePoints(true);
          // The points span 40 by 30, the same 4:3 proportion as the 12 by 9 bounds set below.
          for (TFloatPoint p : {TFloatPoint{20, 0}, TFloatPoint{32, 30}, TFloatPoint{0, 11}, TFloatPoint{40, 11},
                                TFloatPoint{8, 30}})
            s->AddPoint(p);
          break;
        }
        case 1: s = std::make_unique<TdtpEllipseShape>(); break;
        case 2: s = std::make_unique<TdtpRectangleShape>(); break;
        case 3: s = std::make_unique<TdtpTriangleShape>(); break;
        case 4: {
          auto round = std::make_unique<TdtpRoundRectShape>();
          round->SetCornerWidth(3);
          round->SetCornerHeight(2);
          s = std::move(round);
          break;
        }
        default: s = std::make_unique<TdtpStarShape>(); break;
      }
      // Cells are 16 by 12 mm and shapes 12 by 9, so neighbours stay 4 and 3 mm apart; kind 5 in
      // row 2 starts at (82, 26).
      s->SetDocBounds(2 + 16 * kind, 2 + 12 * row, 12, 9);
      // The step touches two bytes and never carries between them: kind 5 gives 0x80C0E0.
      s->SetFillColor(TColorFromBits(0x3070E0 + 0x101000 * kind));  // oranges to yellows
      s->SetFillAlpha(200);
      s->SetOutlineColor(TColorFromBits(0x602010));
      s->SetOutlineWidth(0.4f);
      s->SetStippleSize(styles[row]);
      shapes.push_back(std::move(s));
    }
  }
  for (uint8_t style = asNoArrow; style <= asRectangle; ++style) {
    auto line = std::make_unique<TdtpLineShape>();
    const float y = 40 + 5 * style;
    line->SetRectConstrained({6, y, 90, y + 2});
    line->SetLineWidth(0.6f);
    for (int end = 0; end < 2; ++end) {
      TdtpArrow& a = *line->GetArrows(end);
      a.SetStyle(style);
      a.SetWidth(3);
      a.SetLength(4);
    }
    line->SetFillColor(TColorFromBits(0x404040 + 0x200000 * (style % 3)));
    shapes.push_back(std::move(line));
  }
  auto stroke = std::make_unique<TdtpFreehandShape>();
  stroke->SetDocBounds(4, 74, 88, 8);
  stroke->ClearPoints();
  // 177 points half a millimetre apart run from x = 0 to 88, the full width of the bounds, with y
  // between 0.5 and 7.5 inside the height of 8.
  for (int i = 0; i <= 176; ++i) stroke->AddPointXY(0.5f * i, 4 + 3.5f * std::sin(i * 0.12f));
  stroke->NewContour();
  // A separate straight contour falling across the wave, from (30, 7.5) to (70, 1.5).
  for (int i = 0; i <= 40; ++i) stroke->AddPointXY(30 + i, 7.5f - 0.15f * i);
  stroke->SetOutlineWidth(0.5f);
  stroke->SetOutlineColor(TColorFromBits(0x008000));
  shapes.push_back(std::move(stroke));
  return shapes;
}

// The pixel size is rounded to the nearest whole: 480 x 420 at 5 dots per mm, 2268 x 1984 at
// 23.62.
std::unique_ptr<TBitmap32> RenderSheet(float dpm) {
  auto bitmap = std::make_unique<TBitmap32>(static_cast<int32_t>(std::lround(kSheetWidth * dpm)),
                                            static_cast<int32_t>(std::lround(kSheetHeight * dpm)));
  bitmap->Clear(clWhite32);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = dpm;
  for (auto& s : Sheet()) s->Render(*bitmap, {0, 0, kSheetWidth, kSheetHeight}, device, false);
  return bitmap;
}

TEST(VectorShapesGolden, SheetAtScreenAndPrintResolutions) {
  // 23.62 dots per mm times 25.4 is about 600 dpi; 5 is 127 dpi.
  struct Case { float dpm; const char* name; } cases[] = {
      {5, "shapes/vector_shapes_5dpm"}, {23.62f, "shapes/vector_shapes_600dpi"}};
  for (const Case& c : cases) {
    const std::unique_ptr<TBitmap32> sheet = RenderSheet(c.dpm);
    const test::TGoldenResult r = test::CompareWithGolden(*sheet, c.name, kGoldenTolerance);
    EXPECT_TRUE(r.Matches) << r.Message;
  }
}

}  // namespace
}  // namespace orv
