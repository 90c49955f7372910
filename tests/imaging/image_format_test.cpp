/*
 * Checks how a picture's format is told, once from its leading bytes and once from its file name.
 * Sniff feeds byte strings to SniffImageFormat, while the name test looks at the extension alone.
 * The hook test registers a format of its own, follows it through sniffing, names, the list of
 * extensions and decoding, then removes it and checks that it is gone. Registration outlasts the
 * call that makes it, so the removal keeps the hook out of tests that run later in the same
 * process.
 */
#include "platform/imaging/image_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/imaging/image_codec.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace orv {

namespace {

TFormatMatch Sniff(const std::string& bytes) {
  return SniffImageFormat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Takes the length explicitly because a string built from a bare literal ends at its first zero
// byte, and many of these headers contain zeros. n must not go past the literal.
std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

}  // namespace

TEST(ImageFormatSniff, SignaturesOfEveryBuiltInFormat) {
  // Two signatures are too short to decide alone. "BM" also needs a known header size at offset
  // 14: 0x28 and 0x0C pass, 0x29 does not. "RIFF" is shared with sound files, so the tag at offset
  // 8 has to say WEBP.
  struct Case { std::string bytes; TImageFormat format; } cases[] = {
      {Bytes("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), ifJpeg},
      {Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), ifPng},
      {Bytes("II*\0\x08\0\0\0", 8), ifTiff},
      {Bytes("MM\0*\0\0\0\x08", 8), ifTiff},
      {Bytes("II+\0\x08\0\0\0", 8), ifTiff},
      {"GIF87a\x01\0\x01\0", ifGif},
      {"GIF89a\x01\0\x01\0", ifGif},
      {Bytes("RIFF\x24\0\0\0WEBPVP8 ", 16), ifWebP},
      {Bytes("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14", 16), ifJp2},
      {Bytes("\xFF\x4F\xFF\x51\0\x2F", 6), ifJ2k},
      {Bytes("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), ifBmp},
      {Bytes("BM\x3A\0\0\0\0\0\0\0\x1A\0\0\0\x0C\0\0\0", 18), ifBmp},  // OS/2 header
      {Bytes("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x29\0\0\0", 18), ifUnknown},  // no such header size
      {"BM", ifUnknown},
      {Bytes("RIFF\x24\0\0\0WAVEfmt ", 16), ifUnknown},
      {"GIF90a", ifUnknown},
      {"", ifUnknown},
      {"plain text, no picture", ifUnknown},
  };
  for (const auto& c : cases) {
    const TFormatMatch m = Sniff(c.bytes);
    EXPECT_EQ(m.Format, c.format) << c.bytes;
    EXPECT_EQ(m.Name, ImageFormatName(c.format)) << c.bytes;
  }
  // A null pointer gives ifUnknown even with a length of 10, so the pointer is tested before any
  // byte is read.
  EXPECT_EQ(SniffImageFormat(nullptr, 10).Format, ifUnknown);
}

// Letter case does not matter, and the dot must be in the last part of the path: "dir.png/file"
// has no extension, and "trailing." has an empty one.
TEST(ImageFormatSniff, FileNamesByExtension) {
  struct Case { const char* name; TImageFormat format; } cases[] = {
      {"photo.PNG", ifPng},        {"a/b.jpeg", ifJpeg},   {"x.JPG", ifJpeg}, {"scan.tif", ifTiff},
      {"scan.TIFF", ifTiff},       {"anim.gif", ifGif},    {"p.webp", ifWebP}, {"p.jp2", ifJp2},
      {"p.j2k", ifJ2k},            {"p.J2C", ifJ2k},       {"old.bmp", ifBmp}, {"old.dib", ifBmp},
      {"mask.msk", ifUnknown},     // masks are told by content
      {"no_extension", ifUnknown}, {"dir.png/file", ifUnknown}, {"trailing.", ifUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageFormatFromFileName(c.name).Format, c.format) << c.name;
}

// The engine adds its own ".hck" through a check hook; the hook must not shadow the
// built-in formats, and a file's name never decides what its bytes are.
TEST(ImageFormatSniff, CheckHookAndMisnamedFiles) {
  // The hook checks the length before memcmp, since it is handed whatever is being sniffed, which
  // may be shorter than four bytes.
  RegisterImageFormatCheck("HCK Image", ".hck;", [](const uint8_t* d, size_t n) {
    return n >= 4 && std::memcmp(d, "HCK1", 4) == 0;
  });
  EXPECT_EQ(Sniff("HCK1....").Format, ifCustom);
  EXPECT_EQ(Sniff("HCK1....").Name, "HCK Image");
  EXPECT_EQ(Sniff("HCK2....").Format, ifUnknown);
  // The name test ignores case for the hook's extension too, as it does for the built-in ones.
  EXPECT_EQ(ImageFormatFromFileName("x.HCK").Format, ifCustom);
  EXPECT_EQ(ImageFormatFromFileName("x.HCK").Name, "HCK Image");
  EXPECT_EQ(ImageFormatFromFileName("x.ck").Format, ifUnknown);  // a piece of ".hck" is no extension
  // What a picture-open dialog offers is exactly what the name test knows, hooks included.
  const std::vector<std::string> offered = ImageFileExtensions();
  // One direction of the match: each extension offered is known by name. The loop after it checks
  // that some expected ones, the hook's included, are really in the list.
  for (const std::string& ext : offered) EXPECT_NE(ImageFormatFromFileName("x" + ext).Format, ifUnknown) << ext;
  for (const char* ext : {".webp", ".jp2", ".tif", ".hck"})
    EXPECT_NE(std::find(offered.begin(), offered.end(), ext), offered.end()) << ext;

  test::TempDir dir;
  TBitmap32 picture;
  test::MakePicture(picture, 20, 10);
  // JPEG bytes under the hook's extension, and PNG bytes under one the name test does not know.
  // Both must load by content, and the format returned is that of the bytes.
  EncodeImageFile(picture, ifJpeg, dir.File("a.hck"));
  EncodeImageFile(picture, ifPng, dir.File("mask.msk"));
  TBitmap32 loaded;
  EXPECT_EQ(DecodeImageFile(dir.File("a.hck"), loaded).Format, ifJpeg);
  EXPECT_EQ(loaded.Width(), 20);
  loaded.Delete();
  EXPECT_EQ(DecodeImageFile(dir.File("mask.msk"), loaded).Format, ifPng);
  EXPECT_TRUE(test::SamePixels(loaded, picture));

  // Bytes of the hook's own format are not decoded here.
  TMemoryStream hck(std::vector<uint8_t>{'H', 'C', 'K', '1', 0, 0});
  try {
    DecodeImage(hck, loaded);
    FAIL() << "decoded a custom format";
  } catch (const EImageError& e) {
    // The message carries the name the hook was registered under, so the user learns which format
    // it was.
    EXPECT_NE(std::string(e.what()).find("HCK Image"), std::string::npos) << e.what();
  }
  // loaded still held the 20 x 10 PNG picture before this call, so a failed decode also clears an
  // old picture.
  EXPECT_TRUE(loaded.Empty());
  // The name is matched without regard to case, and removing it takes away the content check, the
  // extension and the entry in the offered list together.
  UnregisterImageFormatCheck("hck image");
  EXPECT_EQ(Sniff("HCK1....").Format, ifUnknown);
  EXPECT_EQ(ImageFormatFromFileName("x.hck").Format, ifUnknown);
  const std::vector<std::string> after = ImageFileExtensions();
  EXPECT_EQ(std::find(after.begin(), after.end(), ".hck"), after.end());
}

TEST(ImageFormatSniff, UnknownBytesRaise) {
  TBitmap32 b;
  const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  try {
    DecodeImage(junk, b);
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "Unknown picture format");
  }
  // No bytes at all are treated like unknown ones: an error, not an empty picture.
  EXPECT_THROW(DecodeImage(std::vector<uint8_t>{}, b), EImageError);
  EXPECT_THROW(ReadImageInfo(junk.data(), junk.size()), EImageError);
}

}  // namespace orv
