// The placeholder: its two built-in parts and their sizes, the shape base putting one
// into a shape through the installed maker, that a stored one has no class of its own,
// and that its text is for the screen only.
#include <gtest/gtest.h>

#include <memory>

#include "engine/document.h"
#include "engine/shape_registry.h"
#include "shapes/crop_bitmap.h"
#include "shapes/group_shape.h"
#include "shapes/place_holder.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_shape.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

TEST(PlaceHolder, AWhiteRectangleWithItsTextInside) {
  TdtpPlaceHolder holder;
  EXPECT_FLOAT_EQ(holder.DocWidth(), 40);
  EXPECT_FLOAT_EQ(holder.DocHeight(), 30);
  ASSERT_EQ(holder.GetShapeCount(), 2);
  auto* rect = dynamic_cast<TdtpRectangleShape*>(holder.GetShapes(0));
  auto* memo = dynamic_cast<TdtpMemoShape*>(holder.GetShapes(1));
  ASSERT_NE(rect, nullptr);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(rect->GetDocRect(), (TFloatRect{0, 0, 40, 30}));
  EXPECT_EQ(rect->FillColor(), 0xFFFFFFu);
  EXPECT_EQ(memo->GetDocRect(), (TFloatRect{2, 2, 38, 28}));  // 36 x 26 at (2, 2)
  EXPECT_EQ(memo->Lines().Count(), 1);
  EXPECT_EQ(memo->Lines()[0], u"Place image here");
  EXPECT_NEAR(memo->GetFontSizePt(), 12, 1e-4);
  EXPECT_EQ(memo->Alignment(), 2);
  EXPECT_EQ(memo->VertAlign(), 1);
  EXPECT_FALSE(memo->AutoSize());
  EXPECT_FALSE(memo->AllowEdit);
  // The text is an editing aid, the sheet part of the page.
  EXPECT_TRUE(memo->ScreenOnly);
  EXPECT_FALSE(rect->ScreenOnly);
  for (TdtpShape* part : {static_cast<TdtpShape*>(rect), static_cast<TdtpShape*>(memo)}) {
    EXPECT_TRUE(part->BuiltIn);
    EXPECT_EQ(part->Anchors(), 120);
  }
}

TEST(PlaceHolder, TheShapeBaseMakesOneThroughTheInstalledMaker) {
  RegisterShapeKinds();
  InstallPlaceHolder();
  TdtpShape spot;
  spot.SetDocBounds(5, 5, 100, 100);
  spot.AddPlaceHolder();
  ASSERT_EQ(spot.GetShapeCount(), 1);
  TdtpShape* holder = spot.GetShapes(0);
  EXPECT_NE(dynamic_cast<TdtpPlaceHolder*>(holder), nullptr);
  EXPECT_TRUE(holder->BuiltIn);
  EXPECT_FLOAT_EQ(spot.DocWidth(), 40);
  EXPECT_FLOAT_EQ(spot.DocHeight(), 30);
  spot.SetPlaceHolderVisible(false);
  EXPECT_FALSE(holder->Visible());
  // Not a class of the registry: a stored placeholder reads back as the fallback.
  EXPECT_EQ(CreateShapeOfClass("TdtpPlaceHolder")->ClassName(), "TdtpShape");
}

int DarkPixels(const TBitmap32& b) {
  int n = 0;
  for (int64_t i = 0; i < b.PixelCount(); ++i) {
    const TColor32 c = b.Bits()[i];
    n += AlphaComponent(c) > 128 && RedComponent(c) < 128 && GreenComponent(c) < 128 && BlueComponent(c) < 128;
  }
  return n;
}

// The text of an empty photo tells the user what to do: the screen shows it, an output
// (print, export, preview) the white sheet alone, also where the screen's cache is there
// to take; and that cache keeps the text for the screen's next paint. The photo alone
// (it always caches) and inside a turned group (cached for the turn), whose cache holds
// the text one level further down.
TEST(PlaceHolder, TheTextIsForTheScreenOnly) {
  test::UseTestFonts();
  RegisterShapeKinds();
  TdtpDocument doc;
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(10, 10, 60, 40);
  TdtpShape* empty = photo.get();
  doc.ShapeAdd(std::move(photo));
  auto group = std::make_unique<TdtpGroupShape>();
  auto inner = std::make_unique<TdtpCropBitmap>();
  inner->SetDocBounds(10, 60, 60, 40);
  group->AddShape(std::move(inner));
  group->FitToChildren();
  group->SetDocAngle(10);
  TdtpShape* turned = group.get();
  doc.ShapeAdd(std::move(group));
  for (TdtpShape* shape : {empty, turned}) {
    const std::string what = shape->ClassName();
    auto render = [shape](TDeviceType device) {
      return shape->RenderToBitmap(int32_t(shape->DocWidth() * 12), int32_t(shape->DocHeight() * 12), 0, device);
    };
    EXPECT_GT(DarkPixels(*render(dtScreen)), 100) << what;
    for (TDeviceType output : {dtPrinter, dtTransparent}) {
      const auto drawn = render(output);
      EXPECT_EQ(DarkPixels(*drawn), 0) << what << " " << output;
      EXPECT_GT(AlphaComponent(drawn->Pixel(drawn->Width() / 2, drawn->Height() / 2)), 128) << what;  // the sheet
    }
    EXPECT_GT(DarkPixels(*render(dtScreen)), 100) << what;
  }
}

}  // namespace
}  // namespace orv
