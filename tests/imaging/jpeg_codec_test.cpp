#include "platform/imaging/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {

using imaging::JpegScaleDenominator;

namespace {

// A JPEG written directly through libjpeg, for the colour spaces our encoder does not
// produce. components 1: grey; 4: CMYK as Adobe applications store it (inverted).
std::vector<uint8_t> WriteRawJpeg(int w, int h, int components, const std::vector<uint8_t>& samples,
                                  bool progressive = false, size_t appBytes = 0) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // Application segments of at most 65533 bytes each, which a reader skips.
  for (size_t left = appBytes; left > 0;) {
    const size_t n = std::min<size_t>(left, 65533);
    const std::vector<JOCTET> junk(n, JOCTET(0xA5));
    jpeg_write_marker(&info, JPEG_APP0 + 9, junk.data(), unsigned(n));
    left -= n;
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * w * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

int LumaSamplingFactor(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  const int factor = info.comp_info[0].h_samp_factor * 10 + info.comp_info[0].v_samp_factor;
  jpeg_destroy_decompress(&info);
  return factor;
}

// A memory stream that hands out at most Piece bytes per read, as a stream over blocks
// or a file may.
class TShortReads : public TMemoryStream {
public:
  TShortReads(std::vector<uint8_t> bytes, int64_t piece) : TMemoryStream(std::move(bytes)), FPiece(piece) {}
  int64_t Read(void* buffer, int64_t count) override { return TMemoryStream::Read(buffer, std::min(count, FPiece)); }

private:
  int64_t FPiece;
};

}  // namespace

TEST(JpegCodec, ScaleDenominatorIsTheSmallestScaleThatCoversTheTarget) {
  struct Case { int32_t w, h, tw, th, expected; } cases[] = {
      {800, 600, 100, 75, 8},     // exactly 1/8
      {800, 600, 101, 75, 4},     // one pixel more needs 1/4
      {800, 600, 100, 76, 4},
      {801, 601, 101, 76, 8},     // the decoder rounds sides up: 101 x 76 at 1/8
      {800, 600, 200, 150, 4},
      {800, 600, 201, 150, 2},
      {800, 600, 401, 300, 1},
      {800, 600, 0, 0, 1},        // no target: full size
      {800, 600, 1000, 1000, 1},  // a target above the picture
      {6000, 4000, 3720, 2480, 1},
      {6000, 4000, 1600, 1000, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JpegScaleDenominator(c.w, c.h, c.tw, c.th), c.expected) << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th;
}

TEST(JpegCodec, DecodesScaledByTheDctAndReportsTheStoredSize) {
  TBitmap32 picture;
  test::MakeSmoothPicture(picture, 203, 98);
  const std::vector<uint8_t> jpeg = EncodeImage(picture, ifJpeg);
  struct Case { int32_t tw, th, w, h, denominator; } cases[] = {
      {0, 0, 203, 98, 1}, {26, 13, 26, 13, 8}, {27, 13, 51, 25, 4}, {60, 40, 102, 49, 2}, {150, 90, 203, 98, 1},
  };
  for (const auto& c : cases) {
    TDecodeOptions options;
    options.TargetWidth = c.tw;
    options.TargetHeight = c.th;
    TBitmap32 decoded;
    const TImageInfo info = DecodeImage(jpeg, decoded, options);
    EXPECT_EQ(info.Width, 203);
    EXPECT_EQ(info.Height, 98);
    EXPECT_EQ(info.ScaleDenominator, c.denominator) << c.tw;
    EXPECT_EQ(decoded.Width(), c.w) << c.tw;
    EXPECT_EQ(decoded.Height(), c.h) << c.tw;
  }
}

TEST(JpegCodec, FastDctStaysCloseToTheExactOne) {
  TBitmap32 picture;
  test::MakePhotoLike(picture, 160, 120, 3);
  const std::vector<uint8_t> jpeg = EncodeImage(picture, ifJpeg);
  TBitmap32 exact, fast;
  DecodeImage(jpeg, exact);
  TDecodeOptions options;
  options.FastDct = true;
  DecodeImage(jpeg, fast, options);
  ASSERT_EQ(fast.Width(), 160);
  EXPECT_FALSE(test::SamePixels(exact, fast));  // the option reaches the decoder
  EXPECT_LT(test::MeanChannelDifference(exact, fast), 1.5);
}

TEST(JpegCodec, FullColourResolutionAtQuality100) {
  TBitmap32 picture;
  test::MakePicture(picture, 32, 32);
  EXPECT_EQ(LumaSamplingFactor(EncodeImage(picture, ifJpeg, {.Quality = 100})), 11);  // 4:4:4
  EXPECT_EQ(LumaSamplingFactor(EncodeImage(picture, ifJpeg, {.Quality = 90})), 22);   // 4:2:0
}

TEST(JpegCodec, GreyAndAdobeCmykBecomeRgb) {
  std::vector<uint8_t> grey(16 * 8);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i % 16 < 8 ? 30 : 220);
  TBitmap32 decoded;
  DecodeImage(WriteRawJpeg(16, 8, 1, grey), decoded);
  const TColor32 dark = decoded.Pixel(3, 4), light = decoded.Pixel(12, 4);
  EXPECT_EQ(RedComponent(dark), GreenComponent(dark));
  EXPECT_EQ(RedComponent(dark), BlueComponent(dark));
  EXPECT_NEAR(RedComponent(dark), 30, 3);
  EXPECT_NEAR(RedComponent(light), 220, 3);
  EXPECT_EQ(AlphaComponent(light), 255);

  // Left half full magenta and yellow ink (red), right half no ink (white); the
  // samples are stored inverted, as Adobe's writers do and libjpeg's Adobe marker says.
  std::vector<uint8_t> cmyk(16 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &cmyk[size_t(y * 16 + x) * 4];
      const bool red = x < 8;
      p[0] = 255;               // no cyan
      p[1] = red ? 0 : 255;     // magenta
      p[2] = red ? 0 : 255;     // yellow
      p[3] = 255;               // no black
    }
  decoded.Delete();
  DecodeImage(WriteRawJpeg(16, 16, 4, cmyk), decoded);
  const TColor32 left = decoded.Pixel(2, 8), right = decoded.Pixel(13, 8);
  EXPECT_GE(RedComponent(left), 245);
  EXPECT_LE(GreenComponent(left), 10);
  EXPECT_LE(BlueComponent(left), 10);
  EXPECT_GE(GreenComponent(right), 245);
  EXPECT_GE(BlueComponent(right), 245);
}

TEST(JpegCodec, DamageInsideTheDataRaises) {
  TBitmap32 picture;
  test::MakePicture(picture, 40, 40);
  std::vector<uint8_t> jpeg = EncodeImage(picture, ifJpeg);
  TBitmap32 decoded;
  std::vector<uint8_t> bad = jpeg;
  bad[2] = 0x00;  // the first marker is no marker
  EXPECT_THROW(DecodeImage(bad, decoded), EImageError);
  // A missing end marker after complete picture data is harmless.
  std::vector<uint8_t> noEnd(jpeg.begin(), jpeg.end() - 2);
  DecodeImage(noEnd, decoded);
  EXPECT_EQ(decoded.Width(), 40);

  // A progressive file cut between two scans would still fill every pixel, coarsely.
  std::vector<uint8_t> rgb(40 * 40 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);
  const std::vector<uint8_t> progressive = WriteRawJpeg(40, 40, 3, rgb, true);
  DecodeImage(progressive, decoded);
  std::vector<size_t> scans;
  for (size_t i = 0; i + 1 < progressive.size(); ++i)
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) scans.push_back(i);
  ASSERT_GT(scans.size(), 2u);
  for (size_t cut : {scans.back(), scans[1], scans[1] + 20}) {
    std::vector<uint8_t> part(progressive.begin(), progressive.begin() + long(cut));
    EXPECT_THROW(DecodeImage(part, decoded), EImageError) << "cut at " << cut;
    EXPECT_TRUE(decoded.Empty());
  }
}

// Rows asked for a few at a time, from memory or from a stream in short reads (past
// segments the reader skips), are the rows of the whole decode; so is a progressive
// file, and a DCT-scaled one.
TEST(JpegBandReader, BandsOfAnySizeFromMemoryOrStreamGiveTheWholeDecode) {
  TBitmap32 picture;
  test::MakePicture(picture, 333, 211);
  std::vector<uint8_t> rgb(333 * 211 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t((i * 37) ^ (i >> 7));
  struct Case { std::vector<uint8_t> jpeg; int32_t tw, th; const char* note; } cases[] = {
      {EncodeImage(picture, ifJpeg), 0, 0, "baseline"},
      {WriteRawJpeg(333, 211, 3, rgb, true), 0, 0, "progressive"},
      {WriteRawJpeg(333, 211, 3, rgb, false, 150000), 0, 0, "150 kB of application segments first"},
      {EncodeImage(picture, ifJpeg), 80, 50, "a quarter by the DCT"},
  };
  for (const auto& c : cases) {
    TDecodeOptions options;
    options.TargetWidth = c.tw;
    options.TargetHeight = c.th;
    TBitmap32 whole;
    DecodeImage(c.jpeg, whole, options);
    for (int32_t band : {1, 7, 16, 300}) {
      for (int source = 0; source < 2; ++source) {
        TShortReads stream(c.jpeg, 1000);
        std::unique_ptr<imaging::TJpegBandReader> reader =
            source ? std::make_unique<imaging::TJpegBandReader>(stream)
                   : std::make_unique<imaging::TJpegBandReader>(c.jpeg.data(), c.jpeg.size());
        EXPECT_EQ(reader->Info().Width, 333);
        reader->Start(options);
        ASSERT_EQ(reader->Width(), whole.Width()) << c.note;
        ASSERT_EQ(reader->Height(), whole.Height()) << c.note;
        TBitmap32 rows(whole.Width(), whole.Height());
        while (reader->NextRow() < rows.Height()) {
          const int32_t y = reader->NextRow();
          ASSERT_GT(reader->ReadRows(rows.ScanLine(y), size_t(rows.Width()), std::min(band, rows.Height() - y)), 0);
        }
        EXPECT_EQ(reader->ReadRows(rows.Bits(), size_t(rows.Width()), 1), 0);  // nothing after the last row
        EXPECT_EQ(std::memcmp(rows.Bits(), whole.Bits(), size_t(whole.PixelCount()) * 4), 0)
            << c.note << ", bands of " << band << (source ? ", stream" : ", memory");
      }
    }
  }
}

TEST(JpegBandReader, MisuseAndDamageRaise) {
  TBitmap32 picture;
  test::MakePicture(picture, 64, 48);
  const std::vector<uint8_t> jpeg = EncodeImage(picture, ifJpeg);
  TBitmap32 rows(64, 48);
  {
    imaging::TJpegBandReader reader(jpeg.data(), jpeg.size());
    EXPECT_THROW(reader.ReadRows(rows.Bits(), 64, 1), EImageError);  // not started
    reader.Start({});
    EXPECT_THROW(reader.Start({}), EImageError);
  }
  {
    TDecodeOptions small;
    small.MaxPixels = 1000;  // the cap applies at the start
    imaging::TJpegBandReader reader(jpeg.data(), jpeg.size());
    EXPECT_THROW(reader.Start(small), EImageError);
    EXPECT_THROW(reader.ReadRows(rows.Bits(), 64, 1), EImageError);  // spent
  }
  TShortReads empty({}, 100);
  EXPECT_THROW(imaging::TJpegBandReader{empty}, EImageError);
  TShortReads header(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 100), 100);
  EXPECT_THROW(imaging::TJpegBandReader{header}, EImageError);
  // Cut inside the picture data: the rows up to the cut may come, then it raises.
  TShortReads cut(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3)), 100);
  imaging::TJpegBandReader reader(cut);
  reader.Start({});
  EXPECT_THROW(
      while (reader.NextRow() < 48) reader.ReadRows(rows.ScanLine(reader.NextRow()), 64, 8), EImageError);
}

}  // namespace orv
