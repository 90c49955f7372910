#include "app/io/browser_preview.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include "platform/imaging/image_codec.h"
#include "tests/support/temp_dir.h"

namespace orv {

namespace {

void SetOrientation(const std::string& path, uint16_t orientation) {
  auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  image->exifData()["Exif.Image.Orientation"] = orientation;
  image->writeMetadata();
}

// Red top half, blue bottom half: where the red lands tells the turn.
void TwoBands(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = y < h / 2 ? Color32(230, 20, 20) : Color32(20, 20, 230);
}

bool Reddish(TColor32 c) { return RedComponent(c) > 150 && BlueComponent(c) < 100; }

}  // namespace

TEST(BrowserPreview, FittedSizes) {
  struct Case { int32_t w, h, boxW, boxH; TPoint fitted; } cases[] = {
      {4000, 6000, 1600, 1000, {667, 1000}},  // the turned 24 MP photo in the preview
      {6000, 4000, 1600, 1000, {1500, 1000}},
      {800, 500, 1600, 1000, {800, 500}},     // never enlarged
      {3000, 10, 100, 100, {100, 1}},         // a side keeps at least one pixel
      {300, 200, 0, 0, {300, 200}},           // no box yet
  };
  for (const auto& c : cases) {
    const TPoint got = FittedSize(c.w, c.h, c.boxW, c.boxH);
    EXPECT_EQ(got.X, c.fitted.X) << c.w << "x" << c.h;
    EXPECT_EQ(got.Y, c.fitted.Y) << c.w << "x" << c.h;
  }
}

TEST(BrowserPreview, TurnedJpegIsDecodedSmallAndShownUpright) {
  test::TempDir dir;
  TBitmap32 picture;
  TwoBands(picture, 600, 400);
  const std::string jpeg = dir.File("turned.jpg");
  EncodeImageFile(picture, ifJpeg, jpeg);
  SetOrientation(jpeg, 6);

  TBitmap32 preview;
  const TPreviewInfo info = DecodeUprightPreviewFile(jpeg, 160, 100, preview);
  EXPECT_EQ(info.Orientation, 6);
  EXPECT_EQ(info.Info.Width, 600);
  // Upright 400 x 600 fits as 67 x 100; in the stored axes that is 100 x 67, which
  // the DCT reaches at 1/4 (150 x 100) and not at 1/8.
  EXPECT_EQ(info.Info.ScaleDenominator, 4);
  ASSERT_EQ(preview.Width(), 67);
  ASSERT_EQ(preview.Height(), 100);
  // A quarter turn clockwise: the stored top is now the right side.
  EXPECT_TRUE(Reddish(preview.ScanLine(50)[64]));
  EXPECT_FALSE(Reddish(preview.ScanLine(50)[2]));

  // Another format goes through the whole picture: a PNG fitted, as stored.
  const std::string png = dir.File("plain.png");
  EncodeImageFile(picture, ifPng, png);
  DecodeUprightPreviewFile(png, 160, 100, preview);
  EXPECT_EQ(preview.Width(), 150);
  EXPECT_EQ(preview.Height(), 100);
  EXPECT_TRUE(Reddish(preview.ScanLine(2)[75]));
}

TEST(BrowserPreview, UnreadablePicturesRaiseAndLeaveNothing) {
  test::TempDir dir;
  TBitmap32 preview(5, 5);
  EXPECT_THROW(DecodeUprightPreviewFile(dir.File("missing.jpg"), 100, 100, preview), EImageError);
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  EXPECT_THROW(DecodeUprightPreview(text.data(), text.size(), 100, 100, preview), EImageError);
  EXPECT_TRUE(preview.Empty());

  // Cut in its scan data, a JPEG raises rather than show half a picture.
  TBitmap32 picture;
  TwoBands(picture, 64, 64);
  const std::vector<uint8_t> whole = EncodeImage(picture, ifJpeg);
  EXPECT_THROW(DecodeUprightPreview(whole.data(), whole.size() / 2, 32, 32, preview), EImageError);
  EXPECT_TRUE(preview.Empty());
}

}  // namespace orv
