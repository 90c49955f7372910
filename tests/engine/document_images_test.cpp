// Dropping image files on a page by kind: where each kind goes and how large, which
// drops replace only a picture, and that a file without a picture changes nothing.
// The document makes its crop bitmaps by class name; here a small stand-in of the
// photo shape is registered under that name, with the same load behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/document.h"
#include "engine/image_shape.h"
#include "engine/page.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/shape_registry.h"
#include "platform/imaging/image_codec.h"
#include "platform/xml/xml.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_host.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::TempDir;

// The crop bitmap as far as the document sees it: a picture, a crop rectangle, and the
// load event that fits the crop (or, adapting, the shape) to a new picture.
class FakeCropBitmap : public TdtpShape, public IImageShape {
public:
  FakeCropBitmap() {
    SetDocBounds(0, 0, 120, 80);  // the placeholder's size until a picture arrives
    FImage.OnLoaded = [this](TdtpResource*) { ImageLoaded(); };
    SetAlwaysCache(true);
  }
  std::string ClassName() const override { return CropBitmapClassName; }
  void SetDocument(TdtpDocument* document) override {
    TdtpShape::SetDocument(document);
    FImage.SetDocument(document);
  }
  void WriteShapeXml(TXmlNode node) override {
    TdtpShape::WriteShapeXml(node);
    FImage.WriteResourceXml(node.NodeNew("Image"));
    node.WriteInteger("CropRectLeft", FCrop.Left);
    node.WriteInteger("CropRectTop", FCrop.Top);
    node.WriteInteger("CropRectRight", FCrop.Right);
    node.WriteInteger("CropRectBottom", FCrop.Bottom);
    node.WriteBool("AdaptAspectToImage", FAdapt);
  }

  bool LoadImageFile(const std::string& fileName, float widthMM, float heightMM, float dpi) override {
    TdtpBitmapResource scratch;
    scratch.SetStorage(FImage.Storage());
    scratch.LoadFromFile(fileName, widthMM, heightMM, dpi);
    try {
      if (!scratch.Bitmap()) return false;
    } catch (const Exception&) {
      return false;
    }
    FImage.LoadFromFile(fileName, widthMM, heightMM, dpi);
    return true;
  }
  std::string LoadError() const override { return {}; }
  bool HasNoImage() override { return ImageWidth() == 0; }
  int32_t ImageWidth() override {
    TdtpBitmapAccess b = FImage.Bitmap();
    return b ? b->Width() : 0;
  }
  int32_t ImageHeight() override {
    TdtpBitmapAccess b = FImage.Bitmap();
    return b ? b->Height() : 0;
  }
  TRect CropRect() const override { return FCrop; }
  void SetCropRect(const TRect& rect) override { FCrop = rect; }
  TRect FitCropRect() override {
    const float w = static_cast<float>(ImageWidth()), h = static_cast<float>(ImageHeight());
    if (w == 0 || h == 0) return {};
    float k = 1;
    if (DocWidth() != 0 && DocHeight() != 0) k = std::min(w / DocWidth(), h / DocHeight());
    const int32_t cw = static_cast<int32_t>(std::nearbyint(k * DocWidth()));
    const int32_t ch = static_cast<int32_t>(std::nearbyint(k * DocHeight()));
    const int32_t l = static_cast<int32_t>(std::floor((w - cw) / 2)), t = static_cast<int32_t>(std::floor((h - ch) / 2));
    return {l, t, l + cw, t + ch};
  }
  void SetSecondRect(const TRect& rect) override { SecondRect = rect; }
  bool AdaptAspectToImage() const override { return FAdapt; }
  void SetAdaptAspectToImage(bool value) override { FAdapt = value; }
  TdtpBitmapResource& ImageResource() override { return FImage; }

  TRect SecondRect{0, 0, 0, 0};

private:
  void ImageLoaded() {
    const int32_t w = ImageWidth(), h = ImageHeight();
    if (w == 0 || h == 0) return;
    FCrop = {0, 0, w, h};
    if (FAdapt) {
      const float a = float(w) * float(h), s = DocWidth() * DocHeight();
      if (s == 0) return;
      const float c = std::sqrt(a / s), nw = w / c, nh = h / c;
      SetDocBounds(DocLeft() + (DocWidth() - nw) / 2, DocTop() + (DocHeight() - nh) / 2, nw, nh);
    } else {
      FCrop = FitCropRect();
    }
    if (PreserveAspect()) LockAspectRatio();
  }

  TdtpBitmapResource FImage;
  TRect FCrop{0, 0, 0, 0};
  bool FAdapt = false;
};

struct DroppingImages : ::testing::Test {
  static void SetUpTestSuite() {
    RegisterShapeClass(CropBitmapClassName, [] { return std::make_unique<FakeCropBitmap>(); });
  }

  TdtpDocument doc;
  FakeControlHost host{doc, 800, 1000};
  TempDir dir;

  void SetUp() override {
    doc.SetScreenDpm(2);
    doc.SetRenderDPI(150);
    doc.AdjustScrollRange();
  }
  TdtpPage& Page() { return *doc.CurrentPage(); }
  std::string Picture(const std::string& name, int32_t w, int32_t h) {
    TBitmap32 b;
    test::MakeFlatPicture(b, w, h, 4);
    EncodeImageFile(b, ifPng, dir.File(name));
    return dir.File(name);
  }
  // The screen point over a point of the page, in page millimetres.
  TPoint Screen(float x, float y) {
    const TFloatPoint c = Page().LocalToScreen({x, y});
    return doc.ClientToScreen(RoundPoint(c));
  }
  bool Drop(const std::string& file, const std::string& kind, float x = 100, float y = 150, bool replace = false,
            int divisor = 1) {
    return doc.InsertImageOfKind(file, Screen(x, y), kind, replace, divisor);
  }
  FakeCropBitmap& At(int index) { return dynamic_cast<FakeCropBitmap&>(*Page().GetShapes(index)); }
};

void ExpectRect(const TdtpShape& s, TFloatRect r, float tolerance = 0.01f) {
  EXPECT_NEAR(s.DocLeft(), r.Left, tolerance);
  EXPECT_NEAR(s.DocTop(), r.Top, tolerance);
  EXPECT_NEAR(s.DocRight(), r.Right, tolerance);
  EXPECT_NEAR(s.DocBottom(), r.Bottom, tolerance);
}

TEST_F(DroppingImages, TheFirstPhotoTakesItsSizeAtTheRenderResolutionInTheCorner) {
  const std::string photo = Picture("photo.png", 1000, 800);
  struct Case { int divisor; TFloatRect rect; } cases[] = {
    {1, {0, 0, 169.33f, 135.47f}},  // 1000 / 150 x 25.4 by 800 / 150 x 25.4
    {2, {0, 0, 210, 297}},          // at 75 dpi it would be 338.67 mm wide: the whole page
    {9, {0, 0, 169.33f, 135.47f}},  // no such divisor: as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.divisor);
    doc.ClearContents();
    ASSERT_TRUE(Drop(photo, "Photo", 120, 200, false, c.divisor));
    ASSERT_EQ(Page().GetShapeCount(), 1);
    FakeCropBitmap& s = At(0);
    EXPECT_EQ(s.Tag(), 1450);
    EXPECT_EQ(s.Name(), "Photo");
    EXPECT_FALSE(s.AdaptAspectToImage());
    EXPECT_TRUE(s.PreserveAspect());
    EXPECT_EQ(s.SecondRect, (TRect{-1, -1, -1, -1}));
    ExpectRect(s, c.rect);
    EXPECT_EQ(s.CropRect(), s.FitCropRect());
  }
}

TEST_F(DroppingImages, AFrameLiesLockedOnTopAndASecondOneTakesItsPlace) {
  const std::string photo = Picture("photo.png", 1000, 800), frame = Picture("frame.png", 210, 297);
  ASSERT_TRUE(Drop(photo, "Photo"));
  ASSERT_TRUE(Drop(frame, "Frame"));
  TdtpShape* first = &At(1);
  ASSERT_TRUE(Drop(Picture("frame2.png", 300, 400), "Frame"));  // no replace: a new frame
  ASSERT_EQ(Page().GetShapeCount(), 2);
  FakeCropBitmap& f = At(1);
  EXPECT_NE(&f, first);
  EXPECT_EQ(f.Name(), "Frame");
  ExpectRect(f, {0, 0, 210, 297});
  EXPECT_TRUE(f.AllowSelect());
  EXPECT_FALSE(f.AllowMove || f.AllowResize || f.AllowRotate);
  EXPECT_EQ(f.ImageWidth(), 300);
  EXPECT_EQ(f.CropRect(), (TRect{8, 0, 291, 400}));  // the page's proportions, not the placeholder's

  // A second photo goes below the frame (the page now has a photo: sized from pixels).
  ASSERT_TRUE(Drop(photo, "Photo"));
  ASSERT_EQ(Page().GetShapeCount(), 3);
  EXPECT_EQ(At(2).Name(), "Frame");
  EXPECT_EQ(At(1).Name(), "Photo");
}

// A drop with replace onto a picture of the same kind changes only the picture (and the
// crop fitted to it); the shape, its place and its rectangle stay.
TEST_F(DroppingImages, ReplacingOnAPictureOfTheSameKindChangesOnlyThePicture) {
  const std::string other = Picture("tall.png", 300, 600);
  ASSERT_TRUE(Drop(Picture("photo.png", 1000, 800), "Photo"));
  auto expectReplaced = [&](int index, const std::string& kind) {
    SCOPED_TRACE(kind);
    FakeCropBitmap& s = At(index);
    const TFloatRect before = s.GetDocRect();
    const int count = Page().GetShapeCount();
    ASSERT_TRUE(Drop(other, kind, 20, 20, true));
    ASSERT_EQ(Page().GetShapeCount(), count);
    EXPECT_EQ(&At(index), &s);
    EXPECT_EQ(s.ImageWidth(), 300);
    ExpectRect(s, before);
    EXPECT_EQ(s.CropRect(), s.FitCropRect());
  };
  expectReplaced(0, "Photo");
  ASSERT_TRUE(Drop(Picture("frame.png", 210, 297), "Frame"));
  expectReplaced(1, "Frame");
}

TEST_F(DroppingImages, ABackgroundGoesLockedBelowEverythingAndRendersThroughItsCache) {
  ASSERT_TRUE(Drop(Picture("photo.png", 1000, 800), "Photo"));
  ASSERT_TRUE(Drop(Picture("paper.png", 600, 300), "BackGr", 150, 250));
  ASSERT_EQ(Page().GetShapeCount(), 2);
  FakeCropBitmap& bg = At(0);
  EXPECT_EQ(bg.Name(), "BackGr");
  EXPECT_EQ(bg.Tag(), 1450);
  ExpectRect(bg, {0, 0, 210, 297});
  EXPECT_FALSE(bg.AllowMove || bg.AllowResize || bg.AllowRotate);
  EXPECT_TRUE(bg.AlwaysCache());
  EXPECT_FALSE(bg.AdaptAspectToImage());
  EXPECT_EQ(bg.CropRect(), bg.FitCropRect());

  // Dropped with replace on the photo, a background replaces the existing one's picture.
  ASSERT_TRUE(Drop(Picture("paper2.png", 200, 100), "BackGr", 20, 20, true));
  ASSERT_EQ(Page().GetShapeCount(), 2);
  EXPECT_EQ(&At(0), &bg);
  EXPECT_EQ(bg.ImageWidth(), 200);
  ExpectRect(bg, {0, 0, 210, 297});
}

// The clipart's share of the page is 16 x (25.4 / RenderDPI)^2, whatever its pixels; off
// the page's left edge it goes to an eighth of the page.
TEST_F(DroppingImages, AClipartCoversAShareOfThePageSetByTheRenderResolution) {
  struct Case { int32_t w, h; float dpi; float x; } cases[] = {
    {400, 300, 150, 30}, {90, 160, 150, 30}, {400, 300, 300, 30}, {50, 50, 150, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.dpi);
    doc.ClearContents();
    doc.SetRenderDPI(c.dpi);
    ASSERT_TRUE(Drop(Picture("clip.png", c.w, c.h), "Clipart", c.x, 40));
    FakeCropBitmap& s = At(Page().GetShapeCount() - 1);
    EXPECT_TRUE(s.AdaptAspectToImage());
    const float share = s.DocWidth() * s.DocHeight() / (210.f * 297.f);
    EXPECT_NEAR(share, 16 * std::pow(25.4f / c.dpi, 2), 1e-3);
    EXPECT_NEAR(s.DocWidth() / s.DocHeight(), float(c.w) / float(c.h), 1e-3);
    if (c.x < 0) {
      EXPECT_NEAR(s.DocLeft(), 210.f / 8, 0.01);
      EXPECT_NEAR(s.DocTop(), 297.f / 8, 0.01);
    } else {
      EXPECT_NEAR(s.DocLeft(), c.x, 0.5);
    }
  }
}

// AdaptAspectToImage: a new picture changes the shape's proportions for every photo
// after the first, every clipart, and photos on a page with a background; frames and
// backgrounds always take the page.
TEST_F(DroppingImages, WhichDropsAdaptTheShapeToThePicture) {
  struct Case { const char* onPage; const char* kind; bool adapt; } cases[] = {
    {"", "Photo", false},       {"Photo", "Photo", true}, {"BackGr", "Photo", true},
    {"", "Clipart", true},      {"Frame", "Clipart", true}, {"Photo", "Frame", false},
    {"Photo", "BackGr", false}, {"Photo", "Poster", true}, {"BackGr", "Poster", false},
    {"Frame", "Photo", false},
  };
  const std::string picture = Picture("p.png", 160, 120);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.onPage << " then " << c.kind);
    doc.ClearContents();
    if (*c.onPage) {
      ASSERT_TRUE(Drop(picture, c.onPage));
    }
    ASSERT_TRUE(Drop(picture, c.kind));
    FakeCropBitmap* made = nullptr;
    for (int i = 0; i < Page().GetShapeCount(); ++i)
      if (At(i).Name() == c.kind && (c.kind != std::string(c.onPage) || i > 0)) made = &At(i);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->AdaptAspectToImage(), c.adapt);
  }
}

// A missing file or one that is no picture: no shape, no changed picture, no undo
// record, by every route.
TEST_F(DroppingImages, AFileWithoutAPictureLeavesThePageAsItWas) {
  test::WriteFile(dir.File("junk.png"), {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5});
  struct Case { const char* kind; bool replace; } cases[] = {
    {"Photo", false}, {"Clipart", false}, {"Frame", false}, {"BackGr", false},
    {"Photo", true},  {"Frame", true},    {"BackGr", true},
  };
  auto expectNothingChanges = [&] {
    const std::string before = test::DocumentXml(doc);
    const int undo = doc.UndoCount();
    for (const std::string& file : {dir.File("missing.png"), dir.File("junk.png")})
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << file << " " << c.kind << (c.replace ? " replacing" : ""));
        EXPECT_FALSE(Drop(file, c.kind, 20, 20, c.replace));
        EXPECT_EQ(test::DocumentXml(doc), before);
        EXPECT_EQ(doc.UndoCount(), undo);
      }
  };
  // Over a photo alone (replace reaches it), then under a frame with a background.
  ASSERT_TRUE(Drop(Picture("photo.png", 1000, 800), "Photo"));
  expectNothingChanges();
  ASSERT_TRUE(Drop(Picture("paper.png", 100, 140), "BackGr"));
  ASSERT_TRUE(Drop(Picture("frame.png", 100, 140), "Frame"));
  expectNothingChanges();
}

}  // namespace
}  // namespace orv
