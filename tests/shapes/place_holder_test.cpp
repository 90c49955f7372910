// The placeholder: its two built-in parts and their sizes, the shape base putting one
// into a shape through the installed maker, and that a stored one has no class of its own.
#include <gtest/gtest.h>

#include "engine/shape_registry.h"
#include "shapes/place_holder.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_shape.h"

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

}  // namespace
}  // namespace orv
