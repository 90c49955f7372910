/*
 * Encodes pictures made in the test and decodes them again, through byte vectors, streams and
 * files, and compares the result with the original. Formats that lose nothing must return exact
 * pixels, while lossy ones are held to a largest and a mean channel error. The other half is
 * refusal: cut files, pictures over the caller's caps and forged PNG headers must raise
 * EImageError. There an OnChange counter on a fresh bitmap shows whether the decoder sized it
 * before it refused.
 */
#include "platform/imaging/image_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "tests/support/compare.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace orv {

namespace {

// One row of the round-trip table. MaxError 0 demands identical channels; KeepsAlpha may be true
// for an opaque picture too, and then the file is still expected to report no alpha.
struct TRoundTrip {
  const char* Label;
  TImageFormat Format;
  TEncodeOptions Options;
  test::TAlphaKind Alpha;
  int MaxError;       // per channel, over the whole picture
  bool KeepsAlpha;    // else the result must be opaque
};

TEncodeOptions Quality(int q) {
  TEncodeOptions o;
  o.Quality = q;
  return o;
}
TEncodeOptions Lossless() {
  TEncodeOptions o;
  o.Lossless = true;
  return o;
}
// A bit count of 24 leaves no room for alpha, whereas the default options let the writer choose by
// the picture, as the two "bmp auto" cases show.
TEncodeOptions Bmp(int bits, bool topDown = false) {
  TEncodeOptions o;
  o.BmpBitCount = bits;
  o.BmpTopDown = topDown;
  return o;
}

}  // namespace

// Odd sizes catch row padding and chroma edges; alpha ramps catch premultiplication.
TEST(ImageCodec, RoundTripOfEveryFormat) {
  // The cut-out pictures go to the cases that cannot store alpha, so their decoded pixels must all
  // turn opaque. The JPEG and lossy WebP limits are wide because a single pixel at a sharp edge
  // can be far off; the mean is tested separately below.
  const TRoundTrip cases[] = {
      {"png alpha", ifPng, {}, test::akRamp, 0, true},
      {"png opaque", ifPng, {}, test::akOpaque, 0, true},
      {"tiff alpha", ifTiff, {}, test::akRamp, 0, true},
      {"tiff opaque", ifTiff, {}, test::akOpaque, 0, true},
      {"bmp auto alpha", ifBmp, {}, test::akRamp, 0, true},
      {"bmp auto opaque", ifBmp, {}, test::akOpaque, 0, true},
      {"bmp 24 drops alpha", ifBmp, Bmp(24), test::akCutOut, 0, false},
      {"bmp 32 top-down", ifBmp, Bmp(32, true), test::akRamp, 0, true},
      {"webp lossless", ifWebP, Lossless(), test::akRamp, 0, true},
      {"webp lossy", ifWebP, Quality(90), test::akOpaque, 60, true},
      {"jp2 alpha", ifJp2, {}, test::akRamp, 0, true},
      {"j2k opaque", ifJ2k, {}, test::akOpaque, 0, true},
      {"jpeg 100", ifJpeg, Quality(100), test::akOpaque, 12, false},
      {"jpeg 90 drops alpha", ifJpeg, Quality(90), test::akCutOut, 80, false},
  };
  for (const auto& c : cases) {
    TBitmap32 original;
    // At 37 pixels a 24-bit BMP row takes 111 bytes and is padded to 112, so a reader or writer
    // that forgot the padding would shear the picture.
    test::MakePicture(original, 37, 23, c.Alpha);
    const std::vector<uint8_t> bytes = EncodeImage(original, c.Format, c.Options);
    EXPECT_EQ(SniffImageFormat(bytes.data(), bytes.size()).Format, c.Format) << c.Label;
    // Reads the size from the header alone, which must agree with what the full decode gives
    // afterwards.
    const TImageInfo header = ReadImageInfo(bytes.data(), bytes.size());
    EXPECT_EQ(header.Width, 37) << c.Label;
    EXPECT_EQ(header.Height, 23) << c.Label;
    TBitmap32 decoded;
    const TImageInfo info = DecodeImage(bytes, decoded);
    EXPECT_EQ(info.Format, c.Format) << c.Label;
    // The file stores transparency exactly when the writer kept some.
    EXPECT_EQ(info.HasAlpha, c.KeepsAlpha && c.Alpha != test::akOpaque) << c.Label;
    // ASSERT rather than EXPECT, because the pixel loops below read 37 x 23 pixels and need a
    // bitmap of that size.
    ASSERT_EQ(decoded.Width(), 37) << c.Label;
    ASSERT_EQ(decoded.Height(), 23) << c.Label;
    EXPECT_LE(test::MaxChannelDifference(original, decoded, c.KeepsAlpha), c.MaxError) << c.Label;
    if (!c.KeepsAlpha) {
      for (int32_t y = 0; y < 23; ++y)
        for (int32_t x = 0; x < 37; ++x) ASSERT_EQ(AlphaComponent(decoded.Pixel(x, y)), 255) << c.Label;
    }
  }
}

// A mean limit catches a small shift over the whole picture, such as a wrong colour conversion,
// which the wide per-pixel limits of the round trip would let through.
TEST(ImageCodec, LossyFormatsStayCloseOnAverage) {
  TBitmap32 original;
  test::MakeSmoothPicture(original, 64, 48);
  struct Case { TImageFormat format; int quality; double meanError; } cases[] = {
      {ifJpeg, 100, 0.6}, {ifJpeg, 90, 1.5}, {ifWebP, 90, 2.5},
  };
  for (const auto& c : cases) {
    TBitmap32 decoded;
    DecodeImage(EncodeImage(original, c.format, Quality(c.quality)), decoded);
    EXPECT_LT(test::MeanChannelDifference(original, decoded), c.meanError) << ImageFormatName(c.format) << c.quality;
  }
}

TEST(ImageCodec, GifKeepsFewColoursExactlyAndQuantisesMany) {
  TBitmap32 flat;
  test::MakeFlatPicture(flat, 30, 20, 7, true);
  TBitmap32 decoded;
  DecodeImage(EncodeImage(flat, ifGif), decoded);
  EXPECT_TRUE(test::SamePixels(flat, decoded));  // the cut-out corner comes back transparent black
  EXPECT_TRUE(DecodeImage(EncodeImage(flat, ifGif), decoded).HasAlpha);

  TBitmap32 photo;
  test::MakePicture(photo, 40, 30);  // far more than 256 colours
  // Empties the bitmap, so that the check below cannot be met by the flat picture left from the
  // earlier decode.
  decoded.Delete();
  DecodeImage(EncodeImage(photo, ifGif), decoded);
  EXPECT_LT(test::MeanChannelDifference(photo, decoded), 6.0);
}

TEST(ImageCodec, StreamAndFileForms) {
  test::TempDir dir;
  TBitmap32 original;
  test::MakePicture(original, 9, 7, test::akRamp);
  TMemoryStream stream;
  // Four foreign bytes in front: the encoder has to append at the current position and not rewrite
  // the stream from its start.
  stream.WriteBuffer("head", 4);
  EncodeImage(original, ifPng, stream);
  stream.SetPosition(4);  // decoding starts at the position
  TBitmap32 decoded;
  DecodeImage(stream, decoded);
  EXPECT_TRUE(test::SamePixels(original, decoded));
  // The decoder leaves the stream at the end of the picture, which here is also the end of the
  // stream.
  EXPECT_EQ(stream.Position(), stream.Size());

  EncodeImageFile(original, ifTiff, dir.File("p.tif"));
  EncodeImageFile(original, ifTiff, dir.File("p.tif"));  // replaces the old file
  decoded.Delete();
  DecodeImageFile(dir.File("p.tif"), decoded);
  EXPECT_TRUE(test::SamePixels(original, decoded));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left beside it
  // A file that cannot be opened raises the stream's error, not EImageError, so a caller can tell
  // a missing file from a bad picture.
  EXPECT_THROW(DecodeImageFile(dir.File("missing.png"), decoded), EStreamError);
  TBitmap32 empty;
  EXPECT_THROW(EncodeImage(empty, ifPng), EImageError);
}

// Every cut of a file inside its picture data raises a clear error and leaves the
// bitmap empty; nothing is taken for a whole picture.
TEST(ImageCodec, TruncatedFilesOfEveryFormatRaise) {
  TBitmap32 original;
  test::MakePicture(original, 48, 40, test::akRamp);
  const TImageFormat formats[] = {ifJpeg, ifPng, ifTiff, ifGif, ifWebP, ifJp2, ifJ2k, ifBmp};
  for (TImageFormat format : formats) {
    TEncodeOptions options;
    // Set for all formats alike; it matters to WebP, which would otherwise be free to write a
    // lossy file.
    options.Lossless = true;
    std::vector<uint8_t> bytes = EncodeImage(original, format, options);
    // Twelve bytes hold little more than a signature; the other cuts fall at a quarter, half and
    // three quarters of the file.
    for (size_t cut : {size_t(12), bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4}) {
      const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
      TBitmap32 decoded;
      EXPECT_THROW(DecodeImage(part, decoded), EImageError) << ImageFormatName(format) << " cut at " << cut;
      EXPECT_TRUE(decoded.Empty()) << ImageFormatName(format);
    }
  }
}

// The cap is checked on the header's size before the bitmap is sized: a bitmap that
// was never sized never reports a change.
TEST(ImageCodec, PixelCapOfEveryFormatIsCheckedBeforeAllocating) {
  TBitmap32 original;
  test::MakePicture(original, 48, 40);
  const TImageFormat formats[] = {ifJpeg, ifPng, ifTiff, ifGif, ifWebP, ifJp2, ifJ2k, ifBmp};
  for (TImageFormat format : formats) {
    const std::vector<uint8_t> bytes = EncodeImage(original, format);
    TDecodeOptions small;
    // 1919, one less than the picture's 1920 pixels, so a cap that is off by one shows up.
    small.MaxPixels = 48 * 40 - 1;
    TBitmap32 decoded;
    int changes = 0;
    decoded.OnChange = [&](TBitmap32&) { ++changes; };
    try {
      DecodeImage(bytes, decoded, small);
      // ADD_FAILURE does not leave the function, so the remaining formats are still tried.
      ADD_FAILURE() << ImageFormatName(format) << " decoded past the cap";
    } catch (const EImageError& e) {
      EXPECT_NE(std::string(e.what()).find("too large (48 x 40"), std::string::npos) << e.what();
    }
    EXPECT_EQ(changes, 0) << ImageFormatName(format);
    TDecodeOptions narrow;
    // One less than the width of 48; the height of 40 fits, so the width alone must be enough to
    // refuse.
    narrow.MaxSide = 47;
    EXPECT_THROW(DecodeImage(bytes, decoded, narrow), EImageError) << ImageFormatName(format);
    // Exactly the picture's pixel count: the cap is inclusive, and a bitmap that was refused twice
    // can still be decoded into.
    small.MaxPixels = 48 * 40;
    DecodeImage(bytes, decoded, small);
    EXPECT_EQ(decoded.Width(), 48);
  }
}

namespace {

// Appends one PNG chunk: length, type, data and CRC, with both numbers in big-endian order. The
// length counts the data alone, while the CRC covers type and data, which is why body joins the
// two. The type must have at least four characters.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  const uint32_t n = uint32_t(data.size());
  for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(n >> s));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
  for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
}

// A PNG with correct chunks and CRCs that claims w x h pixels but carries eight bytes of IDAT. Its
// size costs the test nothing, so a refusal has to come from the header's numbers.
std::vector<uint8_t> PngHeaderOnly(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(uint8_t(v >> s));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace

TEST(ImageCodec, HugePngHeaderIsRefusedWithoutAllocating) {
  // 65536 x 65536 is 4294967296 pixels, exactly 2 to the 32nd. A product taken in 32 bits would
  // wrap to 0 and slip under any cap.
  const std::vector<uint8_t> bomb = PngHeaderOnly(65536, 65536);
  // Reading the header alone reports the size and does not apply the decoding caps.
  EXPECT_EQ(ReadImageInfo(bomb.data(), bomb.size()).Width, 65536);
  TBitmap32 b;
  int changes = 0;
  b.OnChange = [&](TBitmap32&) { ++changes; };
  try {
    DecodeImage(bomb, b);
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_NE(std::string(e.what()).find("PNG picture too large (65536 x 65536"), std::string::npos) << e.what();
  }
  EXPECT_EQ(changes, 0);
  // Within the bitmap's own limit but past the option: still refused before sizing.
  TDecodeOptions options;
  // 1048576 pixels, half of the 2048 x 1024 = 2097152 that the next header claims.
  options.MaxPixels = 1 << 20;
  const std::vector<uint8_t> wide = PngHeaderOnly(2048, 1024);
  EXPECT_THROW(DecodeImage(wide, b, options), EImageError);
  EXPECT_EQ(changes, 0);
  // An option above TBitmap32::MaxPixels is held to it.
  options.MaxPixels = int64_t(1) << 40;
  // Wide enough for the side of 1048576 below, so neither option can be the reason for the
  // refusal.
  options.MaxSide = 1 << 30;
  EXPECT_THROW(DecodeImage(PngHeaderOnly(1 << 20, 1 << 10), b, options), EImageError);
  EXPECT_EQ(changes, 0);
}

}  // namespace orv
