/*
 * Covers the choice of a picture format: by extension, by the bytes themselves and, when saving,
 * by name or transparency. Gradient makes a picture that the same arguments rebuild for
 * comparison, Encoded turns it into the bytes of a given format, and the tests pass these through
 * TdtpImageFiler or LoadRasterFromStream. The table of registered formats is common to the tests,
 * so the one that registers again has to leave the values the others expect. Where it matters
 * which check failed, ErrorOf compares the message.
 */
#include "engine/io/raster_formats.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include "platform/imaging/image_codec.h"
#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Channels wrap at 256: at x = 40 red is 280 - 256 = 24. Alpha is the same for the whole picture,
// which lets a test choose between opaque and transparent input.
std::unique_ptr<TBitmap32> Gradient(int w, int h, uint8_t alpha = 255) {
  auto b = std::make_unique<TBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Color32(uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y), alpha));
  return b;
}

std::vector<uint8_t> Encoded(const std::unique_ptr<TBitmap32>& b, TImageFormat format) { return EncodeImage(*b, format); }

using test::ErrorOf;
using test::ReadFile;
using test::WriteFile;

TEST(RasterFormats, ClassByExtension) {
  // Case does not matter, and in "/a/b.c/x.Dib" the dot of the folder must not be taken for the
  // start of the extension.
  struct Case { const char* name; TRasterClass cls; } cases[] = {
      {"photo.PNG", &TdtpAllFormat::Class},  // the listed " .PNG;" still matches
      {"mask.msk", &TdtpAllFormat::Class},
      {"/a/b.c/x.Dib", &TdtpAllFormat::Class},
      {"x.hck", &TdtpHckFormat::Class},
      {"noextension", nullptr},
      {"picture.webp", nullptr},
      {"odd.e", nullptr},  // ".e;" is in no list although "e;" ends several entries
  };
  for (const auto& c : cases) EXPECT_EQ(FindRasterClass(c.name), c.cls) << c.name;
  EXPECT_EQ(GetRasterFlags(&TdtpAllFormat::Class), 3615);
  EXPECT_EQ(GetRasterFlags(&TdtpHckFormat::Class), 111);
  // The base class is not registered, and asking for its flags gives 0 instead of an error.
  EXPECT_EQ(GetRasterFlags(&TdtpRaster::Class), 0);
}

TEST(RasterFormats, MasksAndSaveFilterOfferOnlyWhatIsWritten) {
  EXPECT_EQ(ExtensionsToMask(".a;.b;"), "*.a;*.b");
  // The semicolon closes an entry, so a last one without it is dropped.
  EXPECT_EQ(ExtensionsToMask(".a;.b"), "*.a");
  EXPECT_EQ(ExtensionsToMask(""), "");

  const std::string filter = GetRasterSaveFilter();
  // ".msk" is missing here although the test above finds a class for it: the filter lists what can
  // be saved, a smaller set than what is recognised.
  const std::string allMask = "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.jif;*.bmp;*.dib;*.png;*.jp2;*.j2k;*.jpc;*.j2c";
  EXPECT_EQ(filter, "All images (" + allMask + ")|" + allMask + "|HCK Image (*.hck)|*.hck");
}

TEST(RasterFormats, RegisteringAgainOverwritesInPlace) {
  const auto before = RasterFormats();
  ASSERT_EQ(before.size(), 2u);
  // Same title and flags as before, with the extension in capitals. The table stores it in lower
  // case and the entry keeps its place, so the order in the save filter does not change either.
  RegisterRasterFormat(&TdtpHckFormat::Class, "HCK Image", ".HCK;", 111);
  const auto after = RasterFormats();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].ClassName, "TdtpAllFormat");
  EXPECT_EQ(after[1].ClassName, "THckImage");
  EXPECT_EQ(after[1].Extensions, ".hck;");
}

TEST(ImageFiler, ContentDecidesWhenTheNameSaysWrongOrNothing) {
  test::TempDir dir;
  const auto source = Gradient(24, 16);
  const auto jpeg = Encoded(source, ifJpeg);
  const auto png = Encoded(source, ifPng);
  WriteFile(dir.File("a.hck"), jpeg);   // ".hck" header test fails, then the content search
  WriteFile(dir.File("b.xyz"), png);    // listed nowhere: the content search
  WriteFile(dir.File("c"), png);        // no extension
  for (const char* name : {"a.hck", "b.xyz", "c"}) {
    TdtpImageFiler filer;
    filer.SetFileName(dir.File(name));
    TBitmap32 bitmap;
    ASSERT_NO_THROW(filer.LoadBitmap(&bitmap)) << name;
    EXPECT_EQ(bitmap.Width(), 24) << name;
    EXPECT_EQ(bitmap.Height(), 16) << name;
    // Raster() tells which class did the reading: for "a.hck" it has to be the general one, not
    // the one its extension names.
    EXPECT_EQ(filer.Raster()->ClassType(), &TdtpAllFormat::Class) << name;
    EXPECT_EQ(filer.PageCount(), 1);
  }

  // The same bytes as a stream: the filer has no file to search by content.
  TMemoryStream stream(png);
  TBitmap32 bitmap;
  EXPECT_EQ(ErrorOf([&] { LoadRasterFromStream(&stream, ".xyz", &bitmap, {0, 0}, 0, 0, 0, 0); }),
            "Unknown raster format \".xyz\"");
  // A real JPEG under the wrong extension: from a file this loads, from a stream it is an error.
  TMemoryStream jpegAsHck(jpeg);
  EXPECT_EQ(ErrorOf([&] { LoadRasterFromStream(&jpegAsHck, ".hck", &bitmap, {0, 0}, 0, 0, 0, 0); }),
            "Unknown raster format \".hck\"");

  // A file no format reads, with a name no format lists.
  WriteFile(dir.File("d.xyz"), std::vector<uint8_t>(64, 0x5A));
  TdtpImageFiler filer;
  filer.SetFileName(dir.File("d.xyz"));
  EXPECT_EQ(ErrorOf([&] { filer.LoadBitmap(&bitmap); }), "Unknown raster format \".xyz\"");
  // The file is still unreadable, yet the message is about the bitmap, so the bitmap is checked
  // before any format is looked for.
  EXPECT_EQ(ErrorOf([&] { filer.LoadBitmap(nullptr); }), "Input bitmap not assigned");
}

TEST(ImageFiler, LoadIntoBitmapThatHeldAPicture) {
  TMemoryStream stream(Encoded(Gradient(8, 6), ifPng));
  TBitmap32 bitmap(30, 30);
  LoadRasterFromStream(&stream, ".png", &bitmap, {0, 0}, 0, 0, 0, 0);
  EXPECT_EQ(bitmap.Width(), 8);
  EXPECT_EQ(bitmap.Height(), 6);
  EXPECT_EQ(bitmap.Pixel(3, 2), Gradient(8, 6)->Pixel(3, 2));
  // Pages count from 0, so index 1 is already past the end of a single-page PNG.
  EXPECT_EQ(ErrorOf([&] { LoadRasterFromStream(&stream, ".png", &bitmap, {0, 0}, 1, 0, 0, 0); }),
            "Requested non-existing page");
}

TEST(ImageFiler, HckLimitsComeFromMaxSizeOnlyWhenGiven) {
  TMemoryStream hck;
  const auto big = Gradient(200, 100);
  THckImage().SaveToStream(&hck, big.get());
  struct Case { TPoint maxSize; int w, h; } cases[] = {
      {{0, 0}, 200, 100},    // the filer's 4000 x 4000
      {{100, 50}, 100, 50},
      {{-100, -50}, 200, 100},
  };
  for (const auto& c : cases) {
    TBitmap32 bitmap;
    // The previous load moved the position, so each round has to start again from the beginning.
    hck.SetPosition(0);
    LoadRasterFromStream(&hck, ".hck", &bitmap, c.maxSize, 0, 0, 0, 0);
    EXPECT_EQ(bitmap.Width(), c.w) << c.maxSize.X;
    EXPECT_EQ(bitmap.Height(), c.h) << c.maxSize.X;
  }
}

TEST(ImageFiler, SavedFileHoldsTheFormatItsNameSays) {
  test::TempDir dir;
  const auto opaqueBitmap = Gradient(20, 10);
  const TBitmap32* opaque = opaqueBitmap.get();
  struct Case { const char* name; TImageFormat format; } cases[] = {
      {"out.bmp", ifBmp}, {"out.png", ifPng}, {"out.JPG", ifJpeg}, {"out.tif", ifTiff},
      {"out.gif", ifGif}, {"out.jp2", ifJp2},
  };
  for (const auto& c : cases) {
    SaveBitmapToFile(dir.File(c.name), opaque);
    const auto bytes = ReadFile(dir.File(c.name));
    // Looks at the bytes on disk, not the name, so a file written in the wrong format under the
    // right extension is caught.
    EXPECT_EQ(SniffImageFormat(bytes.data(), bytes.size()).Format, c.format) << c.name;
    TBitmap32 back;
    TdtpImageFiler filer;
    filer.SetFileName(dir.File(c.name));
    filer.LoadBitmap(&back);
    // Just the width is compared, because JPEG is lossy and would not return the exact pixels.
    EXPECT_EQ(back.Width(), 20) << c.name;
  }

  SaveBitmapToFile(dir.File("out.hck"), opaque);
  TBitmap32 back;
  TdtpImageFiler filer;
  filer.SetFileName(dir.File("out.hck"));
  filer.LoadBitmap(&back);
  EXPECT_EQ(filer.Raster()->ClassType(), &TdtpHckFormat::Class);
  EXPECT_EQ(back.Pixel(7, 3), opaque->Pixel(7, 3));

  EXPECT_EQ(ErrorOf([&] { SaveBitmapToFile(dir.File("out.pcx"), opaque); }), "Cannot save format \".pcx\"");
  EXPECT_EQ(ErrorOf([&] { SaveBitmapToFile(dir.File("out.xyz"), opaque); }), "Cannot save format \".xyz\"");
  EXPECT_EQ(ErrorOf([&] { SaveBitmapToFile(dir.File("out.png"), nullptr); }), "Input bitmap not assigned");
  // The refusal must come before the file is created, or a failed save would leave an empty one
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.pcx")));
}

TEST(ImageFiler, StreamSaveThroughAllImagesIsPngWithAlphaElseJpeg) {
  // In a stream save the ".jpg" extension does not decide: alpha 254, one step below opaque, is
  // enough for PNG.
  struct Case { uint8_t alpha; TImageFormat format; } cases[] = {{255, ifJpeg}, {254, ifPng}, {0, ifPng}};
  for (const auto& c : cases) {
    const auto bitmap = Gradient(9, 9, c.alpha);
    TMemoryStream out;
    TdtpImageFiler filer;
    filer.SetFormatExt(".jpg");
    filer.SetStream(&out);
    filer.SaveBitmap(bitmap.get());
    EXPECT_EQ(filer.ByteCount(), out.Size());
    EXPECT_EQ(SniffImageFormat(out.Memory(), size_t(out.Size())).Format, c.format) << int(c.alpha);
  }
}

// PNG stores its numbers with the high byte first, whatever the machine's own order.
uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Overwrites four bytes in place, so at + 4 must not pass the end: 65536 becomes 00 01 00 00.
void PutBigEndian(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

TEST(ImageFiler, HugePngHeaderIsRefusedBeforeAnyPixelMemory) {
  // A valid small PNG whose IHDR claims 65,536 x 65,536 (CRC made to match).
  std::vector<uint8_t> png = Encoded(Gradient(4, 4), ifPng);
  // The 8-byte signature and the 4-byte chunk length put the chunk type at 12, the width at 16,
  // the height at 20 and the CRC at 29.
  ASSERT_EQ(BigEndian(&png[12]), 0x49484452u);  // "IHDR"
  PutBigEndian(png, 16, 65536);
  PutBigEndian(png, 20, 65536);
  // Has to follow both size changes. The CRC covers the type and 13 data bytes, 17 in all; with a
  // wrong one the file could be refused for its checksum instead of its size.
  PutBigEndian(png, 29, uint32_t(crc32(0, &png[12], 17)));

  rusage before{};
  // Taken after the small PNG was encoded, so that work does not count towards the growth.
  getrusage(RUSAGE_SELF, &before);
  TMemoryStream stream(png);
  TBitmap32 bitmap;
  EXPECT_THROW(LoadRasterFromStream(&stream, ".png", &bitmap, {0, 0}, 0, 0, 0, 0), Exception);
  stream.SetPosition(0);
  EXPECT_THROW(LoadRasterFromStream(&stream, ".png", &bitmap, {0, 0}, 0, 210, 297, 300), Exception);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_TRUE(bitmap.Empty());
  // 16 GiB of pixels were never touched: the peak grew by far less than one row band.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // KiB
}

}  // namespace
}  // namespace orv
