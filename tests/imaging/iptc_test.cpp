#include "platform/imaging/iptc.h"

#include <gtest/gtest.h>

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

}  // namespace orv
