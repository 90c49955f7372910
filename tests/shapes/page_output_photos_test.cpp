// A page output decodes the photos of the page together before its first tile: the
// page must come out as when every photo was decoded one by one, with each photo
// decoded once, and a photo whose bytes are damaged left to the ordinary decode; photos
// drawn smaller than they decode are decoded at the output's scale instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// Four photos on a page drawn into 420 x 594 pixels, their cells 160 pixels wide: photos
// no larger than that are decoded together as they are ordinarily; larger ones are
// decoded for the output alone at the DCT scale the cell needs, so that their ordinary
// decode never runs, and the page comes out as near as a smaller source allows to the
// page drawn from ordinary decodes. After the output the pictures made for it are gone.
TEST(PageOutputPhotos, DecodedTogetherTheyDrawAsOneByOne) {
  RegisterShapeKinds();
  struct Case {
    const char* name;
    int32_t sizes[4][2];  // the last one damaged
    int64_t ordinaryDecodes;
    int maxMeanDifference;  // in hundredths of a level, over the photos' pixels
  } cases[] = {
      {"at their size", {{150, 110}, {100, 150}, {160, 107}, {0, 0}}, 3, 0},
      {"decoded smaller for the output", {{640, 480}, {301, 451}, {1300, 866}, {0, 0}}, 0, 150},
  };
  for (const Case& c : cases) {
    TdtpDocument doc;
    TdtpPage* page = doc.CurrentPage();
    std::vector<TdtpCropBitmap*> photos;
    for (int i = 0; i < 4; ++i) {
      std::vector<uint8_t> bytes;
      if (c.sizes[i][0]) {
        TBitmap32 picture;
        test::MakePhotoLike(picture, c.sizes[i][0], c.sizes[i][1], uint32_t(i));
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
      for (TdtpCropBitmap* p : photos) EXPECT_EQ(p->Resource().OutputPicture(), nullptr) << c.name;
      return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
    };
    int64_t decodes = 0, none = 0;
    const std::vector<TColor32> together = output(false, decodes);
    const size_t shown = size_t(std::count_if(together.begin(), together.end(), [&](TColor32 p) { return p != together[0]; }));
    ASSERT_GT(shown, size_t(3 * 150 * 90)) << c.name;  // the three photos show
    // Together, or at the output's scale; the damaged one's failure is remembered since its load.
    EXPECT_EQ(decodes, c.ordinaryDecodes) << c.name;
    const std::vector<TColor32> ordinary = output(true, none);
    EXPECT_EQ(none, 0) << c.name;
    int64_t difference = 0;
    for (size_t k = 0; k < ordinary.size(); ++k)
      for (int shift : {0, 8, 16}) difference += std::abs(int((ordinary[k] >> shift) & 255) - int((together[k] >> shift) & 255));
    EXPECT_LE(difference * 100 / int64_t(3 * shown), c.maxMeanDifference) << c.name;
  }
}

}  // namespace
}  // namespace orv
