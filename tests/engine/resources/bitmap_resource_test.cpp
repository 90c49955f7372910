/*
 * Checks how a bitmap resource moves between its encoded bytes and its decoded picture. Loading
 * stores bytes only; the first Bitmap() call decodes them, at a reduced size where the shown size
 * and dpi allow it, and returns an access object that counts as use of the resource. In the other
 * direction, LoadFromBitmap, SetBitmap and Changed encode the pixels back into the stream. Many
 * tests therefore load a second resource from the first one's bytes or XML, which proves that the
 * stored data and not just the picture in memory is right.
 */
#include "engine/resources/bitmap_resource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/document.h"
#include "engine/io/bitmap_io.h"
#include "engine/io/raster_formats.h"
#include "engine/io/xml_factory.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Two channels rise by 3 per column and per row, so a shifted or transposed picture shows up in a
// single pixel. The casts wrap beyond index 85: 86 * 3 = 258 becomes 2.
std::unique_ptr<TBitmap32> Picture(int w, int h, uint8_t alpha = 255) {
  auto b = std::make_unique<TBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Color32(uint8_t(x * 3), uint8_t(y * 3), 90, alpha));
  return b;
}

// Goes by the stored bytes, so a file extension that disagrees with them has no influence.
TImageFormat FormatOfBytes(TdtpResource& r) {
  const auto bytes = r.Stream().Bytes();
  return SniffImageFormat(bytes.data(), bytes.size()).Format;
}

bool IsHck(TdtpResource& r) {
  const auto bytes = r.Stream().Bytes();
  return bytes.size() >= 4 && bytes[0] == 'H' && bytes[1] == 'C' && bytes[2] == 'K' && bytes[3] == 0;
}

TEST(BitmapResource, DecodesOnFirstUseAtTheShownSize) {
  test::TempDir dir;
  const auto source = Picture(400, 300);
  EncodeImageFile(*source, ifJpeg, dir.File("photo.jpg"));
  // At 0 dpi there is no target size, and at 600 dpi 20 mm would need 472 px, more than the 400
  // there are; both decode in full, since decoding does not enlarge.
  struct Case { float dpi; bool reduced; } cases[] = {{150, true}, {0, false}, {600, false}};
  for (const auto& c : cases) {
    TdtpBitmapResource r;
    r.LoadFromFile(dir.File("photo.jpg"), 20, 15, c.dpi);  // 20 x 15 mm: 118 x 89 px at 150 dpi
    EXPECT_EQ(r.GetLoadState(), lsBytes);
    TdtpBitmapAccess bitmap = r.Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(r.GetLoadState(), lsDecoded);
    if (c.reduced) {
      // The exact reduced size is left open: it has to be smaller than the source yet still cover
      // the 118 x 89 px shown.
      EXPECT_LT(bitmap->Width(), 400);
      EXPECT_GE(bitmap->Width(), 118);
      EXPECT_GE(bitmap->Height(), 89);
    } else {
      EXPECT_EQ(bitmap->Width(), 400) << c.dpi;
      EXPECT_EQ(bitmap->Height(), 300) << c.dpi;
    }
  }
}

// The bytes of a photo live in the resource's blocks; decoding reads them from there
// (no gathered copy) and gives the picture a load from memory gives.
TEST(BitmapResource, PhotoFromItsBlocksIsThePhotoFromMemory) {
  auto source = std::make_unique<TBitmap32>(900, 700);
  uint32_t seed = 5;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 900; ++x) {
      // A fixed seed and wrapping 32-bit arithmetic give the same noise on each run. Noise
      // compresses badly, which makes the JPEG long enough to span more than two blocks. The sum
      // below stays within a byte: 899 / 4 + 7 = 231.
      seed = seed * 1664525u + 1013904223u;
      source->SetPixel(x, y, Color32(uint8_t(x / 4 + (seed >> 29)), uint8_t(y / 3), uint8_t(seed >> 24)));
    }
  TMemoryStream jpeg(EncodeImage(*source, ifJpeg, {.Quality = 95}));
  TdtpBitmapResource r;
  r.LoadFromStream(&jpeg, ".jpg", 0);
  ASSERT_GT(r.Stream().BlockCount(), 2);
  r.SetBitmapWidth(50);  // 50 x 40 mm at 300 dpi: 591 x 472 shown, 606 x 472 decoded
  r.SetBitmapHeight(40);
  r.SetBitmapDpi(300);
  TdtpBitmapAccess bitmap = r.Bitmap();
  ASSERT_TRUE(bitmap);
  jpeg.SetPosition(0);
  TBitmap32 direct;
  LoadBitmap32FromStream(direct, jpeg, 50, 40, 300);
  // The picture keeps its proportions and covers both sides. Height decides: 472 / 700 * 900 is
  // about 606.9, while fitting the width of 591 would leave only about 460 rows.
  EXPECT_EQ(bitmap->Width(), 606);
  EXPECT_EQ(bitmap->Height(), 472);
  // These must stop the test on a mismatch, because the memcmp takes its length from direct and
  // could run past a smaller bitmap.
  ASSERT_EQ(bitmap->Width(), direct.Width());
  ASSERT_EQ(bitmap->Height(), direct.Height());
  EXPECT_EQ(std::memcmp(bitmap->Bits(), direct.Bits(), size_t(direct.PixelCount()) * 4), 0);
}

TEST(BitmapResource, ChangedBitmapIsStoredByItsAlpha) {
  // The format of the ".hck" rows is not compared. JPEG has no alpha channel, so translucent
  // pixels override the ".jpg" name.
  struct Case { const char* ext; uint8_t alpha; TImageFormat format; bool hck; } cases[] = {
      {".jpg", 255, ifJpeg, false},  // all opaque: JPEG at quality 100
      {".jpg", 200, ifPng, false},   // translucent pixels: PNG
      {".png", 0, ifPng, false},
      {"", 255, ifUnknown, true},    // no name: ".hck"
      {".hck", 128, ifUnknown, true},
  };
  for (const auto& c : cases) {
    TdtpBitmapResource r;
    const auto picture = Picture(32, 24, c.alpha);
    r.LoadFromBitmap(picture.get(), c.ext);
    EXPECT_EQ(IsHck(r), c.hck) << c.ext << int(c.alpha);
    if (c.hck) {
      EXPECT_EQ(r.Filename(), ".hck");
    } else {
      EXPECT_EQ(FormatOfBytes(r), c.format) << c.ext << int(c.alpha);
    }
    // Bytes decode back to the picture.
    TdtpBitmapResource back;
    back.LoadFromStream(&r.Stream(), r.GetFileExt(), 0);
    TdtpBitmapAccess bitmap = back.Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 32);
    // JPEG is lossy, so only its size is compared. The other rows must match exactly, even the
    // colour beneath an alpha of 0.
    if (c.format != ifJpeg) {
      EXPECT_EQ(bitmap->Pixel(5, 7), picture->Pixel(5, 7));
    }
  }
}

TEST(BitmapResource, EditingThroughTheAccessAndChanged) {
  TdtpBitmapResource r;
  const auto picture = Picture(10, 10);
  r.SetBitmap(picture.get());  // an empty resource takes ".hck"
  EXPECT_EQ(r.Filename(), ".hck");
  EXPECT_TRUE(IsHck(r));
  {
    // The inner scope releases the access before Changed() is called.
    TdtpBitmapAccess bitmap = r.Bitmap();
    bitmap->SetPixel(2, 3, Color32(1, 2, 3, 4));
  }
  // Writing through the access alters the decoded pixels; Changed() brings the stored bytes into
  // line with them, which the second resource then reads.
  r.Changed();
  TdtpBitmapResource back;
  back.LoadFromStream(&r.Stream(), ".hck", 0);
  EXPECT_EQ(back.Bitmap()->Pixel(2, 3), Color32(1, 2, 3, 4));

  r.SetBitmap(nullptr);  // clears
  EXPECT_EQ(r.GetLoadState(), lsEmpty);
  EXPECT_TRUE(r.Filename().empty());

  const auto big = Picture(1000, 800);
  r.SetBitmap(big.get());
  // The memory size counts the stream plus the decoded pixels, here 1000 * 800 * 4 bytes, so the
  // picture is still held after SetBitmap.
  EXPECT_EQ(r.GetMemorySize() - r.Stream().Size(), 3200000);
}

TEST(BitmapResource, UnlistedExtensionIsConvertedToHckBytes) {
  test::TempDir dir;
  const auto picture = Picture(12, 6);
  // PNG bytes under an extension the resource does not list. The conversion takes place in memory,
  // so no scan.hck may appear beside the source.
  EncodeImageFile(*picture, ifPng, dir.File("scan.xyz"));
  TdtpBitmapResource r;
  r.LoadFromFile(dir.File("scan.xyz"), 0, 0, 0);
  EXPECT_EQ(r.GetFileExt(), ".hck");
  EXPECT_TRUE(IsHck(r));
  EXPECT_FALSE(std::filesystem::exists(dir.File("scan.hck")));
  EXPECT_EQ(r.Bitmap()->Pixel(11, 5), picture->Pixel(11, 5));
}

TEST(BitmapResource, BytesThatDoNotDecodeLeaveNoBitmap) {
  TdtpBitmapResource r;
  std::vector<uint8_t> junk = EncodeImage(*Picture(8, 8), ifPng);
  // The start of the file is intact, so loading succeeds and the damage comes to light only when
  // Bitmap() decodes.
  junk.resize(junk.size() / 2);  // cut
  TMemoryStream bytes(junk);
  r.LoadFromStream(&bytes, ".png", 0);
  EXPECT_THROW(r.Bitmap(), Exception);
  EXPECT_EQ(r.GetLoadState(), lsBytes);
  // A decode that throws must not leave a use counted, or the resource would seem busy for good.
  EXPECT_FALSE(r.InUse());
  // A whole picture replaces the damaged one.
  const auto picture = Picture(3, 3);
  r.SetBitmap(picture.get());
  EXPECT_EQ(r.Bitmap()->Width(), 3);
}

// Every paint and size query asks for the picture: bytes that do not decode are tried
// once, and again only once they are other bytes.
TEST(BitmapResource, AFailedDecodeIsRememberedUntilTheBytesChange) {
  std::vector<uint8_t> junk = EncodeImage(*Picture(8, 8), ifPng);
  junk.resize(junk.size() / 2);
  const std::vector<uint8_t> good = EncodeImage(*Picture(5, 4), ifPng);
  struct Case {
    const char* what;
    void (*change)(TdtpBitmapResource& r, const std::vector<uint8_t>& good);
    bool decodes;
  } cases[] = {
      {"unloaded to its bytes", [](TdtpBitmapResource& r, const std::vector<uint8_t>&) { r.Unload(); }, false},
      {"new bytes loaded",
       [](TdtpBitmapResource& r, const std::vector<uint8_t>& g) {
         TMemoryStream bytes(g);
         r.LoadFromStream(&bytes, ".png", 0);
       },
       true},
      {"bytes written over",
       [](TdtpBitmapResource& r, const std::vector<uint8_t>& g) {
         // No load call is involved here: the write goes straight to the resource's own stream, so
         // the remembered failure must be tied to the bytes themselves.
         r.Stream().SetPosition(0);
         r.Stream().WriteBuffer(g.data(), int64_t(g.size()));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TdtpBitmapResource r;
    TMemoryStream bytes(junk);
    r.LoadFromStream(&bytes, ".png", 0);
    // The counter is not reset for each case, so only the difference from this value is compared.
    const int64_t before = ResourceCounts().Decodes;
    std::string first;
    try {
      r.Bitmap();
    } catch (const Exception& e) {
      first = e.what();
    }
    ASSERT_FALSE(first.empty());
    for (int i = 0; i < 3; ++i) {
      try {
        r.Bitmap();
        ADD_FAILURE() << "decoded bytes that do not decode";
      } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), first);  // the same error each time, not a new one
      }
    }
    EXPECT_EQ(ResourceCounts().Decodes - before, 1);
    c.change(r, good);
    if (c.decodes) {
      // Declared inside this block so that the access is gone before InUse() is checked below.
      TdtpBitmapAccess bitmap;
      ASSERT_NO_THROW(bitmap = r.Bitmap());
      ASSERT_TRUE(bitmap);
      EXPECT_EQ(bitmap->Width(), 5);
    } else {
      EXPECT_THROW(r.Bitmap(), Exception);
    }
    // One attempt for the damaged bytes, plus one if they changed. After Unload() the bytes are
    // the same, so the remembered error is thrown again without a second decode.
    EXPECT_EQ(ResourceCounts().Decodes - before, c.decodes ? 2 : 1);
    EXPECT_FALSE(r.InUse());
  }
}

TEST(BitmapResource, EmbeddedPhotoSurvivesXmlAndUnloading) {
  TdtpDocument doc;
  TdtpBitmapResource r;
  r.SetDocument(&doc);
  // An alpha of 100 and lossless PNG let the pixel be compared exactly after the trip through
  // Base64 text.
  const auto picture = Picture(20, 20, 100);
  r.LoadFromBitmap(picture.get(), ".png");
  auto xml = CreateXmlDocument("Shape");
  r.WriteResourceXml(xml->Root());
  EXPECT_EQ(xml->Root().ReadString("ClassName"), "TdtpBitmapResource");
  EXPECT_EQ(xml->Root().NodeByName("Data").ReadString("Filter"), "Base64");

  TdtpBitmapResource back;
  back.SetDocument(&doc);
  back.ReadResourceXml(xml->Root());
  EXPECT_EQ(back.Bitmap()->Pixel(4, 4), picture->Pixel(4, 4));
  back.Unload();  // Embedded keeps its bytes
  EXPECT_EQ(back.GetLoadState(), lsBytes);
  // The decoded picture was dropped, so this call decodes the kept bytes anew.
  EXPECT_EQ(back.Bitmap()->Pixel(4, 4), picture->Pixel(4, 4));
}

}  // namespace
}  // namespace orv
