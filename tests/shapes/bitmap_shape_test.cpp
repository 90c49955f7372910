#include "shapes/bitmap_shape.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/handles.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/photo_kit.h"
#include "tests/shapes/vector_shape_kit.h"

namespace orv {
namespace {

TFloatPoint Centre(const TdtpShape& s) { return {s.DocLeft() + s.DocWidth() / 2, s.DocTop() + s.DocHeight() / 2}; }

TEST(BitmapShape, TakesThePicturesSizeAt150Dpi) {
  TdtpBitmapShape shape;
  const auto picture = test::CornerPicture(1181, 886);
  shape.Resource().LoadFromBitmap(picture.get(), ".png");
  EXPECT_NEAR(shape.DocWidth(), 200.0, 0.05);  // 199.98
  EXPECT_NEAR(shape.DocHeight(), 150.0, 0.05);  // 150.03
  EXPECT_TRUE(shape.PreserveAspect());
}

TEST(BitmapShape, PaintStretchesTheWholePictureOverTheShape) {
  TdtpBitmapShape shape;
  const auto picture = test::CornerPicture(40, 40);
  shape.Resource().LoadFromBitmap(picture.get(), ".png");
  shape.SetDocBounds(0, 0, 20, 10);  // 40 x 20 px at 2 dpm: squeezed to half the height
  const auto out = test::RenderLocal(shape, 2, {0, 0, 20, 10});
  EXPECT_EQ(out->Pixel(2, 2), 0xFFFF0000u);    // the red corner, a quarter of each side
  EXPECT_NE(out->Pixel(12, 7), 0xFFFF0000u);
  EXPECT_NE(out->Pixel(39, 19), 0xFFFFFFFFu);  // covered to the far corner
}

TEST(SnapBitmap, TakesThePicturesProportionsAboutItsCentre) {
  struct Case { int32_t w, h; float width, height; } cases[] = {
    {3000, 2000, 120, 80},  // the placeholder's own proportions: unchanged
    {2000, 3000, 80, 120},  // the same area, upright
    {1000, 1000, 97.98f, 97.98f},
  };
  for (const auto& c : cases) {
    TdtpSnapBitmap snap;
    snap.SetDocBounds(10, 20, 120, 80);
    const TFloatPoint before = Centre(snap);
    const auto picture = test::CornerPicture(c.w, c.h);
    snap.Resource().LoadFromBitmap(picture.get(), ".png");
    EXPECT_NEAR(snap.DocWidth(), c.width, 0.01) << c.w << " x " << c.h;
    EXPECT_NEAR(snap.DocHeight(), c.height, 0.01) << c.w << " x " << c.h;
    EXPECT_NEAR(Centre(snap).X, before.X, 1e-3);
    EXPECT_NEAR(Centre(snap).Y, before.Y, 1e-3);
    EXPECT_FALSE(snap.GetShapes(0)->Visible());  // the placeholder goes with a picture
    EXPECT_FALSE(snap.GetShapes(1)->Visible());
  }
}

TEST(SnapBitmap, WithoutAPictureThePlaceholderShowsAndAClickOnItSelectsTheSnapBitmap) {
  RegisterShapeKinds();
  TdtpDocument doc;
  doc.SetScreenDpm(2);
  auto created = std::make_unique<TdtpSnapBitmap>();
  TdtpSnapBitmap* snap = created.get();
  doc.ShapeAdd(std::move(created));
  ASSERT_EQ(snap->GetShapeCount(), 2);
  auto* frame = dynamic_cast<TdtpRectangleShape*>(snap->GetShapes(0));
  auto* memo = dynamic_cast<TdtpPolygonMemo*>(snap->GetShapes(1));
  ASSERT_TRUE(frame && memo);
  EXPECT_EQ(snap->DocWidth(), 120);
  EXPECT_EQ(snap->DocHeight(), 80);
  EXPECT_EQ(memo->Text(), u"Place image here");
  EXPECT_EQ(memo->GetFontName(), "Tahoma");
  EXPECT_EQ(memo->GetDocRect(), (TFloatRect{2, 2, 118, 78}));
  EXPECT_TRUE(frame->BuiltIn && memo->BuiltIn);

  // A load that brings no picture shows the placeholder and keeps the size.
  snap->ShowPlaceholder(false);
  snap->Resource().LoadFromBitmap(nullptr, ".png");
  EXPECT_TRUE(frame->Visible() && memo->Visible());
  EXPECT_EQ(snap->GetDocRect(), (TFloatRect{0, 0, 120, 80}));

  TdtpShape* hit = nullptr;
  const TFloatPoint onText = snap->LocalToScreen({60, 40});
  ASSERT_TRUE(snap->FindShapeAt(RoundPoint(onText), hit));
  EXPECT_EQ(hit, snap);
}

TEST(ProjectiveBitmap, PointsFollowTheSizeAndReadWhatIsThere) {
  TdtpProjectiveBitmap shape;
  EXPECT_EQ(shape.GetPoints(3), (TFloatPoint{40, 30}));
  shape.SetPoints(4, {7, 7});  // no such point
  EXPECT_EQ(shape.GetPoints(4), (TFloatPoint{0, 0}));
  shape.ResizeTo(80, 15);
  EXPECT_EQ(shape.GetPoints(1), (TFloatPoint{80, 0}));
  EXPECT_EQ(shape.GetPoints(3), (TFloatPoint{80, 15}));

  TdtpProjectiveBitmap read;
  test::ReadShapeXmlText(read, "<Shape><DocWidth>40</DocWidth><DocHeight>30</DocHeight>"
                               "<Point><X>1</X><Y>2</Y></Point><Point><X>39</X></Point></Shape>");
  EXPECT_EQ(read.GetPoints(0), (TFloatPoint{1, 2}));
  EXPECT_EQ(read.GetPoints(1), (TFloatPoint{39, 0}));
  EXPECT_EQ(read.GetPoints(2), (TFloatPoint{0, 30}));  // the constructor's
  EXPECT_EQ(read.GetPoints(3), (TFloatPoint{40, 30}));

  read.UpdateHandles();
  const TdtpHandlePainter& painter = *read.HandlePainter();
  EXPECT_EQ(painter.GetHandles(0)->Kind, hkPoint);
  EXPECT_EQ(painter.GetHandles(4)->Kind, hkRotate);
  EXPECT_NEAR(painter.GetHandles(4)->Position.X, (39 + 40) / 2.0 + 1.2, 1e-4);  // 3 % of the width right
  EXPECT_EQ(painter.GetDragLines(1)->Kind, hkRight);
}

}  // namespace
}  // namespace orv
