#include "shapes/bitmap_shape.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/handles.h"
#include "platform/rtl/stream.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/photo_kit.h"
#include "tests/shapes/vector_shape_kit.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

TFloatPoint Centre(const TdtpShape& s) { return {s.DocLeft() + s.DocWidth() / 2, s.DocTop() + s.DocHeight() / 2}; }

// Pixels dark enough to be the placeholder's black text on its white sheet.
int Ink(const TBitmap32& b) {
  int n = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TColor32 c = b.Pixel(x, y);
      n += RedComponent(c) < 128 && GreenComponent(c) < 128 && BlueComponent(c) < 128;
    }
  return n;
}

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

// A transparent ground keeps nothing a plain blend paints on it: the cache of a turned
// or translucent photo, and the small picture a shape is drawn as. The picture is
// layered there, and shows as it does on the page.
TEST(BitmapShape, ShowsOnATransparentGroundAsOnThePage) {
  TdtpBitmapShape shape;
  const auto picture = test::CornerPicture(40, 40);
  shape.Resource().LoadFromBitmap(picture.get(), ".png");
  shape.SetDocBounds(0, 0, 20, 20);
  const auto icon = shape.RenderToBitmap(30, 30, 0, dtScreen);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->Pixel(3, 3), 0xFFFF0000u);  // the red corner, opaque
  EXPECT_EQ(AlphaComponent(icon->Pixel(29, 29)), 255u);
  const struct { const char* what; float angle; int alpha; } cases[] = {
      {"plain", 0, 255}, {"turned", 10, 255}, {"translucent", 0, 128}};
  for (const auto& c : cases) {
    shape.SetDocAngle(c.angle);
    shape.SetMasterAlpha(c.alpha);
    const auto page = test::RenderLocal(shape, 2, {0, 0, 20, 20});
    const TColor32 middle = page->Pixel(20, 20);
    EXPECT_NE(middle, 0xFFFFFFFFu) << c.what;  // not the page's white
    EXPECT_EQ(AlphaComponent(middle), 255u) << c.what;
  }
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

// The program words an empty photo through the placeholder's text: on a new snap
// bitmap and on a photo that came back from a saved document alike.
TEST(SnapBitmap, ThePlaceholderMemoWordsAnEmptyPhoto) {
  test::UseTestFonts();
  RegisterShapeKinds();
  TdtpDocument freshDoc;
  auto created = std::make_unique<TdtpSnapBitmap>();
  TdtpSnapBitmap* fresh = created.get();
  freshDoc.ShapeAdd(std::move(created));
  TMemoryStream saved;
  {
    TdtpDocument doc;
    doc.ShapeAdd(std::make_unique<TdtpCropBitmap>());
    doc.SaveToStream(saved);
  }
  TdtpDocument doc;
  saved.SetPosition(0);
  doc.LoadFromStream(saved);
  auto* loaded = dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(0));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->Resource().IsEmpty());

  for (TdtpSnapBitmap* shape : {fresh, static_cast<TdtpSnapBitmap*>(loaded)}) {
    const std::string what = shape->ClassName();
    TdtpTextBaseShape* memo = shape->GetPlaceholderMemo();
    ASSERT_NE(memo, nullptr) << what;
    EXPECT_EQ(memo, shape->GetShapes(1)) << what;
    EXPECT_EQ(memo->Text(), u"Place image here") << what;

    // What the program sets on loading shows in the shape's own pixels.
    const auto render = [shape] {
      return shape->RenderToBitmap(int32_t(shape->DocWidth() * 6), int32_t(shape->DocHeight() * 6), 0, dtScreen);
    };
    memo->SetFontSizePt(8);
    memo->SetFontName("Tahoma");
    memo->SetText(u"");
    EXPECT_EQ(Ink(*render()), 0) << what;
    memo->SetText(u"Bild hier einsetzen");
    const auto worded = render();
    EXPECT_GT(Ink(*worded), 200) << what;
    memo->SetText(u"Place image here");
    EXPECT_NE(Ink(*render()), Ink(*worded)) << what;
  }
}

TEST(SnapBitmap, WithoutItsPartsThereIsNoPlaceholderMemo) {
  TdtpSnapBitmap noText;
  noText.DeleteShape(1);
  EXPECT_EQ(noText.GetPlaceholderMemo(), nullptr);
  TdtpSnapBitmap bare;
  bare.DeleteShape(1);
  bare.DeleteShape(0);
  EXPECT_EQ(bare.GetPlaceholderMemo(), nullptr);
  // A text of the user's own in that place is no placeholder.
  TdtpSnapBitmap other;
  other.DeleteShape(1);
  other.AddShape(std::make_unique<TdtpPolygonMemo>());
  EXPECT_EQ(other.GetPlaceholderMemo(), nullptr);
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
