// Several picture resources decoded together on the row workers, each outside the
// document lock: the same pictures as the ordinary decode, only those not decoded yet,
// the largest first within the budget, kept in use until the caller lets them go, and
// no object handed to a resource whose bytes changed meanwhile; and the pictures of one
// output decoded at the scale its shapes draw them at.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/resources/bitmap_resource.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

std::vector<uint8_t> Jpeg(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 b;
  test::MakePhotoLike(b, w, h, seed);
  return EncodeImage(b, ifJpeg, {.Quality = 90});
}

std::vector<uint8_t> Png(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 b(w, h);
  test::FillRandomMixed(b, seed);
  return EncodeImage(b, ifPng);
}

// A resource holding bytes, shown at widthMM x heightMM at dpi (0: unreduced).
std::unique_ptr<TdtpBitmapResource> Resource(const std::vector<uint8_t>& bytes, const char* ext, float widthMM = 0,
                                             float heightMM = 0, float dpi = 0) {
  auto r = std::make_unique<TdtpBitmapResource>();
  TMemoryStream s(bytes);
  r->LoadFromStream(&s, ext, 0);
  r->SetBitmapWidth(widthMM);
  r->SetBitmapHeight(heightMM);
  r->SetBitmapDpi(dpi);
  return r;
}

TEST(DecodeTogether, GivesTheOrdinaryPicturesOfThoseNotDecodedYet) {
  const std::vector<uint8_t> photo = Jpeg(640, 480, 1), other = Jpeg(333, 517, 2), clear = Png(90, 70, 3);
  const std::vector<uint8_t> broken(photo.begin(), photo.begin() + 400);
  std::vector<std::unique_ptr<TdtpBitmapResource>> list;
  list.push_back(Resource(photo, ".jpg", 20, 15, 150));  // reduced on the way
  list.push_back(Resource(other, ".jpg"));
  list.push_back(Resource(clear, ".png"));
  list.push_back(Resource(broken, ".jpg"));
  list.push_back(Resource(photo, ".jpg"));
  list.push_back(std::make_unique<TdtpBitmapResource>());  // no bytes
  TdtpBitmapAccess already = list[4]->Bitmap();
  ASSERT_TRUE(already);
  const TBitmap32* before = already.get();

  std::vector<TdtpResource*> all;
  for (auto& r : list) all.push_back(r.get());
  all.push_back(list[1].get());  // listed twice, decoded once
  const int64_t decodes = ResourceCounts().Decodes;
  std::vector<TdtpResourceUse> uses = DecodeTogether(all, int64_t(1) << 30);
  EXPECT_EQ(ResourceCounts().Decodes - decodes, 3);
  EXPECT_EQ(uses.size(), 3u);
  for (int i : {0, 1, 2}) EXPECT_EQ(list[size_t(i)]->GetLoadState(), lsDecoded) << i;
  EXPECT_EQ(list[3]->GetLoadState(), lsBytes);
  EXPECT_EQ(list[4]->Bitmap().get(), before);
  EXPECT_EQ(list[5]->GetLoadState(), lsEmpty);

  // The ordinary decode of the same bytes, and its error for the broken ones.
  const std::unique_ptr<TdtpBitmapResource> twins[] = {Resource(photo, ".jpg", 20, 15, 150), Resource(other, ".jpg"),
                                                       Resource(clear, ".png")};
  for (int i : {0, 1, 2}) {
    TdtpBitmapAccess got = list[size_t(i)]->Bitmap(), want = twins[i]->Bitmap();
    ASSERT_TRUE(got && want);
    EXPECT_TRUE(test::SamePixels(*got, *want)) << i;
  }
  EXPECT_LT(list[0]->Bitmap()->Width(), 640);
  EXPECT_THROW(list[3]->Bitmap(), Exception);

  // In use until the uses go: the resource thread's unloading passes them by.
  list[1]->Unload();
  EXPECT_EQ(list[1]->GetLoadState(), lsDecoded);
  uses.clear();
  list[1]->Unload();
  EXPECT_EQ(list[1]->GetLoadState(), lsBytes);
}

TEST(DecodeTogether, TheLargestFirstWithinTheBudget) {
  const std::vector<uint8_t> small = Jpeg(100, 80, 4), middle = Jpeg(200, 160, 5), large = Jpeg(300, 240, 6);
  struct Case { int64_t budget; bool small, middle, large; } cases[] = {
      {int64_t(1) << 30, true, true, true},
      {(300 * 240 + 200 * 160) * 4, false, true, true},
      {(300 * 240 + 100 * 80) * 4, false, false, false},  // one alone decodes when it is drawn
      {0, false, false, false},
  };
  for (const Case& c : cases) {
    const auto s = Resource(small, ".jpg"), m = Resource(middle, ".jpg"), l = Resource(large, ".jpg");
    const std::vector<TdtpResourceUse> uses = DecodeTogether({s.get(), m.get(), l.get()}, c.budget);
    EXPECT_EQ(s->GetLoadState() == lsDecoded, c.small) << c.budget;
    EXPECT_EQ(m->GetLoadState() == lsDecoded, c.middle) << c.budget;
    EXPECT_EQ(l->GetLoadState() == lsDecoded, c.large) << c.budget;
  }
}

TEST(DecodeTogether, BytesChangedMeanwhileKeepTheirOwnDecode) {
  const auto r = Resource(Jpeg(120, 90, 7), ".jpg");
  TdtpResource::TDetachedDecode job;
  ASSERT_TRUE(r->BeginDetachedDecode(job));
  r->DecodeDetached(job);
  ASSERT_TRUE(job.Object);
  const std::vector<uint8_t> replacement = Jpeg(60, 45, 8);
  TMemoryStream s(replacement);
  r->LoadFromStream(&s, ".jpg", 0);
  EXPECT_FALSE(r->EndDetachedDecode(job));
  EXPECT_EQ(r->GetLoadState(), lsBytes);
  EXPECT_EQ(r->Bitmap()->Width(), 60);
  // Nothing to decode once there is an object.
  TdtpResource::TDetachedDecode again;
  EXPECT_FALSE(r->BeginDetachedDecode(again));
}

// Pictures for one output: each JPEG drawn smaller than its ordinary decode gets the DCT
// scale nearest above the largest scale its shapes need, standing for the ordinary
// decode's size (a reduced one too); none for a picture decoded already, drawn at its
// size or above, not a JPEG, or broken; none is decoded ordinarily, and they go with the
// holder. A picture whose bytes change meanwhile serves no more.
TEST(OutputPictures, EachAtTheDctScaleItsShapesNeed) {
  const std::vector<uint8_t> photo = Jpeg(640, 480, 1), clear = Png(90, 70, 3);
  const std::vector<uint8_t> broken(photo.begin(), photo.begin() + 400);
  std::vector<std::unique_ptr<TdtpBitmapResource>> list;
  list.push_back(Resource(photo, ".jpg"));                 // 640 x 480, needed at 0.3 and 0.2: 1/2
  list.push_back(Resource(photo, ".jpg", 254, 190, 50));   // ordinarily 500 x 375, at 0.2: 1/4 (160 x 120)
  list.push_back(Resource(photo, ".jpg"));                 // needed at 1: the ordinary decode
  list.push_back(Resource(photo, ".jpg"));                 // decoded already
  list.push_back(Resource(clear, ".png"));
  list.push_back(Resource(broken, ".jpg"));
  TdtpBitmapAccess already = list[3]->Bitmap();
  ASSERT_TRUE(already);
  const int64_t decodes = ResourceCounts().Decodes;
  {
    const TOutputPictures pictures({{list[0].get(), 0.3}, {list[0].get(), 0.2}, {list[1].get(), 0.2},
                                    {list[2].get(), 1.0}, {list[3].get(), 0.1}, {list[4].get(), 0.1},
                                    {list[5].get(), 0.1}},
                                   int64_t(1) << 30);
    struct Want {
      int32_t width, height, standsForWidth, standsForHeight;
    } want[] = {{320, 240, 640, 480}, {160, 120, 500, 375}};
    for (int i = 0; i < 2; ++i) {
      const TOutputPicture* p = list[size_t(i)]->OutputPicture();
      ASSERT_NE(p, nullptr) << i;
      EXPECT_EQ(p->Bitmap.Width(), want[i].width) << i;
      EXPECT_EQ(p->Bitmap.Height(), want[i].height) << i;
      EXPECT_EQ(p->Width, want[i].standsForWidth) << i;
      EXPECT_EQ(p->Height, want[i].standsForHeight) << i;
      EXPECT_TRUE(pictures.Holds(list[size_t(i)].get())) << i;
    }
    for (size_t i = 2; i < list.size(); ++i) EXPECT_EQ(list[i]->OutputPicture(), nullptr) << i;
    EXPECT_EQ(ResourceCounts().Decodes, decodes);
    // New bytes: the ordinary decode serves again.
    TMemoryStream other(Jpeg(200, 100, 4));
    list[0]->LoadFromStream(&other, ".jpg", 0);
    EXPECT_EQ(list[0]->OutputPicture(), nullptr);
  }
  EXPECT_EQ(list[1]->OutputPicture(), nullptr);
}

}  // namespace
}  // namespace orv
