#include "platform/imaging/bmp_codec.h"

#include <gtest/gtest.h>

#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {

namespace {

void Put16(std::vector<uint8_t>& o, uint32_t v) { o.insert(o.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& o, uint32_t v) { Put16(o, v & 0xFFFF), Put16(o, v >> 16); }

// A bitmap file with a 40-byte header; masks (when given) follow the header, then
// the palette (B, G, R, 0 entries), then the pixel bytes.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, int bits, uint32_t compression, const std::vector<uint32_t>& palette,
                         const std::vector<uint8_t>& pixels, const std::vector<uint32_t>& masks = {}) {
  std::vector<uint8_t> o = {'B', 'M'};
  const uint32_t offset = 14 + 40 + 4 * uint32_t(masks.size() + palette.size());
  Put32(o, offset + uint32_t(pixels.size()));
  Put32(o, 0);
  Put32(o, offset);
  Put32(o, 40);
  Put32(o, uint32_t(w));
  Put32(o, uint32_t(h));
  Put16(o, 1);
  Put16(o, uint32_t(bits));
  Put32(o, compression);
  Put32(o, uint32_t(pixels.size()));
  Put32(o, 2835);
  Put32(o, 2835);
  Put32(o, uint32_t(palette.size()));
  Put32(o, 0);
  for (uint32_t m : masks) Put32(o, m);
  for (uint32_t c : palette) Put32(o, c & 0xFFFFFF);
  o.insert(o.end(), pixels.begin(), pixels.end());
  return o;
}

const std::vector<uint32_t> Four = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};  // black, red, green, blue

}  // namespace

TEST(BmpCodec, RunLengthEncodedRowsWithEscapes) {
  // 8 bits, 6 x 3, bottom-up: a run, an absolute stretch (odd, padded), a move, the end.
  const std::vector<uint8_t> rle8 = {
      3, 1, 0, 3, 2, 3, 2, 0,  // row 0 (bottom): red x3, then green blue green (+pad)
      0, 0,                    // end of line
      0, 2, 2, 1,              // move 2 right and 1 up: to row 2, x 2
      2, 3,                    // blue x2 at x 2..3 of the top row
      0, 1};                   // end of picture
  TBitmap32 b;
  DecodeImage(Bmp(6, 3, 8, 1, Four, rle8), b);
  const TColor32 R = Color32(255, 0, 0), G = Color32(0, 255, 0), B = Color32(0, 0, 255), _ = clTransparent32;
  const TColor32 expected8[3][6] = {{_, _, B, B, _, _}, {_, _, _, _, _, _}, {R, R, R, G, B, G}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(b.Pixel(x, y), expected8[y][x]) << "rle8 " << x << "," << y;

  // 4 bits, 5 x 2: runs alternate the two nibbles; absolute nibbles are padded to words.
  const std::vector<uint8_t> rle4 = {5, 0x12, 0, 0,          // bottom row: red green red green red
                                     0, 3, 0x31, 0x20, 0, 1};  // top row: blue red green, end
  DecodeImage(Bmp(5, 2, 4, 2, Four, rle4), b);
  const TColor32 expected4[2][5] = {{B, R, G, _, _}, {R, G, R, G, R}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Pixel(x, y), expected4[y][x]) << "rle4 " << x << "," << y;

  // Data that stops before the rows do.
  EXPECT_THROW(DecodeImage(Bmp(6, 3, 8, 1, Four, {3, 1, 0, 0}), b), EImageError);
  EXPECT_TRUE(b.Empty());
}

TEST(BmpCodec, MasksPalettesAndTheReservedAlphaByte) {
  TBitmap32 b;
  // 1 bit, 10 x 1 (rows padded to 4 bytes), top-down by a negative height.
  DecodeImage(Bmp(10, -1, 1, 0, {0x000000, 0xFFFFFF}, {0xA0, 0x40, 0, 0}), b);
  EXPECT_EQ(b.Pixel(0, 0), clWhite32);
  EXPECT_EQ(b.Pixel(1, 0), clBlack32);
  EXPECT_EQ(b.Pixel(2, 0), clWhite32);
  EXPECT_EQ(b.Pixel(9, 0), clWhite32);
  // 16 bits with 5-6-5 masks.
  DecodeImage(Bmp(2, 1, 16, 3, {}, {0x00, 0xF8, 0xE0, 0x07}, {0xF800, 0x07E0, 0x001F}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), Color32(0, 255, 0));
  // 32 bits without masks: alpha bytes all 0 mean an opaque picture...
  DecodeImage(Bmp(2, 1, 32, 0, {}, {10, 20, 30, 0, 40, 50, 60, 0}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(30, 20, 10));
  EXPECT_EQ(b.Pixel(1, 0), Color32(60, 50, 40));
  // ...and any alpha byte set means real alpha.
  DecodeImage(Bmp(2, 1, 32, 0, {}, {10, 20, 30, 0, 40, 50, 60, 9}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(30, 20, 10, 0));
  EXPECT_EQ(b.Pixel(1, 0), Color32(60, 50, 40, 9));
  // An index past a short palette is black, not memory beyond it.
  DecodeImage(Bmp(2, 1, 8, 0, {0x0000FF}, {0, 200, 0, 0}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(0, 0, 255));
  EXPECT_EQ(b.Pixel(1, 0), clBlack32);
  // Unsupported depths and compressions raise.
  EXPECT_THROW(DecodeImage(Bmp(1, 1, 7, 0, {}, {0, 0, 0, 0}), b), EImageError);
  EXPECT_THROW(DecodeImage(Bmp(1, 1, 24, 4, {}, {0, 0, 0, 0}), b), EImageError);
}

TEST(BmpCodec, WriterDepthsAndRowOrder) {
  TBitmap32 flat;
  test::MakeFlatPicture(flat, 13, 5, 2);
  struct Case { int bits; int colours; int maxError; } cases[] = {
      {1, 2, 0}, {4, 16, 0}, {8, 200, 0},  // the picture's own colours fit
      {8, 0, 26},                           // a photo: the colour cube, nearest entry
      {4, 0, 130}, {1, 0, 255},
  };
  for (const auto& c : cases) {
    TBitmap32 picture;
    if (c.colours) test::MakeFlatPicture(picture, 13, 5, c.colours);
    else test::MakePicture(picture, 13, 5);
    for (bool topDown : {false, true}) {
      TEncodeOptions options;
      options.BmpBitCount = c.bits;
      options.BmpTopDown = topDown;
      const std::vector<uint8_t> bytes = EncodeImage(picture, ifBmp, options);
      EXPECT_EQ(bytes[28], c.bits);
      EXPECT_EQ(bytes[25] == 0xFF, topDown) << "the height's sign";
      TBitmap32 decoded;
      DecodeImage(bytes, decoded);
      EXPECT_LE(test::MaxChannelDifference(picture, decoded), c.maxError) << c.bits << " bits " << c.colours;
    }
  }
  EXPECT_THROW(EncodeImage(flat, ifBmp, {.BmpBitCount = 16}), EImageError);
}


// The header-less form that pictures carry: the same pixels as the file, with the rows
// given apart, and refused when the rows fall short.
TEST(BmpCodec, DibWithoutFileHeader) {
  const auto file = Bmp(3, 2, 8, 0, {0x00FF0000, 0x0000FF00, 0x000000FF},
                        {0, 1, 2, 0, 2, 1, 0, 0});  // bottom row first, padded to 4
  TBitmap32 fromFile, fromDib;
  imaging::DecodeBmp(file.data(), file.size(), fromFile, {});
  const uint8_t* info = file.data() + 14;
  const size_t header = imaging::DibHeaderSize(info, file.size() - 14);
  EXPECT_EQ(header, 40u + 4 * 3);
  imaging::DecodeDib(info, header, info + header, file.size() - 14 - header, fromDib, {});
  ASSERT_EQ(fromDib.Width(), 3);
  ASSERT_EQ(fromDib.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(fromDib.Pixel(x, y), fromFile.Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(fromDib.Pixel(1, 1), 0xFF00FF00u);
  EXPECT_THROW(imaging::DecodeDib(info, header, info + header, 5, fromDib, {}), Exception);
  EXPECT_THROW(imaging::DecodeDib(info, 20, info + header, 8, fromDib, {}), Exception);  // header cut off
}

}  // namespace orv
