// A photo cropped past its top and left edges and turned by 30 degrees (its outline
// drawn over it, so that the empty band shows), beside a snap
// bitmap still showing its placeholder, at 300 dpi, against a stored picture.
#include <memory>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/support/golden.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

constexpr float kGoldenDpm = 11.81f;
constexpr float kSheetWidth = 110, kSheetHeight = 52;

TEST(PhotoShapesGolden, TurnedCropBesideASnapPlaceholder) {
  test::UseTestFonts();  // "Tahoma" is DejaVu Sans here
  RegisterShapeKinds();
  TdtpDocument doc;
  auto photo = std::make_unique<TdtpCropBitmap>();
  TdtpCropBitmap* crop = photo.get();
  doc.ShapeAdd(std::move(photo));
  // Plain ramps with a red corner block: the turn and the crop show, and the stored
  // picture stays small.
  TBitmap32 picture(400, 300);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x)
      picture.SetPixel(x, y, x < 100 && y < 75 ? 0xFFFF0000 : Color32(uint8_t(x * 255 / 399), uint8_t(y * 255 / 299), 160));
  crop->Resource().LoadFromBitmap(&picture, ".png");
  crop->SetDocBounds(6, 22, 40, 30);
  crop->SetCropRect({-40, -30, 360, 270});  // a tenth past the left and top edges
  crop->SetDocAngle(30);
  // The shape's own outline, so that the empty band inside it shows.
  auto outline = std::make_unique<TdtpRectangleShape>();
  outline->SetDocBounds(6, 22, 40, 30);
  outline->SetDocAngle(30);
  outline->SetUseFill(false);
  outline->SetUseOutline(true);
  outline->SetOutlineWidth(0.3f);
  outline->SetOutlineColor(TColorFromBits(0x303030));
  doc.ShapeAdd(std::move(outline));
  auto snap = std::make_unique<TdtpSnapBitmap>();
  snap->SetDocBounds(50, 2, 120, 80);
  TdtpShape* placeholder = snap.get();
  doc.ShapeAdd(std::move(snap));
  placeholder->SetDocBounds(52, 8, 54, 36);

  TBitmap32 sheet(int32_t(kSheetWidth * kGoldenDpm + 0.5f), int32_t(kSheetHeight * kGoldenDpm + 0.5f));
  sheet.Clear(0xFFE0E8F0);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = kGoldenDpm;
  for (int i = 0; i < doc.ShapeCount(); ++i)
    doc.GetShapes(i)->Render(sheet, {0, 0, kSheetWidth, kSheetHeight}, device, false);
  const test::TGoldenResult r = test::CompareWithGolden(sheet, "shapes/photo_crop_turned", 6);
  EXPECT_TRUE(r.Matches) << r.Message;
}

}  // namespace
}  // namespace orv
