#include "engine/io/hck_image.h"

#include <gtest/gtest.h>

#include "engine/io/compressor.h"

namespace orv {
namespace {

std::vector<uint8_t> Header(uint32_t w, int32_t h, std::array<uint8_t, 5> bits, uint8_t compression, int32_t pages = 1) {
  std::vector<uint8_t> b = {'H', 'C', 'K', 0};
  for (uint32_t v : {w, uint32_t(h), uint32_t(pages)})
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  b.insert(b.end(), bits.begin(), bits.end());
  b.push_back(compression);
  b.push_back(0);
  b.push_back(0);
  return b;
}

void AppendI32(std::vector<uint8_t>& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

void Load(const std::vector<uint8_t>& bytes, TBitmap32& bitmap, TPoint maxSize = {0, 0}, int page = 0) {
  TMemoryStream m(bytes);
  THckImage image;
  image.LoadFromStream(&m, &bitmap, maxSize, page);
}

TEST(HckImage, TwoByOneExampleByteForByte) {
  TBitmap32 bitmap(2, 1);
  bitmap.SetPixel(0, 0, Color32(1, 2, 3, 255));
  bitmap.SetPixel(1, 0, Color32(4, 5, 6, 0));
  TMemoryStream out;
  THckImage image;
  image.SaveToStream(&out, &bitmap);

  const std::vector<uint8_t> planes = {0xFF, 0x00, 0x01, 0x04, 0x02, 0x05, 0x03, 0x06};
  const auto block = Compress(planes.data(), planes.size());
  auto expected = Header(2, 1, {8, 8, 8, 8, 0}, 1);
  AppendI32(expected, 8);
  AppendI32(expected, int32_t(block.size()));
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(out.Bytes(), expected);

  TBitmap32 back;
  Load(out.Bytes(), back);
  ASSERT_EQ(back.Width(), 2);
  ASSERT_EQ(back.Height(), 1);
  EXPECT_EQ(back.Pixel(0, 0), Color32(1, 2, 3, 255));
  EXPECT_EQ(back.Pixel(1, 0), Color32(4, 5, 6, 0));
}

TEST(HckImage, MaxSizeReducesByAreaAveraging) {
  TBitmap32 bitmap(400, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) bitmap.SetPixel(x, y, (x / 4 + y / 4) % 2 ? clWhite32 : clBlack32);
  TMemoryStream out;
  THckImage().SaveToStream(&out, &bitmap);
  struct Case { TPoint maxSize; int w, h; } cases[] = {
    {{100, 100}, 100, 50},  // s = 0.25
    {{0, 0}, 400, 200},
    {{1000, 1000}, 400, 200},
    {{400, 200}, 400, 200},  // s = 1 is not a reduction
  };
  for (const auto& c : cases) {
    TBitmap32 back;
    Load(out.Bytes(), back, c.maxSize);
    EXPECT_EQ(back.Width(), c.w) << c.maxSize.X;
    EXPECT_EQ(back.Height(), c.h) << c.maxSize.X;
  }
  TBitmap32 small;
  Load(out.Bytes(), small, {100, 100});
  // Each 4 x 4 cell averages to one pixel of the checker.
  EXPECT_EQ(small.Pixel(0, 0), clBlack32);
  EXPECT_EQ(small.Pixel(1, 0), clWhite32);
}

TEST(HckImage, RawPlanesOfEveryBitDepth) {
  // 3 x 3 pixels: a 1-bit plane holds ceil(9 / 8) = 2 bytes, most significant bit first.
  auto oneBit = Header(3, 3, {1, 0, 0, 0, 1}, 0);
  oneBit.insert(oneBit.end(), {0b10100000, 0b10000000, 0b11000000, 0b00000000});
  TBitmap32 b;
  Load(oneBit, b);
  ASSERT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Pixel(0, 0), clWhite32);
  EXPECT_EQ(b.Pixel(1, 0), 0x00000000u | 0x00FFFFFFu) << "transparent, grey bit set";
  EXPECT_EQ(b.Pixel(2, 0), clBlack32);
  EXPECT_EQ(b.Pixel(2, 2), clBlack32);

  auto noAlpha = Header(2, 1, {0, 8, 8, 8, 0}, 0);
  noAlpha.insert(noAlpha.end(), {10, 20, 30, 40, 50, 60});
  Load(noAlpha, b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(10, 30, 50, 255)) << "no alpha plane: opaque";
  EXPECT_EQ(b.Pixel(1, 0), Color32(20, 40, 60, 255));

  auto grey = Header(2, 1, {8, 0, 0, 0, 8}, 0);
  grey.insert(grey.end(), {128, 255, 7, 200});
  Load(grey, b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(7, 7, 7, 128));
  EXPECT_EQ(b.Pixel(1, 0), Color32(200, 200, 200, 255));
}

TEST(HckImage, PagesAreSelectedByIndex) {
  auto file = Header(1, 1, {8, 0, 0, 0, 0}, 0, 2);
  AppendI32(file, 1);
  file.push_back(11);
  AppendI32(file, 1);
  file.push_back(22);
  TBitmap32 b;
  Load(file, b, {0, 0}, 1);
  EXPECT_EQ(b.Pixel(0, 0), 22u << 24);
  EXPECT_THROW(Load(file, b, {0, 0}, 2), ERasterError);
}

TEST(HckImage, EmptySizesLeaveTheBitmapUntouched) {
  TBitmap32 b(5, 5);
  b.Clear(clWhite32);
  Load(Header(0, 10, {8, 8, 8, 8, 0}, 1), b);
  Load(Header(10, 0, {8, 8, 8, 8, 0}, 1), b);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Pixel(4, 4), clWhite32);
}

TEST(HckImage, DamagedFilesRaiseTheirMessages) {
  auto withBlock = [](std::vector<uint8_t> head, int32_t source, std::vector<uint8_t> block) {
    AppendI32(head, source);
    AppendI32(head, int32_t(block.size()));
    head.insert(head.end(), block.begin(), block.end());
    return head;
  };
  const std::vector<uint8_t> planes(16, 9);
  const auto block = Compress(planes.data(), planes.size());
  auto truncatedBlock = withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 16, block);
  truncatedBlock.resize(truncatedBlock.size() - 3);
  auto rawShort = Header(2, 2, {8, 8, 8, 8, 0}, 0);
  rawShort.insert(rawShort.end(), 15, 0);
  auto badBlock = block;
  badBlock[0] ^= 0x55;
  struct Case { const char* what; std::vector<uint8_t> file; int page; const char* message; } cases[] = {
    {"page of a single-page file", withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 16, block), 1, "Requested non-existing page"},
    {"unknown compression", Header(2, 2, {8, 8, 8, 8, 0}, 7), 0, "No suitable codec found"},
    {"source size differs from the header", withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 12, block), 0, "Unable to decompress"},
    {"block cut short", truncatedBlock, 0, "Unable to decompress"},
    {"damaged block", withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 16, badBlock), 0, "Unable to decompress"},
    {"raw planes cut short", rawShort, 0, "Image file is corrupted"},
    {"bit count outside the table", Header(2, 2, {8, 4, 8, 8, 0}, 0), 0, "Image file is corrupted"},
    {"one-bit red plane", Header(2, 2, {8, 1, 8, 8, 0}, 0), 0, "Image file is corrupted"},
    {"negative height", Header(2, -2, {8, 8, 8, 8, 0}, 0), 0, "Image file is corrupted"},
    {"header cut short", {'H', 'C', 'K', 0, 1, 0}, 0, "Image file is corrupted"},
    {"dimensions past any bitmap", Header(0xFFFFFFFFu, 0x7FFFFFFF, {8, 8, 8, 8, 0}, 0), 0, nullptr},
    {"page length past the end", [] { auto f = Header(1, 1, {8, 0, 0, 0, 0}, 0, 3); AppendI32(f, 1 << 30); return f; }(), 1,
     "Image file is corrupted"},
  };
  for (const auto& c : cases) {
    TBitmap32 b;
    try {
      Load(c.file, b, {0, 0}, c.page);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const ERasterError& e) {
      if (!c.message) continue;
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
  THckImage image;
  TBitmap32 b;
  EXPECT_THROW(image.LoadFromStream(nullptr, &b), ERasterError);
  EXPECT_THROW(image.SaveToStream(nullptr, &b), ERasterError);
}

TEST(HckImage, CanLoadStreamLooksAtTheMagicOnly) {
  auto good = Header(1, 1, {8, 8, 8, 8, 0}, 1);
  auto bad = good;
  bad[2] = 'X';
  auto shortFile = std::vector<uint8_t>(good.begin(), good.begin() + 10);
  TMemoryStream a(good), b(bad), c(shortFile);
  a.SetPosition(0);
  EXPECT_TRUE(THckImage::CanLoadStream(&a));
  EXPECT_EQ(a.Position(), 0);
  EXPECT_FALSE(THckImage::CanLoadStream(&b));
  EXPECT_FALSE(THckImage::CanLoadStream(&c));
  EXPECT_FALSE(THckImage::CanLoadStream(nullptr));
}

}  // namespace
}  // namespace orv
