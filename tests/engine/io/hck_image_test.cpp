/*
 * Builds HCK files byte by byte and compares what THckImage makes of them with pixels worked out
 * by hand or by a plain second decoder. Header lays down the fixed start of a file, the tests
 * append raw planes or a compressed block, and Load runs the result through a fresh stream and
 * image. Bad input is told apart by the text of ERasterError, so the tests also pin the order in
 * which the checks run. The random tests use constant seeds, so a failing round comes back on the
 * next run.
 */
#include "engine/io/hck_image.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/io/compressor.h"
#include "engine/io/raster_formats.h"
#include "engine/raster/bitmap_utils.h"

namespace orv {
namespace {

// Magic, then width, height and page count as little-endian 32-bit values, five bit counts (alpha,
// red, green, blue, grey), the compression byte and two zero bytes: 4 + 12 + 5 + 1 + 2 = 24 bytes.
// Compression 0 is followed by raw planes, 1 by a compressed block.
std::vector<uint8_t> Header(uint32_t w, int32_t h, std::array<uint8_t, 5> bits, uint8_t compression, int32_t pages = 1) {
  std::vector<uint8_t> b = {'H', 'C', 'K', 0};
  // The casts keep the bit pattern, so a height of -2 goes into the file as FE FF FF FF.
  for (uint32_t v : {w, uint32_t(h), uint32_t(pages)})
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  b.insert(b.end(), bits.begin(), bits.end());
  b.push_back(compression);
  b.push_back(0);
  b.push_back(0);
  return b;
}

// Adds one of the length fields that follow the header, low byte first: 8 becomes 08 00 00 00.
void AppendI32(std::vector<uint8_t>& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// The defaults ask for page 0 without a size limit. Errors pass through to the caller, which the
// tests of damaged files depend on.
void Load(const std::vector<uint8_t>& bytes, TBitmap32& bitmap, TPoint maxSize = {0, 0}, int page = 0) {
  TMemoryStream m(bytes);
  THckImage image;
  image.LoadFromStream(&m, &bitmap, maxSize, page);
}

// Pins the written bytes as well as the round trip: a writer and a reader that changed together
// would still pass the second half.
TEST(HckImage, TwoByOneExampleByteForByte) {
  TBitmap32 bitmap(2, 1);
  bitmap.SetPixel(0, 0, Color32(1, 2, 3, 255));
  bitmap.SetPixel(1, 0, Color32(4, 5, 6, 0));
  TMemoryStream out;
  THckImage image;
  image.SaveToStream(&out, &bitmap);

  // Planes stand one after another, not pixel by pixel: alpha FF 00, red 01 04, green 02 05, blue
  // 03 06. The second pixel is fully transparent, yet its colour has to survive.
  const std::vector<uint8_t> planes = {0xFF, 0x00, 0x01, 0x04, 0x02, 0x05, 0x03, 0x06};
  // The expected block comes from the same Compress, so the test pins the layout around the block
  // and not the compressor's own output.
  const auto block = Compress(planes.data(), planes.size());
  auto expected = Header(2, 1, {8, 8, 8, 8, 0}, 1);
  // Two lengths precede a compressed block: the size of the planes, 2 pixels x 4 planes = 8, then
  // the size of the block itself.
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
  // Cells of 4 x 4 pixels match the reduction to a quarter, so each falls into exactly one target
  // pixel and no edge blends into grey.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) bitmap.SetPixel(x, y, (x / 4 + y / 4) % 2 ? clWhite32 : clBlack32);
  TMemoryStream out;
  THckImage().SaveToStream(&out, &bitmap);
  // The smaller side ratio sets the scale: 100 / 400 = 0.25 against 100 / 200 = 0.5 gives 100 x
  // 50. A zero size means no limit, and a box larger than the picture does not enlarge it.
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
  // Covers x 4 to 7 and y 0 to 3 of the source, where 1 + 0 is odd and the checker is white.
  EXPECT_EQ(small.Pixel(1, 0), clWhite32);
}

TEST(HckImage, RawPlanesOfEveryBitDepth) {
  // 3 x 3 pixels: a 1-bit plane holds ceil(9 / 8) = 2 bytes, most significant bit first.
  auto oneBit = Header(3, 3, {1, 0, 0, 0, 1}, 0);
  // Rows run on without padding, so pixel (2, 2) is bit 8, the top bit of the second byte. Alpha
  // has bits 0, 2 and 8 set, grey bits 0 and 1.
  oneBit.insert(oneBit.end(), {0b10100000, 0b10000000, 0b11000000, 0b00000000});
  TBitmap32 b;
  Load(oneBit, b);
  ASSERT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Pixel(0, 0), clWhite32);
  EXPECT_EQ(b.Pixel(1, 0), 0x00000000u | 0x00FFFFFFu) << "transparent, grey bit set";
  EXPECT_EQ(b.Pixel(2, 0), clBlack32);
  EXPECT_EQ(b.Pixel(2, 2), clBlack32);

  auto noAlpha = Header(2, 1, {0, 8, 8, 8, 0}, 0);
  // A plane with a bit count of 0 takes no bytes, so red 10 20 comes at once, then green 30 40 and
  // blue 50 60.
  noAlpha.insert(noAlpha.end(), {10, 20, 30, 40, 50, 60});
  Load(noAlpha, b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(10, 30, 50, 255)) << "no alpha plane: opaque";
  EXPECT_EQ(b.Pixel(1, 0), Color32(20, 40, 60, 255));

  auto grey = Header(2, 1, {8, 0, 0, 0, 8}, 0);
  // Alpha 128 255, then grey 7 200, which goes into all three colour channels.
  grey.insert(grey.end(), {128, 255, 7, 200});
  Load(grey, b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(7, 7, 7, 128));
  EXPECT_EQ(b.Pixel(1, 0), Color32(200, 200, 200, 255));
}

TEST(HckImage, PagesAreSelectedByIndex) {
  // With more than one page, the length in bytes stands before each page; a single-page file has
  // no such field.
  auto file = Header(1, 1, {8, 0, 0, 0, 0}, 0, 2);
  AppendI32(file, 1);
  file.push_back(11);
  AppendI32(file, 1);
  file.push_back(22);
  TBitmap32 b;
  Load(file, b, {0, 0}, 1);
  // There is no colour plane, so the colour stays zero and 22 lands in the alpha byte.
  EXPECT_EQ(b.Pixel(0, 0), 22u << 24);
  EXPECT_THROW(Load(file, b, {0, 0}, 2), ERasterError);
}

// A zero side is no error. Nothing follows these headers although they announce compression, so
// the size has to be looked at before the length fields are read.
TEST(HckImage, EmptySizesLeaveTheBitmapUntouched) {
  TBitmap32 b(5, 5);
  b.Clear(clWhite32);
  Load(Header(0, 10, {8, 8, 8, 8, 0}, 1), b);
  Load(Header(10, 0, {8, 8, 8, 8, 0}, 1), b);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Pixel(4, 4), clWhite32);
}

TEST(HckImage, DamagedFilesRaiseTheirMessages) {
  // The source size is written as given while the block length is taken from the block, so a case
  // can misstate the first and keep the second right.
  auto withBlock = [](std::vector<uint8_t> head, int32_t source, std::vector<uint8_t> block) {
    AppendI32(head, source);
    AppendI32(head, int32_t(block.size()));
    head.insert(head.end(), block.begin(), block.end());
    return head;
  };
  const std::vector<uint8_t> planes(16, 9);
  const auto block = Compress(planes.data(), planes.size());
  auto truncatedBlock = withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 16, block);
  // The length field was written before the cut, so the block now claims three bytes more than the
  // file holds.
  truncatedBlock.resize(truncatedBlock.size() - 3);
  auto rawShort = Header(2, 2, {8, 8, 8, 8, 0}, 0);
  // Four planes of 2 x 2 pixels need 16 bytes; this is one short.
  rawShort.insert(rawShort.end(), 15, 0);
  auto badBlock = block;
  // Both lengths stay right, so the damage shows only when the block is decompressed.
  badBlock[0] ^= 0x55;
  // One bit is refused for red although alpha and grey may have it. The huge dimensions, (2^32 -
  // 1) x (2^31 - 1) pixels times four planes, pass a signed 64-bit integer, so the size
  // calculation must not wrap. In the last case page 1 lies behind page 0, whose stated length of
  // 2^30 bytes runs past the end.
  struct Case { const char* what; std::vector<uint8_t> file; int page; const char* message; } cases[] = {
    {"page of a single-page file", withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 16, block), 1, "Requested non-existing page"},
    {"unknown compression", Header(2, 2, {8, 8, 8, 8, 0}, 7), 0, "No suitable codec found"},
    {"source size differs from the header", withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 12, block), 0, "Unable to decompress"},
    {"block cut short", truncatedBlock, 0, "Unable to decompress"},
    {"damaged block", withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 16, badBlock), 0, "Unable to decompress"},
    {"raw planes cut short", rawShort, 0, "Unable to decompress"},
    {"bit count outside the table", Header(2, 2, {8, 4, 8, 8, 0}, 0), 0, "Image file is corrupted"},
    {"one-bit red plane", Header(2, 2, {8, 1, 8, 8, 0}, 0), 0, "Image file is corrupted"},
    {"negative height", Header(2, -2, {8, 8, 8, 8, 0}, 0), 0, "Image file is corrupted"},
    {"header cut short", {'H', 'C', 'K', 0, 1, 0}, 0, "Image file is corrupted"},
    {"dimensions past any bitmap", Header(0xFFFFFFFFu, 0x7FFFFFFF, {8, 8, 8, 8, 0}, 0), 0, "Unable to decompress"},
    {"page length past the end", [] { auto f = Header(1, 1, {8, 0, 0, 0, 0}, 0, 3); AppendI32(f, 1 << 30); return f; }(), 1,
     "Image file is corrupted"},
  };
  for (const auto& c : cases) {
    TBitmap32 b;
    // Only ERasterError is caught: any other exception, such as a failed allocation, leaves the
    // loop and fails the test.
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

// Sizes first: the data must hold what the header says, then a bitmap must hold the
// picture; both are known before any pixel memory is taken, and the bitmap is left
// as it was.
TEST(HckImage, SizesTheDataCannotHoldOrNoBitmapCan) {
  auto withBlock = [](std::vector<uint8_t> head, int64_t source, size_t blockSize) {
    AppendI32(head, int32_t(source));
    AppendI32(head, int32_t(blockSize));
    head.resize(head.size() + blockSize, 0x5A);  // never decoded: the sizes decide first
    return head;
  };
  auto raw = [](std::vector<uint8_t> head, size_t bytes) {
    head.resize(head.size() + bytes, 7);
    return head;
  };
  // A one-bit alpha plane just past TBitmap32::MaxPixels: 2^16 x (2^12 + 1) pixels.
  const uint32_t wide = 1u << 16;
  const int32_t tall = (1 << 12) + 1;
  // 65536 x 4097 = 268,500,992 pixels at one bit each, rounded up to whole bytes: 33,562,624.
  const int64_t pastBitmap = (int64_t(wide) * tall + 7) / 8;
  // Data that cannot match the header gives "Unable to decompress"; a picture over the pixel limit
  // gives "Image file is corrupted". For the size past an Int32, 2^31 x 2 = 2^32 bytes has zero in
  // its low 32 bits, just what the source field holds, so a comparison cut to 32 bits would accept
  // it. A block of 100 bytes for 2^30 is refused as too small, while 40000 bytes for 33,562,624,
  // about 839 to one, gets as far as the bitmap limit.
  struct Case { const char* what; std::vector<uint8_t> file; int64_t maxPixels; const char* message; } cases[] = {
    {"raw planes missing", Header(16384, 16384, {8, 8, 8, 8, 0}, 0), TBitmap32::MaxPixels, "Unable to decompress"},
    {"raw planes one byte short", raw(Header(2, 2, {8, 8, 8, 8, 0}, 0), 15), TBitmap32::MaxPixels, "Unable to decompress"},
    {"source size above the header's", withBlock(Header(2, 2, {8, 8, 8, 8, 0}, 1), 17, 40), TBitmap32::MaxPixels,
     "Unable to decompress"},
    {"block longer than the file", [] { auto f = Header(2, 2, {8, 8, 8, 8, 0}, 1); AppendI32(f, 16); AppendI32(f, 99); return f; }(),
     TBitmap32::MaxPixels, "Unable to decompress"},
    {"block too small for its source", withBlock(Header(16384, 16384, {8, 8, 8, 8, 0}, 1), int64_t(1) << 30, 100),
     TBitmap32::MaxPixels, "Unable to decompress"},
    {"data size past an Int32", withBlock(Header(1u << 31, 2, {8, 0, 0, 0, 0}, 1), 0, 40), TBitmap32::MaxPixels,
     "Unable to decompress"},
    {"sizes agree, no bitmap holds it", withBlock(Header(wide, tall, {1, 0, 0, 0, 0}, 1), pastBitmap, 40000),
     TBitmap32::MaxPixels, "Image file is corrupted"},
    {"sizes agree, above the caller's limit", raw(Header(3, 2, {8, 8, 8, 8, 0}, 0), 24), 5, "Image file is corrupted"},
    {"above the limit, compressed", withBlock(Header(3, 2, {8, 8, 8, 8, 0}, 1), 24, 40), 5, "Image file is corrupted"},
  };
  for (const auto& c : cases) {
    TBitmap32 b(3, 3);
    b.Clear(clWhite32);
    THckImage image;
    image.SetMaxPixels(c.maxPixels);
    TMemoryStream m(c.file);
    try {
      image.LoadFromStream(&m, &b);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const ERasterError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
    // A refused load must leave both the size and the pixels of the caller's bitmap alone.
    EXPECT_EQ(b.Width(), 3) << c.what;
    EXPECT_EQ(b.Pixel(2, 2), clWhite32) << c.what;
  }

  // At the limit the picture loads; through the filer the limit is the caller's too.
  TBitmap32 picture(3, 2);
  picture.Clear(Color32(1, 2, 3, 4));
  TMemoryStream saved;
  THckImage().SaveToStream(&saved, &picture);
  THckImage image;
  // 3 x 2 = 6 pixels: the limit is inclusive.
  image.SetMaxPixels(6);
  TBitmap32 back;
  TMemoryStream atLimit(saved.Bytes());
  image.LoadFromStream(&atLimit, &back);
  EXPECT_EQ(back.Pixel(2, 1), Color32(1, 2, 3, 4));
  TdtpImageFiler filer;
  filer.SetFormatExt(".hck");
  TMemoryStream viaFiler(saved.Bytes());
  filer.SetStream(&viaFiler);
  filer.MaxPixels = 5;
  EXPECT_THROW(filer.LoadBitmap(&back), ERasterError);
}

// The planes as the format describes them, applied to a bitmap one after another: the
// reference the plane-by-plane decoder is checked against.
void PlainPlanesToBitmap(const std::vector<uint8_t>& planes, std::array<uint8_t, 5> bits, TBitmap32& b) {
  const int64_t count = b.PixelCount();
  TColor32* px = b.Bits();
  const uint8_t* p = planes.data();
  // The most significant bit comes first: pixel 9 is in byte 1, shifted down by 6.
  auto bit = [](const uint8_t* plane, int64_t i) { return (plane[i >> 3] >> (7 - (i & 7))) & 1; };
  // This pass assigns whole pixels and so clears the colour; the later ones merge into it. Without
  // an alpha plane the start is opaque black.
  for (int64_t i = 0; i < count; ++i)
    px[i] = bits[0] == 0 ? clBlack32 : bits[0] == 1 ? (bit(p, i) ? clBlack32 : 0) : TColor32(p[i]) << 24;
  p += HckPlaneSize(bits[0], b.Width(), b.Height());
  for (int c = 0; c < 3; ++c) {
    if (bits[1 + c] == 0) continue;
    // Red goes to bit 16, green to 8, blue to 0.
    const int shift = 16 - 8 * c;
    for (int64_t i = 0; i < count; ++i) px[i] = (px[i] & ~(0xFFu << shift)) | TColor32(p[i]) << shift;
    p += count;
  }
  // Grey comes last and replaces any colour read before it, keeping alpha: 7 * 0x010101 =
  // 0x070707.
  for (int64_t i = 0; i < count && bits[4]; ++i) {
    const TColor32 grey = bits[4] == 1 ? (bit(p, i) ? 0xFFu : 0) : p[i];
    px[i] = (px[i] & 0xFF000000u) | grey * 0x010101u;
  }
}

TEST(HckImage, PlaneByPlaneMatchesThePlainDecodeFullAndReduced) {
  std::mt19937 rng(3);
  const uint8_t alphaBits[] = {0, 1, 8}, colourBits[] = {0, 8}, greyBits[] = {0, 1, 8};
  for (int i = 0; i < 60; ++i) {
    const std::array<uint8_t, 5> bits = {alphaBits[rng() % 3], colourBits[rng() % 2], colourBits[rng() % 2],
                                         colourBits[rng() % 2], greyBits[rng() % 3]};
    // Sides past the decoder's pieces of 65536 pixels now and then.
    const int w = 1 + int(rng() % 40) + (i % 10 == 0 ? 300 : 0), h = 1 + int(rng() % 30);
    int64_t size = 0;
    for (uint8_t b : bits) size += HckPlaneSize(b, w, h);
    std::vector<uint8_t> planes(static_cast<size_t>(size));
    for (auto& v : planes) v = uint8_t(rng() % 4 == 0 ? rng() : 200);  // flat stretches and noise
    const uint8_t compression = uint8_t(rng() % 2);
    auto file = Header(uint32_t(w), h, bits, compression);
    if (compression == 0) {
      file.insert(file.end(), planes.begin(), planes.end());
    } else {
      const auto block = Compress(planes.data(), planes.size());
      AppendI32(file, int32_t(size));
      AppendI32(file, int32_t(block.size()));
      file.insert(file.end(), block.begin(), block.end());
    }
    TBitmap32 expected(w, h);
    if (size > 0) PlainPlanesToBitmap(planes, bits, expected);

    TBitmap32 full(7, 7);  // a bitmap of another size, with pixels, is sized and filled
    full.Clear(0x12345678);
    Load(file, full);
    // With all five bit counts zero there are no planes to compare, so such a round checks only
    // that the load raises nothing.
    if (size == 0) continue;
    ASSERT_EQ(full.Width(), w);
    ASSERT_EQ(full.Height(), h);
    ASSERT_TRUE(std::equal(full.Bits(), full.Bits() + full.PixelCount(), expected.Bits())) << i;

    for (const TPoint maxSize : {TPoint{w / 2, h}, TPoint{3, 2}, TPoint{1, 1}, TPoint{w - 1, h - 1}}) {
      // w / 2 is 0 for a picture one pixel wide, and h - 1 is 0 for one a single row high.
      if (maxSize.X <= 0 || maxSize.Y <= 0) continue;
      TBitmap32 reduced;
      Load(file, reduced, maxSize);
      if (reduced.Width() == w && reduced.Height() == h) continue;  // no reduction asked
      TBitmap32 reference(reduced.Width(), reduced.Height());
      // Reducing while decoding has to give the same pixels, bit for bit, as decoding in full and
      // reducing afterwards.
      BoxDownsample(reference, reference.BoundsRect(), expected, expected.BoundsRect());
      ASSERT_TRUE(std::equal(reduced.Bits(), reduced.Bits() + reduced.PixelCount(), reference.Bits()))
          << i << " at " << maxSize.X << " x " << maxSize.Y;
    }
  }
}

TEST(HckImage, ReductionsIntoBoxesOfMillionsOfPixels) {
  // Boxes whose sums pass 32 bits, one of them over more than 2^24 rows.
  std::mt19937 rng(8);
  for (const auto& [w, h] : {std::pair<uint32_t, int32_t>{4200, 4200}, {1, 17000000}}) {
    auto file = Header(w, h, {8, 0, 0, 0, 0}, 0);
    const size_t at = file.size();
    // All 255 at first: 4200 x 4200 x 255 = 4,498,200,000 and 17,000,000 x 255 = 4,335,000,000,
    // both above 2^32 = 4,294,967,296. The 5000 random bytes take away at most 1,275,000, so the
    // sums stay above it.
    file.resize(at + size_t(w) * size_t(h), 255);
    for (int i = 0; i < 5000; ++i) file[at + rng() % (size_t(w) * size_t(h))] = uint8_t(rng());
    TBitmap32 full;
    Load(file, full);
    for (const TPoint maxSize : {TPoint{1, 1}, TPoint{3, 2}}) {
      TBitmap32 reduced;
      Load(file, reduced, maxSize);
      TBitmap32 reference(reduced.Width(), reduced.Height());
      BoxDownsample(reference, reference.BoundsRect(), full, full.BoundsRect());
      EXPECT_TRUE(std::equal(reduced.Bits(), reduced.Bits() + reduced.PixelCount(), reference.Bits()))
          << w << " x " << h << " into " << reduced.Width() << " x " << reduced.Height();
    }
  }
}

TEST(HckImage, CanLoadStreamLooksAtTheMagicOnly) {
  auto good = Header(1, 1, {8, 8, 8, 8, 0}, 1);
  auto bad = good;
  bad[2] = 'X';
  // Still starts with the magic, but ten bytes are too few for the 24-byte header.
  auto shortFile = std::vector<uint8_t>(good.begin(), good.begin() + 10);
  TMemoryStream a(good), b(bad), c(shortFile);
  a.SetPosition(0);
  EXPECT_TRUE(THckImage::CanLoadStream(&a));
  // The probe must put the position back, so that a load can follow on the same stream.
  EXPECT_EQ(a.Position(), 0);
  EXPECT_FALSE(THckImage::CanLoadStream(&b));
  EXPECT_FALSE(THckImage::CanLoadStream(&c));
  EXPECT_FALSE(THckImage::CanLoadStream(nullptr));
}

}  // namespace
}  // namespace orv
