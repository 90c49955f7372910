// Image files dropped on a page with the program's own photo shape: the first photo's
// place and size, a frame over the page with its crop fitted to it, and a file that
// gives no picture leaving the page as it was, also when it replaces a photo's picture.
#include <gtest/gtest.h>

#include <string>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/photo_kit.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_host.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

struct DroppedPhotos : ::testing::Test {
  TdtpDocument doc;
  test::FakeControlHost host{doc, 800, 1000};
  test::TempDir dir;

  void SetUp() override {
    RegisterShapeKinds();
    doc.SetScreenDpm(2);
    doc.SetRenderDPI(150);
    doc.AdjustScrollRange();
  }
  std::string Picture(const std::string& name, int32_t w, int32_t h) {
    EncodeImageFile(*test::CornerPicture(w, h), ifPng, dir.File(name));
    return dir.File(name);
  }
  bool Drop(const std::string& file, const std::string& kind, bool replace = false) {
    const TFloatPoint at = doc.CurrentPage()->LocalToScreen({20, 20});
    return doc.InsertImageOfKind(file, doc.ClientToScreen(RoundPoint(at)), kind, replace, 1);
  }
  TdtpCropBitmap& At(int index) { return dynamic_cast<TdtpCropBitmap&>(*doc.CurrentPage()->GetShapes(index)); }
};

TEST_F(DroppedPhotos, PhotoAndFrameTakeTheirPlacesAndABadFileChangesNothing) {
  ASSERT_TRUE(Drop(Picture("photo.png", 1000, 800), "Photo"));
  TdtpCropBitmap& photo = At(0);
  EXPECT_EQ(photo.Tag(), 1450);
  EXPECT_NEAR(photo.DocWidth(), 169.33, 0.01);
  EXPECT_NEAR(photo.DocHeight(), 135.47, 0.01);
  EXPECT_EQ(photo.CropRect(), (TRect{0, 0, 1000, 800}));
  EXPECT_TRUE(photo.HasNoImage() == false);

  test::WriteFile(dir.File("junk.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
  const std::string before = test::DocumentXml(doc);
  for (const bool replace : {true, false}) {
    EXPECT_FALSE(Drop(dir.File("junk.png"), "Photo", replace));
    EXPECT_EQ(test::DocumentXml(doc), before) << replace;
  }

  ASSERT_TRUE(Drop(Picture("frame.png", 300, 400), "Frame"));
  TdtpCropBitmap& frame = At(1);
  EXPECT_EQ(frame.GetDocRect(), (TFloatRect{0, 0, 210, 297}));
  EXPECT_EQ(frame.CropRect(), (TRect{8, 0, 291, 400}));
  EXPECT_FALSE(frame.AllowMove || frame.AllowResize || frame.AllowRotate);
}

}  // namespace
}  // namespace orv
