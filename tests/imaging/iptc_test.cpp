#include "platform/imaging/iptc.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include "platform/imaging/image_codec.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace orv {

TEST(IptcKeywords, RoundTripOnAJpegKeepsThePicture) {
  test::TempDir dir;
  const std::string path = dir.File("photo.jpg");
  TBitmap32 picture;
  test::MakePicture(picture, 24, 16);
  EncodeImageFile(picture, ifJpeg, path);
  TBitmap32 before;
  DecodeImageFile(path, before);

  EXPECT_TRUE(ReadIptcKeywords(path).empty());
  const std::vector<std::string> keywords = {"holiday", "sea side", "Łódź 2026"};
  WriteIptcKeywords(path, keywords);
  EXPECT_EQ(ReadIptcKeywords(path), keywords);
  WriteIptcKeywords(path, {"one", "", "two"});  // replaces; empty ones are skipped
  EXPECT_EQ(ReadIptcKeywords(path), (std::vector<std::string>{"one", "two"}));

  TBitmap32 after;
  DecodeImageFile(path, after);
  EXPECT_TRUE(test::SamePixels(before, after));  // metadata only: the picture data is untouched

  WriteIptcKeywords(path, {});
  EXPECT_TRUE(ReadIptcKeywords(path).empty());
}

TEST(IptcKeywords, UnreadableFilesRaise) {
  test::TempDir dir;
  EXPECT_THROW(ReadIptcKeywords(dir.File("missing.jpg")), EImageError);
  TMemoryStream text;
  text.WriteBuffer("no picture here", 15);
  text.SaveToFile(dir.File("note.jpg"));
  EXPECT_THROW(ReadIptcKeywords(dir.File("note.jpg")), EImageError);
  EXPECT_THROW(WriteIptcKeywords(dir.File("note.jpg"), {"x"}), EImageError);
}

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  TMemoryStream s;
  s.LoadFromFile(path);
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  return {p, p + s.Size()};
}

// Adds what only exiv2 writes here: the Windows keywords (UTF-16LE with its NUL) and an
// EXIF thumbnail.
void AddExif(const std::string& path, const std::u16string& xpKeywords, bool thumbnail) {
  auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  if (!xpKeywords.empty()) {
    std::vector<Exiv2::byte> bytes;
    for (char16_t c : xpKeywords + u'\0') {
      bytes.push_back(Exiv2::byte(c & 0xFF));
      bytes.push_back(Exiv2::byte(c >> 8));
    }
    Exiv2::DataValue value(bytes.data(), long(bytes.size()), Exiv2::invalidByteOrder, Exiv2::unsignedByte);
    exif.add(Exiv2::ExifKey("Exif.Image.XPKeywords"), &value);
  }
  if (thumbnail) {
    TBitmap32 small;
    test::MakePicture(small, 16, 12);
    const std::vector<uint8_t> jpeg = EncodeImage(small, ifJpeg);
    Exiv2::ExifThumb(exif).setJpegThumbnail(jpeg.data(), long(jpeg.size()));
  }
  image->writeMetadata();
}

}  // namespace

TEST(IndexMetadata, KeywordsOfJpegTiffAndPsdByContent) {
  test::TempDir dir;
  TBitmap32 picture;
  test::MakePicture(picture, 24, 16);
  const std::string jpeg = dir.File("photo.jpg"), tiff = dir.File("scan.tif"), png = dir.File("fake.jpg");
  EncodeImageFile(picture, ifJpeg, jpeg);
  WriteIptcKeywords(jpeg, {"beach", "sea"});
  AddExif(jpeg, u"holiday", false);
  EncodeImageFile(picture, ifTiff, tiff);
  WriteIptcKeywords(tiff, {"\xC5\x81\xC3\xB3" "d\xC5\xBA"});
  EncodeImageFile(picture, ifPng, png);  // named .jpg, holds PNG

  struct Case { const char* label; std::vector<uint8_t> bytes; std::string keywords; } cases[] = {
      {"jpeg: IPTC then XPKeywords", ReadBytes(jpeg), "beachseaholiday"},
      {"tiff", ReadBytes(tiff), "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"png named .jpg", ReadBytes(png), ""},
      {"psd header, no body", {'8', 'B', 'P', 'S', 0, 1, 0, 0}, ""},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadIndexKeywords(c.bytes.data(), c.bytes.size()), c.keywords) << c.label;
    EXPECT_FALSE(HasExifThumbnail(c.bytes.data(), c.bytes.size())) << c.label;
  }
  // Cut anywhere, a file gives its keywords or none, never an error.
  const std::vector<uint8_t> whole = ReadBytes(jpeg);
  for (size_t cut = 0; cut < whole.size(); cut += 37) {
    const std::string text = ReadIndexKeywords(whole.data(), cut);
    EXPECT_TRUE(text.empty() || text.find("beach") == 0) << cut;
  }
}

TEST(IndexMetadata, ExifThumbnailAndInvalidText) {
  test::TempDir dir;
  TBitmap32 picture;
  test::MakePicture(picture, 24, 16);
  const std::string jpeg = dir.File("thumbed.jpg");
  EncodeImageFile(picture, ifJpeg, jpeg);
  AddExif(jpeg, u"", true);
  std::vector<uint8_t> bytes = ReadBytes(jpeg);
  EXPECT_TRUE(HasExifThumbnail(bytes.data(), bytes.size()));
  // A keyword of bytes that are not UTF-8 comes back as valid UTF-8.
  WriteIptcKeywords(jpeg, {"caf\xE9"});
  bytes = ReadBytes(jpeg);
  const TIndexMetadata meta = ReadIndexMetadata(bytes.data(), bytes.size());
  EXPECT_EQ(meta.Keywords, "caf\xEF\xBF\xBD");
  EXPECT_TRUE(meta.HasExifThumbnail);
}

}  // namespace orv
