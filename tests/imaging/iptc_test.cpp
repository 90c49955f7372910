/*
 * Checks that IPTC and EXIF metadata put into picture files reads back as expected, both by path
 * and from bytes in memory. A test usually encodes a generated picture into a temporary directory,
 * adds metadata with WriteIptcKeywords or with exiv2 directly, and compares what the readers
 * return. The picture has to be encoded first, since the metadata writers change an existing file,
 * and ReadBytes takes a snapshot, so it has to follow the last write. Truncated copies and files
 * that hold no picture cover the failing side.
 */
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
  // JPEG is lossy, so the reference is the decoded file and not the source picture, which could
  // differ even if the metadata write changed nothing.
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

  // An empty list clears the keywords, and the file then reads like one that never had them: an
  // empty result, no error.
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
  // writeMetadata rewrites the file from what the image object holds, so without this read the
  // IPTC keywords already there would be lost.
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  if (!xpKeywords.empty()) {
    std::vector<Exiv2::byte> bytes;
    // Low byte first: "holiday" is 7 units and a NUL, hence 16 bytes starting 68 00.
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
  // The literal is split because a hex escape takes every hex digit that follows, so \xB3d would
  // be read as one character.
  WriteIptcKeywords(tiff, {"\xC5\x81\xC3\xB3" "d\xC5\xBA"});
  EncodeImageFile(picture, ifPng, png);  // named .jpg, holds PNG

  struct Case { const char* label; std::vector<uint8_t> bytes; std::string keywords; } cases[] = {
      {"jpeg: IPTC then XPKeywords", ReadBytes(jpeg), "beachseaholiday"},
      {"tiff", ReadBytes(tiff), "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"png named .jpg", ReadBytes(png), ""},
      {"psd header, no body", {'8', 'B', 'P', 'S', 0, 1, 0, 0}, ""},
      {"nothing", {}, ""},
  };
  // The last row passes an empty vector, whose data() may be null, with size 0: that counts as no
  // metadata, not as an error.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadIndexKeywords(c.bytes.data(), c.bytes.size()), c.keywords) << c.label;
    // The JPEG row does hold EXIF data, its XPKeywords, so EXIF alone must not count as a
    // thumbnail.
    EXPECT_FALSE(HasExifThumbnail(c.bytes.data(), c.bytes.size())) << c.label;
  }
  // Cut anywhere, a file gives its keywords or none, never an error.
  const std::vector<uint8_t> whole = ReadBytes(jpeg);
  for (size_t cut = 0; cut < whole.size(); cut += 37) {
    const std::string text = ReadIndexKeywords(whole.data(), cut);
    // Text has to begin with the first IPTC keyword: a cut may drop later keywords but not leave
    // "holiday" without "beach".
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
  // E9 opens a three-byte UTF-8 sequence that never continues, so U+FFFD, the bytes EF BF BD,
  // takes its place.
  EXPECT_EQ(meta.Keywords, "caf\xEF\xBF\xBD");
  // Writing IPTC keywords must leave the EXIF thumbnail in the file.
  EXPECT_TRUE(meta.HasExifThumbnail);
}

namespace {

// A caption (2:120) ahead of two keywords, as another program may have written them,
// and an orientation tag of the given value (none at 0).
void AddCaptionAndOrientation(const std::string& path, uint16_t orientation) {
  auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Exiv2::IptcData iptc;
  // The spaces around "sea" are deliberate: ReadIptcList has to return them untrimmed.
  Exiv2::StringValue caption("At the shore"), beach("beach"), sea(" sea ");
  iptc.add(Exiv2::IptcKey("Iptc.Application2.Caption"), &caption);
  iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &beach);
  iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &sea);
  image->setIptcData(iptc);
  if (orientation) image->exifData()["Exif.Image.Orientation"] = orientation;
  image->writeMetadata();
}

}  // namespace

TEST(IptcList, EntriesInFileOrderAndOrientation) {
  test::TempDir dir;
  TBitmap32 picture;
  test::MakePicture(picture, 24, 16);
  const std::string jpeg = dir.File("turned.jpg"), tiff = dir.File("scan.tif"), plain = dir.File("plain.jpg");
  EncodeImageFile(picture, ifJpeg, jpeg);
  AddCaptionAndOrientation(jpeg, 6);
  EncodeImageFile(picture, ifTiff, tiff);
  AddCaptionAndOrientation(tiff, 8);
  EncodeImageFile(picture, ifJpeg, plain);

  const std::vector<TIptcEntry> expected = {{2, 120, "At the shore"}, {2, 25, "beach"}, {2, 25, " sea "}};
  EXPECT_EQ(ReadIptcList(jpeg), expected);
  EXPECT_EQ(ReadIptcList(tiff), expected);
  EXPECT_TRUE(ReadIptcList(plain).empty());
  EXPECT_EQ(ReadExifOrientation(jpeg), 6);
  EXPECT_EQ(ReadExifOrientation(tiff), 8);
  EXPECT_EQ(ReadExifOrientation(plain), 1);

  // Saving keywords keeps the caption where it was and appends the new ones (beside
  // the character-set record, which goes in its own record 1).
  WriteIptcKeywords(jpeg, {"Größe"});
  std::vector<TIptcEntry> application;
  for (const TIptcEntry& entry : ReadIptcList(jpeg))
    if (entry.Record == 2) application.push_back(entry);
  // Both old keywords are gone and the caption is still first, so only the keyword entries were
  // replaced.
  EXPECT_EQ(application, (std::vector<TIptcEntry>{{2, 120, "At the shore"}, {2, 25, "Größe"}}));

  // An orientation outside 1..8 reads as upright.
  auto image = Exiv2::ImageFactory::open(plain);
  image->readMetadata();
  image->exifData()["Exif.Image.Orientation"] = uint16_t(9);
  image->writeMetadata();
  EXPECT_EQ(ReadExifOrientation(plain), 1);
}

TEST(IptcList, DamagedBytesRaiseOrGiveEntries) {
  test::TempDir dir;
  EXPECT_THROW(ReadIptcList(dir.File("missing.jpg")), EImageError);
  EXPECT_THROW(ReadExifOrientation(dir.File("missing.jpg")), EImageError);
  const uint8_t text[] = "no picture here";
  EXPECT_THROW(ReadIptcList(text, sizeof text), EImageError);
  // Empty input is an error here, unlike in ReadIndexKeywords, which returns an empty string for
  // it.
  EXPECT_THROW(ReadExifOrientation(nullptr, 0), EImageError);

  TBitmap32 picture;
  test::MakePicture(picture, 24, 16);
  const std::string jpeg = dir.File("cut.jpg");
  EncodeImageFile(picture, ifJpeg, jpeg);
  AddCaptionAndOrientation(jpeg, 3);
  const std::vector<uint8_t> whole = ReadBytes(jpeg);
  for (size_t cut = 0; cut < whole.size(); cut += 29) {
    try {
      const int orientation = ReadExifOrientation(whole.data(), cut);
      // 1 is the answer when the cut hides the tag and 3 when the tag is still readable; another
      // value would come from misread bytes.
      EXPECT_TRUE(orientation == 1 || orientation == 3) << cut;
      EXPECT_LE(ReadIptcList(whole.data(), cut).size(), 3u) << cut;
    } catch (const EImageError&) {
    }
  }
}

}  // namespace orv
