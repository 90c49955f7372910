// Plain bitmap shapes becoming crop bitmaps: only top-level plain ones, at their own
// index, the same picture over the same rectangle, one undo under the caller's group,
// and a picture that does not decode left alone.
#include "shapes/shape_conversion.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/group_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/photo_kit.h"
#include "tests/shapes/vector_shape_kit.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

// From PNG bytes, as a pasted or dropped picture comes: the copy keeps those bytes.
std::unique_ptr<TdtpBitmapShape> Plain(const TBitmap32& picture, const std::string& name) {
  auto shape = std::make_unique<TdtpBitmapShape>();
  TMemoryStream png(EncodeImage(picture, ifPng));
  shape->Resource().LoadFromStream(&png, ".png", 0);
  shape->SetDocBounds(10, 10, 60, 20);  // not the picture's proportions: stretched
  shape->SetName(name);
  return shape;
}

TEST(ShapeConversion, OnlyTopLevelPlainBitmapsBecomeCropBitmapsInPlace) {
  RegisterShapeKinds();
  const auto picture = test::CornerPicture(40, 30);
  TdtpDocument doc;

  doc.ShapeAdd(Plain(*picture, "plain"));
  auto snap = std::make_unique<TdtpSnapBitmap>();
  snap->Resource().LoadFromBitmap(picture.get(), ".png");
  TdtpShape* snapShape = snap.get();
  doc.ShapeAdd(std::move(snap));
  auto group = std::make_unique<TdtpGroupShape>();
  group->AddShape(Plain(*picture, "inside"));
  TdtpShape* groupShape = group.get();
  doc.ShapeAdd(std::move(group));
  auto broken = std::make_unique<TdtpBitmapShape>();
  TMemoryStream junk(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 0, 1, 2});
  broken->Resource().LoadFromStream(&junk, ".png", 0);
  TdtpShape* brokenShape = broken.get();
  doc.ShapeAdd(std::move(broken));
  doc.PageAdd(nullptr);
  doc.SetCurrentPageIndex(1);
  doc.ShapeAdd(Plain(*picture, "second page"));
  doc.SetCurrentPageIndex(0);

  TdtpPage& page = *doc.GetPages(0);
  const auto before = test::RenderLocal(*page.GetShapes(0), 2, {0, 0, 60, 20});
  const std::string xml = test::DocumentXml(doc);

  doc.BeginUndo();
  EXPECT_NO_THROW(ConvertBitmapShapesToCropBitmaps(doc));
  doc.EndUndo();

  ASSERT_EQ(page.GetShapeCount(), 4);
  auto* crop = dynamic_cast<TdtpCropBitmap*>(page.GetShapes(0));
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->Name(), "plain");
  EXPECT_EQ(crop->GetDocRect(), (TFloatRect{10, 10, 70, 30}));
  EXPECT_EQ(crop->CropRect(), (TRect{0, 0, 40, 30}));
  EXPECT_EQ(crop->BHandleEdgeColor(), 0xFFFFFFu);
  {
    TdtpBitmapAccess b = crop->Resource().Bitmap();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Width(), 40);
    for (int32_t y = 0; y < 30; y += 7)
      for (int32_t x = 0; x < 40; x += 7) EXPECT_EQ(b->Pixel(x, y), picture->Pixel(x, y)) << x << ", " << y;
  }
  // The whole picture over the same rectangle: the red quarter where it was.
  const auto after = test::RenderLocal(*crop, 2, {0, 0, 60, 20});
  for (const TPoint p : {TPoint{5, 3}, TPoint{20, 7}, TPoint{100, 30}})
    EXPECT_EQ(after->Pixel(p.X, p.Y) == 0xFFFF0000u, before->Pixel(p.X, p.Y) == 0xFFFF0000u) << p.X << ", " << p.Y;
  EXPECT_EQ(after->Pixel(5, 3), 0xFFFF0000u);

  EXPECT_EQ(page.GetShapes(1), snapShape);
  EXPECT_EQ(page.GetShapes(2), groupShape);
  EXPECT_EQ(groupShape->GetShapes(0)->ClassName(), "TdtpBitmapShape");
  EXPECT_EQ(page.GetShapes(3), brokenShape);
  EXPECT_EQ(doc.GetPages(1)->GetShapes(0)->ClassName(), "TdtpCropBitmap");

  doc.Undo();  // the caller's one group
  EXPECT_EQ(test::DocumentXml(doc), xml);
}

}  // namespace
}  // namespace orv
