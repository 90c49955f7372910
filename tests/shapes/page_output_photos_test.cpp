// A page output decodes the photos of the page together before its first tile: the
// page must come out as when every photo was decoded one by one, with each photo
// decoded once, and a photo whose bytes are damaged left to the ordinary decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "platform/ui/canvas.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

TEST(PageOutputPhotos, DecodedTogetherTheyDrawAsOneByOne) {
  RegisterShapeKinds();
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  std::vector<TdtpCropBitmap*> photos;
  const int32_t sizes[][2] = {{640, 480}, {301, 451}, {500, 333}, {0, 0}};  // the last one damaged
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> bytes;
    if (sizes[i][0]) {
      TBitmap32 picture;
      test::MakePhotoLike(picture, sizes[i][0], sizes[i][1], uint32_t(i));
      bytes = EncodeImage(picture, ifJpeg, {.Quality = 90});
    } else {
      bytes.assign(300, 0);
      bytes[0] = 0xFF, bytes[1] = 0xD8, bytes[2] = 0xFF;
    }
    auto crop = std::make_unique<TdtpCropBitmap>();
    crop->SetDocBounds(10.3f + 95 * float(i % 2), 12.7f + 130 * float(i / 2), 80, 60);
    TMemoryStream s(bytes);
    crop->Resource().LoadFromStream(&s, ".jpg", 0);
    photos.push_back(crop.get());
    page->AddShape(std::move(crop));
  }
  doc.ClearUndo();
  auto output = [&](bool oneByOne, int64_t& decodes) {
    for (TdtpCropBitmap* p : photos) p->Resource().SetLoadState(lsBytes);
    if (oneByOne)  // decoded as the page draws: nothing is left to decode together
      for (TdtpCropBitmap* p : photos) try {
          p->Resource().Bitmap();
        } catch (const Exception&) {
        }
    const int64_t before = ResourceCounts().Decodes;
    TBitmap32 b(420, 594);
    TCanvas canvas(b);
    page->DrawToCanvas(canvas, {0, 0, 420, 594}, 0, 0, false, false, true);
    decodes = ResourceCounts().Decodes - before;
    return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
  };
  int64_t decodes = 0, none = 0;
  const std::vector<TColor32> together = output(false, decodes);
  ASSERT_GT(std::count_if(together.begin(), together.end(), [&](TColor32 c) { return c != together[0]; }),
            3 * 150 * 110);  // the three photos show
  EXPECT_EQ(decodes, 3);  // together; the damaged one's failure is remembered since its load
  EXPECT_EQ(output(true, none), together);
  EXPECT_EQ(none, 0);
}

}  // namespace
}  // namespace orv
